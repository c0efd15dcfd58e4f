// SPDX-License-Identifier: GPL-3.0-or-later
// Between the windows and the tube library: what a save takes from the main
// window and the quick-test windows, what opening an entry puts back into
// them, and presets into the quick-test windows.
#pragma once
#include <string>

#include "library/library.h"
#include "library/library_app.h"
#include "windows/app.h"

namespace kelvaro::library {

// The measurement as it stands: the set-up file text exactly as "Save
// Setup" writes it, the measured points of the live curve set, the hardware
// version and gains. False with a reason when there is nothing to save or
// a value does not fit the set-up file.
bool MeasurementFromApp(const App& app, Measurement& out, std::string& problem);

// The last quick test of that kind, as its window shows it. False when the
// window shows no result.
bool QuickTestFromApp(const App& app, QuickKind kind, QuickTest& out, std::string& problem);

// Opens a stored measurement into the main window as "Open Setup" would
// (with the same messages), then redraws. False when refused or damaged.
bool OpenMeasurement(App& app, const Measurement& m);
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
