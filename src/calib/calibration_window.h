// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "shell/controls.h"

namespace kelvaro {

struct FrmCalControls {
  WindowState window{"Calibration"};

  template <class V>
  void visit(V&&) {}
};

}  // namespace kelvaro
