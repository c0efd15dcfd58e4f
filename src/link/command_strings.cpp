// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/command_strings.h"

#include <cmath>
#include <cstdio>

#include "common/number_text.h"

namespace kelvaro {
namespace {

// A set-point computed on the way (a logarithmic step, a percentage of a
// quick-test voltage) may land a rounding error beyond its limit.
constexpr double kLimitSlack = 1e-6;

std::string Hex2(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

// Selected entry of a list, or `fallback` when the entry is outside 0..max.
int ListIndex(int index, int max, int fallback) { return index >= 0 && index <= max ? index : fallback; }

std::string Refused(const char* what, const std::string& why) {
  return std::string("Error, the ") + what + " set-point " + why + "; nothing was sent to the Kelvaro.";
}

int ShownVersion(int version) { return version == 1 || version == 2 ? version : 3; }

// Checks a set-point against [lo, hi] volts and turns the conversion formula's
// result into a code. `hiText` names the upper limit in the message.
SetpointCode Checked(const char* what, double v, double lo, double hi, const std::string& limitText, double formula) {
  if (!std::isfinite(v)) return {0, Refused(what, "is not a number")};
  if (v < lo - kLimitSlack || v > hi + kLimitSlack)
    return {0, Refused(what, FieldText(v) + " V is outside " + limitText)};
  // "Int" of the conversion formula.
  const double f = std::floor(formula);
  if (!std::isfinite(f) || f < 0 || f > kMaxCode)
    return {0, Refused(what, FieldText(v) + " V gives no code from 0 to " + std::to_string(kMaxCode) +
                                  " with the calibration in use (check the calibration gains)")};
  return {static_cast<int>(f), {}};
}

std::string VoltsRange(double lo, double hi, const std::string& whose) {
  return "the " + FieldText(lo) + " to " + FieldText(hi) + " V " + whose;
}

SetpointCode DividedCode(const char* what, const CalibrationRecord& cal, double dblVsup, double v, double gain) {
  const auto d = SetpointDivider(cal.intVersion);
  const double max = AnodeScreenMax(cal.intVersion);
  return Checked(what, v, 0, max,
                 VoltsRange(0, max, "that hardware version " + std::to_string(ShownVersion(cal.intVersion)) + " can apply"),
                 d.rbot / (d.rbot + d.rtop) * (1024.0 / 5.0) * (v + dblVsup) * gain);
}

}  // namespace

DividerResistors SetpointDivider(int version) {
  if (version == 1) return {470000, 6800};
  if (version == 2) return {1000000, 4700};
  return {75000, 5230};
}

double AnodeScreenMax(int version) {
  if (version == 1) return 300;
  if (version == 2) return 1000;
  return 50;
}

SetpointCode AnodeCode(const CalibrationRecord& cal, double dblVsup, double va) {
  return DividedCode("anode", cal, dblVsup, va, cal.dblCalVar1);
}

SetpointCode ScreenCode(const CalibrationRecord& cal, double dblVsup, double vs) {
  return DividedCode("screen", cal, dblVsup, vs, cal.dblCalVar2);
}

SetpointCode GridCode(const CalibrationRecord& cal, double vg) {
  // 100 V of either sign is full scale; bit 15 carries the polarity.
  SetpointCode m = Checked("grid", vg, -kGridFullScale, kGridFullScale,
                           VoltsRange(-kGridFullScale, kGridFullScale, "of the grid output"),
                           std::abs(vg) / kGridFullScale * 32767.0 * cal.dblCalVar6);
  if (m.ok() && vg > 0.000001) m.value += 32768;
  return m;
}

SetpointCode HeaterCode(const HeaterSource& heater, double vf) {
  // Switching the heater off never depends on the supply.
  if (vf == 0) return {0, {}};
  const double vref = heater.supplyVolts();
  if (!(vref > 0) || !std::isfinite(vref))
    return {0, Refused("heater", "cannot be converted: the heater supply voltage in use is " + FieldText(vref) + " V")};
  // The heater is driven by pulse width from its supply, so the code follows
  // the power, the square of the voltage.
  const double max = heater.maxSetpoint();
  return Checked("heater", vf, 0, max,
                 VoltsRange(0, max, heater.external ? "of the external heater supply" : "of the heater output"),
                 vf * vf * 1024.0 / (vref * vref));
}

std::string HexField(int code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(code) & 0xFFFFu);
  return buf;
}

std::string ComplianceCode(int version, int index) {
  static const char* const k12[] = {"8F", "8C", "AD", "AB", "84", "81", "A4", "A2", "00"};
  static const char* const k3[] = {"8F", "85", "A7", "A5", "A2", "A1", "00"};
  if (version == 1 || version == 2) return index >= 0 && index <= 8 ? k12[index] : k12[0];
  return index >= 0 && index <= 6 ? k3[index] : k3[0];
}

bool EncodeMeasCommand(const SetpointReference& ref, const std::string& code, const Setpoints& volts,
                       SetpointCodes& codes, std::string& cmd, std::string& error) {
  cmd.clear();
  const SetpointCode parts[] = {AnodeCode(ref.cal, ref.dblVsup, volts.va), ScreenCode(ref.cal, ref.dblVsup, volts.vs),
                                GridCode(ref.cal, volts.vg), HeaterCode(ref.heater, volts.vf)};
  for (const auto& p : parts) {
    if (!p.ok()) {
      error = p.error;
      return false;
    }
  }
  codes = {parts[0].value, parts[1].value, parts[2].value, parts[3].value};
  cmd = code + HexField(codes.va) + HexField(codes.vs) + HexField(codes.vg) + HexField(codes.vf);
  return true;
}

bool EncodeFilamentCommand(const HeaterSource& heater, double volts, SetpointCodes& codes, std::string& cmd,
                           std::string& error) {
  cmd.clear();
  const SetpointCode h = HeaterCode(heater, volts);
  if (!h.ok()) {
    error = h.error;
    return false;
  }
  codes = {0, 0, 0, h.value};
  cmd = "40" "0000" "0000" "0000" + HexField(h.value);
  return true;
}

SettingsFields EncodeSettings(int version, int iaRange, int isRange, int average, int compliance) {
  return {Hex2(ListIndex(iaRange, 8, 8)), Hex2(ListIndex(isRange, 8, 8)), Hex2(1 << ListIndex(average, 6, 6)),
          ComplianceCode(version, compliance)};
}

}  // namespace kelvaro
