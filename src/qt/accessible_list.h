// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive tools hear of a drop-down list: its accessible name ("Measurement
// type") as its name and the entry shown as its value. Qt's own interface
// gives such a list on Linux the entry shown as its name, so a screen reader
// or a test tool found "Automatic" three times over in the main window.
#pragma once

namespace kelvaro::qt {

// Makes every list of the program take this interface; once is enough, more
// calls do nothing. A list with no accessible name is still named by its entry.
void UseNamedListsForAssistiveTools();

}  // namespace kelvaro::qt
