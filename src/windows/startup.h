// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "windows/app.h"

namespace kelvaro {

// The main window's load: every start value, the calibration file, the lists,
// the type selection and the first drawing, in the program's fixed order.
void StartUp(App& app);
// The main window's unload: closes the port (sending nothing) and unloads
// every other window.
void ShutDown(App& app);

// Range and compliance captions for the hardware version and sense resistors
// in use. `ok` is false when a resistor is 0 (the captions then show "?").
std::vector<std::string> RangeCaptions(const CalibrationRecord& cal, bool anode, bool& ok);
std::vector<std::string> ComplianceCaptions(const CalibrationRecord& cal, bool& ok);
// Fills cboIaRange, cboIsRange and cboCompliance and selects their start entries.
void FillRangeLists(App& app);

}  // namespace kelvaro
