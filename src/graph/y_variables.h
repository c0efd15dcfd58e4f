// SPDX-License-Identifier: GPL-3.0-or-later
// What each entry of the Y-variable lists shows: the block of the point store
// it comes from, the column, the unit beside the axis controls and the axis
// title on the plot.
#pragma once
#include <string>

namespace kelvaro {

struct YVariable {
  const char* listText;
  int blockRow;
  int column;
  const char* unit;
  const char* title;
};

inline constexpr int kYVariableCount = 8;

// Entry 0..7 of the table; any other index reads as entry 0 ("  none").
const YVariable& YVariableOf(int intYVar);

// Column of the variable in its block for the X column in use. With the heater
// as X the derived block keeps the abscissa in column 3, so dV/dIa moves to
// column 4 (see FitCurves).
int YColumn(int intYVar, int intXcol);

}  // namespace kelvaro
