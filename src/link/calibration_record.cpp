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

}  // namespace kelvaro
