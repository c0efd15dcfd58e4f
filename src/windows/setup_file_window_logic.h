// SPDX-License-Identifier: GPL-3.0-or-later
// "Open Setup": a set-up file read whole and, when sound, shown in the main
// window and the quick-test windows.
#pragma once
#include <string>
#include <vector>

#include "files/setup_file.h"
#include "shell/app.h"

namespace kelvaro {

// Applies a checked record in file order through the main window's own
// change handling (type selection, refreshes). The heater supply source is
// not touched: that takes the user's confirmation first (OpenSetupLines).
void ApplySetupRecord(App& app, const SetupRecord& rec);
// Reads the lines whole and applies them only when they are sound; a change
// of the heater supply source is confirmed first, as a click of its box is.
// False, with `problem` naming the line, when nothing was changed.
bool OpenSetupLines(App& app, const std::vector<std::string>& lines, std::string& problem);

// "Open Setup". True when the file was read completely; false when the
// dialog was cancelled or after the message.
bool LoadSetupFile(App& app);

}  // namespace kelvaro
