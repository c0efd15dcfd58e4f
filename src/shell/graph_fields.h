// SPDX-License-Identifier: GPL-3.0-or-later
// The axis values of GraphSettings shown in the main window's text fields.
// Window logic; it stays beside the controls because the type selection and
// the set-up file load, which still fill the main window's boxes themselves,
// show their axis presets with it before any redraw.
#pragma once
#include "shell/app.h"

namespace kelvaro {

// Axis values into their text fields (X max, X min, X ticks, Y1 ..., Y2 ...).
void UpdateGraphFields(App& app);

}  // namespace kelvaro
