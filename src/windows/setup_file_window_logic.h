// SPDX-License-Identifier: GPL-3.0-or-later
// "Save Setup" and "Open Setup" of the main window: the set-up file written
// from the state and the windows' boxes, and a file read back shown in them
// through the main window's own change handling.
#pragma once
#include <string>
#include <vector>

#include "files/setup_file.h"
#include "windows/app.h"

namespace kelvaro {

// What the file is written from: the state, and the boxes and lists of the
// main window and the quick-test windows.
SetupFileRecord SetupFileRecordOf(const App& app);
// The entries of the main window's lists a file's positions are held to.
SetupFileLists SetupFileListsOf(const App& app);

// The whole file for the current state and controls. False, with the
// quantity named in `problem`, when a value does not fit its field.
bool SetupFileText(const App& app, std::string& out, std::string& problem);

// Reads and checks the lines for the hardware version in use and the main
// window's lists (see files/setup_file.h).
bool ReadSetupRecord(const App& app, const std::vector<std::string>& lines, SetupRecord& rec, std::string& problem,
                     const bool* extHeaterAs = nullptr);

// The set-up file just saved or opened: it holds the live curves now, and
// the main window's title names it.
void SetupFileInUse(App& app, const std::string& path);

// Applies a checked record in file order through the main window's own
// change handling (type selection, refreshes). The heater supply source is
// not touched: that takes the user's confirmation first (OpenSetupLines).
void ApplySetupRecord(App& app, const SetupRecord& rec);
// Reads the lines whole and applies them only when they are sound; a change
// of the heater supply source is confirmed first, as a click of its box is.
// False, with `problem` naming the line, when nothing was changed.
bool OpenSetupLines(App& app, const std::vector<std::string>& lines, std::string& problem);

// "Save Setup" and "Open Setup". True when the file was written, or read
// completely; false when the dialog was cancelled or after the message.
bool SaveSetupFile(App& app);
bool LoadSetupFile(App& app);

}  // namespace kelvaro
