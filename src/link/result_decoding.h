// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of the instrument's 38-character result strings into calibrated
// currents and voltages.
#pragma once
#include <string>

#include "shell/app.h"

namespace kelvaro {

// Amplifier gain of a reported gain index 0..7.
inline constexpr int kGainTable[8] = {1, 2, 5, 10, 20, 50, 100, 200};
// Averaging factor the instrument uses in automatic mode, by the larger of the
// two gain indices.
int AutoAveragingFactor(int version, int gainIndex);

// Resistors the result fields are scaled with (the screen divider of version 1
// differs from the one of the set-points).
struct ReadbackResistors {
  double ra, rs;                  // current sense
  double aTop, aBot, sTop, sBot;  // anode and screen dividers
};
ReadbackResistors ReadbackResistorsOf(const CalibrationRecord& cal);

// Decodes `result` into row `row` of the point store (Ia, Is, compliance
// flag, and with "Voltage Corr." ticked the measured Va and Vs), sets the
// measured supply and the compliance flag, and shows every field in the debug
// window. Nothing happens when blnFault is true on entry. A result that is not
// 38 characters of the expected form (hex fields, decimal gain indices 0..7)
// is reported with one warning and sets blnFault; nothing is stored then.
void DeComposeString(App& app, int row, const std::string& result, bool& blnFault);

// Reads a four-digit hex field as a 16-bit two's-complement value; false when
// a character is not a hex digit.
bool ReadHexField(const std::string& s, int& value);

}  // namespace kelvaro
