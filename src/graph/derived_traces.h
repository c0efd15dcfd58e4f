// SPDX-License-Identifier: GPL-3.0-or-later
// The fitted and derivative traces (derived block, rows 2000..3000) and the
// stored copy of a measurement (rows 1000..1999).
#pragma once
#include "shell/measurement_session.h"

namespace kelvaro {

// Most measured curves that get a fitted trace: 10 x 100 rows fill 2000..2999
// and the end mark takes row 3000, the last row. Further curves are not fitted.
inline constexpr int kMaxFittedCurves = 10;
inline constexpr int kRowsPerTrace = 100;

// Column of dV/dIa in the derived block: 3, or 4 when the X variable is the
// heater voltage (intXcol 3), whose abscissa keeps column 3.
int DerivedReciprocalColumn(int intXcol);

// Fits every curve of the block starting at intRow (Ia against the X column)
// and writes 100 rows per curve over dblXmin .. dblXmax - step. False (and an
// empty derived block) when the degree is outside 0..25.
bool FitCurves(MeasurementSession& app, int intRow, int intDegree, double dblXmin, double dblXmax);

}  // namespace kelvaro
