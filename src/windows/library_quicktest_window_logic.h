// SPDX-License-Identifier: GPL-3.0-or-later
// The library and the quick-test windows: a stored quick test opened into
// its window, and presets put into the windows' boxes.
#pragma once
#include "library/library.h"
#include "library/tube_presets.h"
#include "shell/app.h"

namespace kelvaro::library {

// Opens a stored quick test into its window: settings, nominal values,
// tolerances, the figures as the window showed them, the tube's type and
// label, and the verdict, so that "Report" prints it again. Shows the window.
void OpenQuickTest(App& app, const Tube& tube, const QuickTest& q);

// Fills the quick-test window's settings and nominal boxes from a preset
// through the window's own checks (one warning when something was adjusted
// to the instrument's ranges). The steps' percentages are kept.
void ApplyPresetTriode(App& app, const Preset& p);
void ApplyPresetPentode(App& app, const Preset& p);

}  // namespace kelvaro::library
