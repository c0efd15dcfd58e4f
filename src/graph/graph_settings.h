// SPDX-License-Identifier: GPL-3.0-or-later
// The graph controls of the main window and the GraphSettings they edit.
#pragma once
#include "shell/app.h"

namespace kelvaro {

// Axis values into their text fields (X max, X min, X ticks, Y1 ..., Y2 ...).
void UpdateGraphFields(App& app);
// Checks the axis values just read from the fields; corrects and reports at
// most one problem per call. True when nothing had to be corrected.
bool CheckGraphFields(App& app);
// Copies list positions, check boxes, option buttons, the title and the
// degree and Pmax texts into GraphSettings. A list without a selection, a
// degree outside 0..25 and a text that is not a number leave the setting in
// use as it is.
void ReadGraphControls(App& app);

}  // namespace kelvaro
