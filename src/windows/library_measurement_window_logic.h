// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep of the tube library and the main window: what a save takes from
// it (the set-up file text as "Save Setup" writes it) and what opening one
// puts back (as "Open Setup" does).
#pragma once
#include <string>

#include "library/library.h"
#include "shell/app.h"

namespace kelvaro::library {

// The measurement as it stands: the set-up file text exactly as "Save
// Setup" writes it, the measured points of the live curve set, the hardware
// version and gains. False with a reason when there is nothing to save or
// a value does not fit the set-up file.
bool MeasurementFromApp(const App& app, Measurement& out, std::string& problem);

// Opens a stored measurement into the main window as "Open Setup" would
// (with the same messages), then redraws. False when refused or damaged.
bool OpenMeasurement(App& app, const Measurement& m);

}  // namespace kelvaro::library
