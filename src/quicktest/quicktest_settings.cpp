// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_settings.h"

namespace kelvaro {

VoltageRange QTAnodeRange(int intVersion) {
  if (intVersion == 1) return {2, 300};
  if (intVersion == 2) return {2, 1000};
  return {0, 50};
}

VoltageRange QTGridRange(bool vgLow) { return vgLow ? VoltageRange{-10, 5} : VoltageRange{-100, 0}; }

}  // namespace kelvaro
