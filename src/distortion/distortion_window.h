// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "shell/controls.h"

namespace kelvaro {

struct FrmDistControls {
  WindowState window{"Distortion Analysis"};

  template <class V>
  void visit(V&&) {}
};

}  // namespace kelvaro
