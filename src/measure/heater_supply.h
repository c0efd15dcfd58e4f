// SPDX-License-Identifier: GPL-3.0-or-later
// The heater supply source: the instrument's own supply or an external one.
#pragma once
#include "shell/app.h"

namespace kelvaro {

// Click of "Ext. heater supply" (after the box's value has changed). Refused
// while the heater is on; otherwise confirmed with a question.
void ChkExtVheat_Click(App& app);
// Sets the "Ext. heater supply" box as the program, not the user: the Click
// the change causes is absorbed by the re-entry guard.
void SetExtVheatBox(App& app, bool ticked);

}  // namespace kelvaro
