// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of the instrument's 38-character result strings into calibrated
// currents and voltages.
#pragma once
#include <array>
#include <string>

#include "link/calibration_record.h"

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

// What one result string says, decoded with the calibration and the choices
// in use. Currents in mA, voltages in V.
struct DecodedResult {
  // The warning's text when the result cannot be used; nothing else is set then.
  std::string error;
  bool ok() const { return error.empty(); }

  bool compliance = false;                 // status byte 0x11
  std::array<std::string, 9> fieldText{};  // fields 1..8 as received
  std::array<int, 9> fieldValue{};         // and as 16-bit values
  double iaComp = 0, isComp = 0;           // the compensation readings
  double vaMeas = 0, vsMeas = 0;           // measured outputs, before the sense resistors
  double vsupMeas = 0, vneg = 0;           // the supply and the negative rail
  int iaGainIndex = 0, isGainIndex = 0;
  int iaGain = 1, isGain = 1;
  int averagingFactor = 1;
  double iaSummed = 0, isSummed = 0;       // averaging undone, the gain not yet
  double ia = 0, is = 0;                   // the point's currents
  bool corrected = false;                  // the next two hold the corrected voltages
  double va = 0, vs = 0;
};

// Decodes a result. `averageIndex` is the chosen averaging entry (outside
// 0..5: automatic); `voltageCorrection` asks for the measured voltages, less
// the drop across the sense resistors. A result that is not 38 characters of
// the expected form (hex fields, decimal gain indices 0..7), or a calibration
// without sense resistors, gives the reason in `error`.
DecodedResult DecodeResult(const std::string& result, const CalibrationRecord& cal, double dblVsup, int averageIndex,
                           bool voltageCorrection);

// Reads a four-digit hex field as a 16-bit two's-complement value; false when
// a character is not a hex digit.
bool ReadHexField(const std::string& s, int& value);

}  // namespace kelvaro
