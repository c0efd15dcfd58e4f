// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping of values to plot units (the square 0..1000 x 0..1000), tick counts
// and automatic axis maxima.
#pragma once
#include "measure/measurement_matrix.h"

namespace kelvaro {

// Plot units of a value on an axis (min, max): 0 and 1000 at the ends, values
// up to 1 % beyond an end land just outside the frame, anything further is
// pinned to the frame edge.
int intScale(double dblVal, double dblMin, double dblMax);
// True when the value lies within the axis range widened by 1 % on each side.
bool blnCheckPoint(double dblVal, double dblMin, double dblMax);

// Number of X tick intervals for a range (in/out: intXmajor).
void GetXmajor(double dblXmin, double dblXmax, int& intXmajor);

// Axis maximum and tick count that hold the largest value of column intYcol
// in the block starting at intRow (the caller sets the minimum to 0).
void AutoScale(const MeasurementMatrix& mx, int intRow, int intYcol, double& dblYmax, int& intYmajor);
// The same for a slope trace of the derived block (dIa/dV, dV/dIa), robust
// against what the fit does where the tube is cut off: only points whose
// fitted current is above 2 % of the block's largest count, and of those
// the axis holds the 98th percentile, so the 1e8 kohm of a flat stretch or
// a stray end of a polynomial does not flatten the useful range.
void AutoScaleSlope(const MeasurementMatrix& mx, int intRow, int intYcol, double& dblYmax, int& intYmajor);
// Axis maximum and tick count for a largest value v (AutoScale's table).
void AxisForMaximum(double v, double& dblYmax, int& intYmajor);


}  // namespace kelvaro
