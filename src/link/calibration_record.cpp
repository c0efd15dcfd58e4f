// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/calibration_record.h"

namespace kelvaro {

double& CalibrationRecord::gain(int k) {
  switch (k) {
    case 1: return dblCalVar1;
    case 2: return dblCalVar2;
    case 3: return dblCalVar3;
    case 4: return dblCalVar4;
    case 5: return dblCalVar5;
    case 6: return dblCalVar6;
    case 7: return dblCalVar7;
    case 8: return dblCalVar8;
    case 9: return dblCalVar9;
    default: return dblCalVar10;
  }
}

namespace {
constexpr double kComplianceV12[] = {200, 175, 150, 125, 100, 75, 50, 25};
constexpr double kComplianceV3[] = {35, 20, 15, 10, 4, 2};
bool Version12(const CalibrationRecord& cal) { return cal.intVersion == 1 || cal.intVersion == 2; }
}  // namespace

int ComplianceStepCount(const CalibrationRecord& cal) { return Version12(cal) ? 8 : 6; }

double ComplianceLimitMa(const CalibrationRecord& cal, int index) {
  const double r = cal.activeRa();
  if (!(r > 0) || index < 0 || index >= ComplianceStepCount(cal)) return -1;
  return Version12(cal) ? 18.0 / r * kComplianceV12[index] : 100.0 / r * kComplianceV3[index];
}

}  // namespace kelvaro
