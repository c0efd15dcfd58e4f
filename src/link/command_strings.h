// SPDX-License-Identifier: GPL-3.0-or-later
// The command strings: two-character code and four four-digit hex fields, and
// the conversion of set-points into the instrument's codes.
#pragma once
#include <string>

#include "shell/app.h"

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

// The codes of one set-point (the formulas take the calibration gains and the
// supply in use from the state). Values beyond the 16-bit field are clamped to
// 0 .. 0xFFFF so a field always has four hex digits.
int AnodeCode(const App& app, double va);
int ScreenCode(const App& app, double vs);
int GridCode(const App& app, double vg);
int HeaterCode(const App& app, double vf);
// Four upper-case hex digits, left-padded with "0".
std::string HexField(int code);

// Builds the "10" or "20" command for row `row` of the point store and shows
// values, codes and hex fields in the debug window.
void ComposeMeasString(App& app, int row, std::string& cmd, const std::string& code);
// Builds the "00" settings command from the main window's lists and sends it.
void SndSettings(App& app, bool& blnFault);
// Builds the "40" command for a heater voltage and sends it.
void SetFilament(App& app, double volts, bool& blnFault);

// Compliance code of a compliance-list index for a hardware version.
std::string ComplianceCode(int version, int index);

}  // namespace kelvaro
