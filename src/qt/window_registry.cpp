// SPDX-License-Identifier: GPL-3.0-or-later
// The secondary windows and the main-window buttons that open them. Each
// window adds its own registration line here.
#include "qt/program.h"

namespace kelvaro::qt {

void RegisterWindows(Program& program) {
  (void)program;
}

}  // namespace kelvaro::qt
