// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/result_decoding.h"

#include <algorithm>
#include <cctype>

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

DecodedResult DecodeResult(const std::string& result, const CalibrationRecord& cal, double dblVsup, int averageIndex,
                           bool voltageCorrection) {
  DecodedResult d;
  std::string why;
  if (!ValidResult(result, why)) {
    // The line is outside input: a garbled result is a fault of this
    // exchange, never a point with invented values.
    d.error = "Error, The result string from the Kelvaro is invalid: " + why;
    return d;
  }
  const ReadbackResistors r = ReadbackResistorsOf(cal);
  if (!(r.ra > 0) || !(r.rs > 0)) {
    int shown = cal.intVersion == 1 || cal.intVersion == 2 ? cal.intVersion : 3;
    d.error = "Error, the current sense resistors of hardware version " + std::to_string(shown) +
              " are not set (0 ohm), so the measured currents cannot be computed. Enter them in the calibration "
              "window and save the calibration file.";
    return d;
  }

  // Status byte
  d.compliance = HexValue(result[0]) * 16 + HexValue(result[1]) == kStatusCompliance;

  // Fields 1..8: four hex digits each, from character 3 on.
  for (int k = 1; k <= 8; ++k) {
    d.fieldText[k] = result.substr(4 * k - 2, 4);
    ReadHexField(d.fieldText[k], d.fieldValue[k]);
  }
  auto volts = [&](int k) { return d.fieldValue[k] * 5.0 / 1024.0; };
  double ia = volts(1) * 1000.0 * cal.dblCalVar3 / r.ra;
  d.iaComp = volts(2) * 1000.0 * cal.dblCalVar3 / r.ra;
  double is = volts(3) * 1000.0 * cal.dblCalVar4 / r.rs;
  d.isComp = volts(4) * 1000.0 * cal.dblCalVar4 / r.rs;
  d.vaMeas = volts(5) * (r.aTop + r.aBot) / (r.aBot * cal.dblCalVar1) - dblVsup;
  d.vsMeas = volts(6) * (r.sTop + r.sBot) / (r.sBot * cal.dblCalVar2) - dblVsup;
  d.vsupMeas = volts(7) * (10000.0 + 1000.0) / 1000.0 * cal.dblCalVar5;
  d.vneg = (47000.0 + 4700.0) / 4700.0 * 5.0 * (d.fieldValue[8] / 1024.0 - 1.0) + 5.0;

  // Field 9: the gain indices, two decimal digits each.
  d.iaGainIndex = (result[34] - '0') * 10 + (result[35] - '0');
  d.isGainIndex = (result[36] - '0') * 10 + (result[37] - '0');
  d.iaGain = kGainTable[d.iaGainIndex];
  d.isGain = kGainTable[d.isGainIndex];

  // The instrument sums its samples; undo the averaging, then the gain.
  d.averagingFactor = averageIndex >= 0 && averageIndex <= 5
                          ? 1 << averageIndex
                          : AutoAveragingFactor(cal.intVersion, std::max(d.iaGainIndex, d.isGainIndex));
  d.iaSummed = ia / d.averagingFactor;
  d.isSummed = is / d.averagingFactor;
  d.ia = d.iaSummed / d.iaGain;
  d.is = d.isSummed / d.isGain;

  if (voltageCorrection) {
    // The meter reads the output before the sense resistor and its leads.
    d.corrected = true;
    d.va = d.vaMeas - d.ia / 1000.0 * (r.ra + kLeadOhms);
    d.vs = d.vsMeas - d.is / 1000.0 * (r.rs + kLeadOhms);
  }
  return d;
}

}  // namespace kelvaro
