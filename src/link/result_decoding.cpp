// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/result_decoding.h"

#include <cctype>

#include "common/number_text.h"
#include "link/serial_link.h"

namespace kelvaro {
namespace {

constexpr double kStatusCompliance = 0x11;
// The wiring between the sense resistor and the tube adds this to it.
constexpr double kLeadOhms = 6.95;

// The instrument sends upper case; lower case reads the same, as hex always has.
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) { return c <= '9' ? c - '0' : c >= 'a' ? c - 'a' + 10 : c - 'A' + 10; }

std::string Shown(char c) {
  auto u = static_cast<unsigned char>(c);
  if (std::isprint(u)) return std::string("\"") + c + "\"";
  return "code " + std::to_string(u);
}

// Checks the result's form; on a fault `why` says what is wrong with it.
bool ValidResult(const std::string& r, std::string& why) {
  if (static_cast<int>(r.size()) != kResultLength) {
    why = "it has " + std::to_string(r.size()) + " characters instead of 38";
    return false;
  }
  for (int i = 0; i < 34; ++i) {
    if (!IsHex(r[i])) {
      why = "character " + std::to_string(i + 1) + " is " + Shown(r[i]) + ", not a hexadecimal digit";
      return false;
    }
  }
  for (int i = 34; i < 38; ++i) {
    if (!IsDigit(r[i])) {
      why = "character " + std::to_string(i + 1) + " is " + Shown(r[i]) + ", not a decimal digit";
      return false;
    }
  }
  int ia = (r[34] - '0') * 10 + (r[35] - '0');
  int is = (r[36] - '0') * 10 + (r[37] - '0');
  if (ia > 7 || is > 7) {
    why = std::string(ia > 7 ? "the Ia gain index is " + r.substr(34, 2) : "the Is gain index is " + r.substr(36, 2)) +
          ", outside 00 to 07";
    return false;
  }
  return true;
}

std::string OneDecimal(double v) { return FieldText(Decimals(v, 1)); }

}  // namespace

int AutoAveragingFactor(int version, int gainIndex) {
  static const int k12[8] = {1, 1, 1, 1, 2, 2, 4, 8};
  static const int k3[8] = {2, 2, 4, 4, 8, 8, 16, 16};
  if (gainIndex < 0) gainIndex = 0;
  if (gainIndex > 7) gainIndex = 7;
  return version == 1 || version == 2 ? k12[gainIndex] : k3[gainIndex];
}

ReadbackResistors ReadbackResistorsOf(const CalibrationRecord& cal) {
  if (cal.intVersion == 1) return {cal.dblV1Ra, cal.dblV1Rs, 470000, 6800, 1000000, 6800};
  if (cal.intVersion == 2) return {cal.dblV2Ra, cal.dblV2Rs, 1000000, 4700, 1000000, 4700};
  return {cal.dblV3Ra, cal.dblV3Rs, 75000, 5230, 75000, 5230};
}

bool ReadHexField(const std::string& s, int& value) {
  if (s.size() != 4) return false;
  int v = 0;
  for (char c : s) {
    if (!IsHex(c)) return false;
    v = v * 16 + HexValue(c);
  }
  value = v >= 0x8000 ? v - 0x10000 : v;
  return true;
}

