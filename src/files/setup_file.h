// SPDX-License-Identifier: GPL-3.0-or-later
// Set-up files ("*.kvs"): everything entered in the main window and the
// quick-test windows, with the live and the stored curve set. Most lines are
// a value field and a label from column 15; reals are kept in thousandths.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "shell/app.h"

namespace kelvaro {

inline constexpr const char* kSetupFileFilter = "Kelvaro setup-file (*.kvs)|*.kvs";
inline constexpr const char* kOpenOverUnsavedCurves =
    "The measured curves have not been saved. Open a set-up file anyway? Its curves take their place.";

// Rows a block is written with: its points and the end row after them (an
// empty block is one row), at most the 1000 rows of the block.
int BlockRowCount(const MeasurementMatrix& mx, int firstRow);
// A row line: curve number and columns 1 to 6 in thousandths.
std::string RowLine(const MeasurementMatrix& mx, int row);

// The whole file for the current state and controls. False, with the
// quantity named in `problem`, when a value does not fit its field.
bool SetupFileText(const App& app, std::string& out, std::string& problem);

// Applies the lines of a set-up file in file order through the main window's
// own change handling. False at the first damaged line (cut short, no number,
// a value out of range): what came before it stays applied, nothing out of
// range is taken over, and `problem` names the line.
bool ApplySetupLines(App& app, const std::vector<std::string>& lines, std::string& problem);

// The set-up file just saved or opened: it holds the live curves now, and
// the main window's title names it.
void SetupFileInUse(App& app, const std::string& path);

// "Save Setup" and "Open Setup".
void SaveSetupFile(App& app);
void LoadSetupFile(App& app);

}  // namespace kelvaro
