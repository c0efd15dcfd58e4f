// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration window: ten gain sliders, the hardware version buttons and
// the current sense resistors. It works directly on the calibration record;
// the file changes only on "Save to Calibration File".
#pragma once
#include "windows/app.h"

namespace kelvaro {

// "Cal." in the main window: loads the window if needed and shows it.
void ShowCalWindow(App& app);
// Window load: fills it from the record and opens the version buttons.
void FrmCal_Load(App& app);
// Window closed: back to the design state, version buttons shut.
void FrmCal_Unload(App& app);

// Record -> window: value labels, sliders, version buttons, resistor boxes.
// A gain beyond 0.900 .. 1.100 is shown as it is in its label; its slider
// stands at the nearer end.
void ShowCalVal(App& app);
// Window -> record: all ten sliders, the version (always 2) and the six
// resistors, which are then checked (0 .. 1000 ohm). A slider still at the
// end it was pinned to for an out-of-range gain leaves that gain alone. A box
// that does not hold a number gets one warning and shows the value in use.
void UpdateCalVal(App& app);

// Click (press and release, end of a drag) of slider k = 1..10.
void SlrCalVal_Click(App& app, int k);
// Enter in, or leaving, one of the six resistor boxes.
void TxtCalResistor_Commit(App& app);
// Click of version button 0..2: it alone is selected; while the window is
// open the record is taken over and the user is told to save and restart.
void OptVersion_Click(App& app, int index);
// "Reset calibration values": gains 1, resistors at their defaults; the
// version and the file are left alone.
void FrmCal_CmdReset_Click(App& app);
// "Save to Calibration File": silent on success, a warning on failure.
void FrmCal_CmdSave_Click(App& app);

}  // namespace kelvaro