void DeComposeString(App& app, int row, const std::string& result, bool& blnFault) {
  if (blnFault) return;
  std::string why;
  if (!ValidResult(result, why)) {
    // The line is outside input: a garbled result is a fault of this
    // exchange, never a point with invented values.
    app.warn("Error, The result string from the Kelvaro is invalid: " + why);
    blnFault = true;
    return;
  }
  const auto& cal = app.st.cal;
  const ReadbackResistors r = ReadbackResistorsOf(cal);
  if (!(r.ra > 0) || !(r.rs > 0)) {
    int shown = cal.intVersion == 1 || cal.intVersion == 2 ? cal.intVersion : 3;
    app.warn("Error, the current sense resistors of hardware version " + std::to_string(shown) +
             " are not set (0 ohm), so the measured currents cannot be computed. Enter them in the calibration "
             "window and save the calibration file.");
    blnFault = true;
    return;
  }

  auto& mx = app.st.mx;
  auto& f = app.ui.frmCom;
  f.window.loaded = true;

  // Status byte
  const int status = HexValue(result[0]) * 16 + HexValue(result[1]);
  f.lblStat.caption = result.substr(0, 2);
  if (status == kStatusCompliance) {
    app.st.blnCompliance = true;
    mx(row, 7) = -1;
  } else {
    mx(row, 7) = 1;
  }

  // Fields 1..8: four hex digits each, from character 3 on.
  int x[9] = {};
  for (int k = 1; k <= 8; ++k) {
    std::string s = result.substr(4 * k - 2, 4);
    ReadHexField(s, x[k]);
    f.lblStr[k].caption = s;
    f.lblInt[k].caption = std::to_string(x[k]);
  }
  auto volts = [&](int k) { return x[k] * 5.0 / 1024.0; };
  double ia = volts(1) * 1000.0 * cal.dblCalVar3 / r.ra;
  double iaComp = volts(2) * 1000.0 * cal.dblCalVar3 / r.ra;
  double is = volts(3) * 1000.0 * cal.dblCalVar4 / r.rs;
  double isComp = volts(4) * 1000.0 * cal.dblCalVar4 / r.rs;
  double vaMeas = volts(5) * (r.aTop + r.aBot) / (r.aBot * cal.dblCalVar1) - app.st.dblVsup;
  double vsMeas = volts(6) * (r.sTop + r.sBot) / (r.sBot * cal.dblCalVar2) - app.st.dblVsup;
  app.st.dblVsupMeas = volts(7) * (10000.0 + 1000.0) / 1000.0 * cal.dblCalVar5;
  double vneg = (47000.0 + 4700.0) / 4700.0 * 5.0 * (x[8] / 1024.0 - 1.0) + 5.0;
  f.lblVal[2].caption = OneDecimal(iaComp);
  f.lblVal[4].caption = OneDecimal(isComp);
  f.lblVal[5].caption = OneDecimal(vaMeas);
  f.lblVal[6].caption = OneDecimal(vsMeas);
  f.lblVal[7].caption = OneDecimal(app.st.dblVsupMeas);
  f.lblVal[8].caption = OneDecimal(vneg);

  // Field 9: the gain indices, two decimal digits each.
  const int iaIndex = (result[34] - '0') * 10 + (result[35] - '0');
  const int isIndex = (result[36] - '0') * 10 + (result[37] - '0');
  const int iaGain = kGainTable[iaIndex], isGain = kGainTable[isIndex];
  f.lblIaRetGainHex.caption = result.substr(34, 2);
  f.lblIsRetGainHex.caption = result.substr(36, 2);
  f.lblIaRetGainDec.caption = std::to_string(iaGain);
  f.lblIsRetGainDec.caption = std::to_string(isGain);

  // The instrument sums its samples; undo the averaging, then the gain.
  const int avgIndex = app.ui.Form1.cboAverage.listIndex;
  const int factor = avgIndex >= 0 && avgIndex <= 5
                         ? 1 << avgIndex
                         : AutoAveragingFactor(cal.intVersion, iaIndex > isIndex ? iaIndex : isIndex);
  ia /= factor;
  is /= factor;
  f.lblVal[1].caption = OneDecimal(ia);
  f.lblVal[3].caption = OneDecimal(is);
  f.lblActualAverage.caption = std::to_string(factor);
  ia /= iaGain;
  is /= isGain;
  mx(row, 1) = ia;
  mx(row, 2) = is;

  if (f.chkcorrection.value) {
    // The meter reads the output before the sense resistor and its leads.
    mx(row, 6) = vaMeas - ia / 1000.0 * (r.ra + kLeadOhms);
    mx(row, 5) = vsMeas - is / 1000.0 * (r.rs + kLeadOhms);
  }
  app.repaint("frmCom");
}

}  // namespace kelvaro
