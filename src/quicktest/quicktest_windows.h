// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "shell/controls.h"

namespace kelvaro {

struct FrmQTtriodeControls {
  WindowState window{"Quick Test triode"};

  template <class V>
  void visit(V&&) {}
};

struct FrmQTpentodeControls {
  WindowState window{"Quick Test pentode"};

  template <class V>
  void visit(V&&) {}
};

}  // namespace kelvaro
