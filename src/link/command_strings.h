// SPDX-License-Identifier: GPL-3.0-or-later
// The command strings: two-character code and four four-digit hex fields, and
// the conversion of set-points into the instrument's codes. Everything here
// works on plain values: the calibration, the supply in use, the heater
// source and the chosen list entries.
#pragma once
#include <string>

#include "link/calibration_record.h"

namespace kelvaro {

// End of a sweep and the ping: literal commands.
inline const std::string kEndCommand = "30" "0000" "0000" "0000" "0000";
inline const std::string kPingCommand = "50" "0000" "0000" "0000" "0000";

// Divider resistors of the anode and screen outputs by hardware version (any
// version other than 1 and 2 is version 3).
struct DividerResistors {
  double rtop, rbot;
};
DividerResistors SetpointDivider(int version);

// What each output of a hardware version can be set to. The set-up and the
// quick-test windows keep the user inside these; the encoders refuse anything
// beyond them.
inline constexpr double kGridFullScale = 100.0;       // volts of either sign
inline constexpr double kInternalHeaterMax = 19.5;    // volts, from the instrument's own supply
double AnodeScreenMax(int version);                   // 300, 1000 or 50 V
inline constexpr int kMaxCode = 32767;                // largest magnitude of a set-point field

// Where the heater's power comes from: the instrument's supply, or the
// external supply of "Ext. heater supply".
struct HeaterSource {
  bool external = false;
  double dblExtVheat = 0;  // the external supply's voltage
  double dblVsup = 0;      // the instrument's supply in use
  double supplyVolts() const { return external ? dblExtVheat : dblVsup; }
  double maxSetpoint() const { return external ? dblExtVheat : kInternalHeaterMax; }
};

// The code of one set-point, or why none can be made: a set-point that is not
// a finite number, lies outside what the version's output can do, or gives a
// code beyond the field (an odd calibration) is refused, never held at full
// scale.
struct SetpointCode {
  int value = 0;
  std::string error;  // empty when the code is good
  bool ok() const { return error.empty(); }
};
SetpointCode AnodeCode(const CalibrationRecord& cal, double dblVsup, double va);
SetpointCode ScreenCode(const CalibrationRecord& cal, double dblVsup, double vs);
SetpointCode GridCode(const CalibrationRecord& cal, double vg);
SetpointCode HeaterCode(const HeaterSource& heater, double vf);
// Four upper-case hex digits, left-padded with "0".
std::string HexField(int code);

struct Setpoints {
  double va = 0, vs = 0, vg = 0, vf = 0;
};
struct SetpointCodes {
  int va = 0, vs = 0, vg = 0, vf = 0;
};
// What the set-point commands are worked out from besides the set-points.
struct SetpointReference {
  const CalibrationRecord& cal;
  double dblVsup;
  HeaterSource heater;
};

// The "10" or "20" command of one point. False, with the reason in `error`
// and `cmd` empty, when a set-point is refused.
bool EncodeMeasCommand(const SetpointReference& ref, const std::string& code, const Setpoints& volts,
                       SetpointCodes& codes, std::string& cmd, std::string& error);
// The "40" command for a heater voltage (the other set-points 0), refused
// like the others.
bool EncodeFilamentCommand(const HeaterSource& heater, double volts, SetpointCodes& codes, std::string& cmd,
                           std::string& error);

// The "00" settings command from the chosen list entries. An entry outside its
// list cannot come from the lists; it falls back to letting the instrument
// choose, and to the highest current limit.
struct SettingsFields {
  std::string ia, is, avg, comp;
  std::string command() const { return "00" "0000" "0000" + comp + avg + is + ia; }
};
SettingsFields EncodeSettings(int version, int iaRange, int isRange, int average, int compliance);

// Compliance code of a compliance-list index for a hardware version.
std::string ComplianceCode(int version, int index);

}  // namespace kelvaro
