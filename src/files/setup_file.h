// SPDX-License-Identifier: GPL-3.0-or-later
// Set-up files ("*.kvs"): everything entered in the main window and the
// quick-test windows, with the live and the stored curve set. Most lines are
// a value field and a label from column 15; reals are kept in thousandths.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/app.h"

namespace kelvaro {

inline constexpr const char* kSetupFileFilter = "Kelvaro setup-file (*.kvs)|*.kvs";
inline constexpr const char* kOpenOverUnsavedCurves =
    "The measured curves have not been saved. Open a set-up file anyway? Its curves take their place.";
// The largest set-up the program writes (two full blocks of 1000 rows) is
// about 200 kB; a file far beyond that is refused before it is read.
inline constexpr std::uintmax_t kSetupFileMaxBytes = 1024 * 1024;

// Rows a block is written with: its points and the end row after them (an
// empty block is one row), at most the 1000 rows of the block.
int BlockRowCount(const MeasurementMatrix& mx, int firstRow);
// A row line: curve number and columns 1 to 6 in thousandths.
std::string RowLine(const MeasurementMatrix& mx, int row);

// The whole file for the current state and controls. False, with the
// quantity named in `problem`, when a value does not fit its field.
bool SetupFileText(const App& app, std::string& out, std::string& problem);

// Everything a set-up file holds, read and checked before anything of it is
// applied. Rows are kept as the file writes them (the curve number, then
// columns 1 to 6 in thousandths).
struct SetupRecord {
  using Row = std::array<std::int32_t, 7>;
  double dblExtVheat = 0;
  bool extHeater = false;
  int intMeasType = 0;
  double dblVar1Start = 0, dblVar1Stop = 0;
  int intVar1Nintv = 0;
  bool measLog = false;
  double dblConst1 = 0, dblConst2 = 0, dblDelay = 0;
  int intVar2Count = 0;
  std::array<double, 21> dblVar2{};
  int iaRange = -1, isRange = -1, average = -1, compliance = -1;
  bool beep = false, vgLow = false;
  // cboY1Var, cboY2Var, cboY1Marker, cboY2Marker, cboY1Line, cboY2Line,
  // cboXScale, cboY1Scale, cboY2Scale
  std::array<int, 9> graphLists{};
  double xMin = 0, y1Min = 0, y2Min = 0, xMax = 0, y1Max = 0, y2Max = 0;
  int xMajor = 0, y1Major = 0, y2Major = 0;
  int degree = 0;
  double pmax = 0;
  bool keepPlot = false, color = false, grid = false;
  std::array<bool, 3> titleFlags{};  // optTitleOff, optTitleTop, optTitleGraph
  std::string title;
  std::array<int, 21> pins{};
  // What a shorter file (ended by -1 at a marker line) leaves out.
  bool hasQuickTest = false, hasStored = false, hasLive = false;
  QuickTestSettings qt;
  bool appendTriode = false, appendPentode = false;
  std::vector<Row> stored, live;
};

// The set-up file just saved or opened: it holds the live curves now, and
// the main window's title names it.
void SetupFileInUse(App& app, const std::string& path);

// Reads and checks the lines of a set-up file. Every value is held to what
// the windows would take if it were typed: the measurement set-up to the
// limits of its type (for the hardware version in use, the file's "Vg low"
// and heater supply, or `extHeaterAs` when given), the graph values as the
// main window checks them, list positions and boxes to their controls, the
// quick-test values to the quick-test window's limits. False at the first
// damaged line (cut short, no number, a value out of range), with `problem`
// naming the line; `rec` is then incomplete and must not be applied.
bool ReadSetupRecord(const App& app, const std::vector<std::string>& lines, SetupRecord& rec, std::string& problem,
                     const bool* extHeaterAs = nullptr);
// "Save Setup". True when the file was written; false when the dialog was
// cancelled or after the message.
bool SaveSetupFile(App& app);

}  // namespace kelvaro
