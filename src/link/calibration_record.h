// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's calibration: what the command encoders and the result
// decoder need besides the set-points. Read and written by the calibration
// file and window.
#pragma once
#include <string>

namespace kelvaro {

// Calibration gains, port, hardware version and sense resistors.
struct CalibrationRecord {
  double dblCalVar1 = 0, dblCalVar2 = 0, dblCalVar3 = 0, dblCalVar4 = 0, dblCalVar5 = 0;
  double dblCalVar6 = 0, dblCalVar7 = 0, dblCalVar8 = 0, dblCalVar9 = 0, dblCalVar10 = 0;
  int intCOMport = 1;
  int intVersion = 2;
  double dblV1Ra = 0, dblV1Rs = 0, dblV2Ra = 4.7, dblV2Rs = 4.7, dblV3Ra = 0, dblV3Rs = 0;
  double dblV1RaDef = 0, dblV1RsDef = 0, dblV2RaDef = 4.7, dblV2RsDef = 4.7, dblV3RaDef = 0, dblV3RsDef = 0;
  std::string strCalibrationFile = "Kelvaro_6p1.cal";

  // The gain dblCalVar<k>, k = 1..10.
  double& gain(int k);
  double gain(int k) const { return const_cast<CalibrationRecord*>(this)->gain(k); }
  // Sense resistors of the version in use (any version other than 1 and 2 is 3).
  double activeRa() const { return intVersion == 1 ? dblV1Ra : intVersion == 2 ? dblV2Ra : dblV3Ra; }
  double activeRs() const { return intVersion == 1 ? dblV1Rs : intVersion == 2 ? dblV2Rs : dblV3Rs; }
};

// The compliance steps of the hardware version: how many there are before
// "off !", and the current limit of step `index` in mA for the anode sense
// resistor of `cal` (-1 for "off !", an index beyond the steps, or without a
// resistor). The main window lists them; the model fit leaves out points at
// the limit.
int ComplianceStepCount(const CalibrationRecord& cal);
double ComplianceLimitMa(const CalibrationRecord& cal, int index);

}  // namespace kelvaro
