// SPDX-License-Identifier: GPL-3.0-or-later
// The library and the main window: a stored measurement opened as "Open
// Setup" opens a file.
#pragma once
#include "library/library.h"
#include "shell/app.h"

namespace kelvaro::library {

// Opens a stored measurement into the main window as "Open Setup" would
// (with the same messages), then redraws. False when refused or damaged.
bool OpenMeasurement(App& app, const Measurement& m);

}  // namespace kelvaro::library
