// SPDX-License-Identifier: GPL-3.0-or-later
// Text cells of the program's CSV files, safe to open in a spreadsheet.
#pragma once
#include <string>

namespace kelvaro {

// A text cell that a spreadsheet would take for a formula (one starting
// with =, +, -, @, a tab or a carriage return) with an apostrophe before it;
// a cell that is a number as it stands ("-2.5", "+1e3") and every other
// text are left as they are.
std::string SpreadsheetText(const std::string& cell);

}  // namespace kelvaro
