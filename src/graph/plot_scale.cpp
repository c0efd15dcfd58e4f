// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/plot_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/number_text.h"

namespace kelvaro {

// Maps values to plot units and chooses axis maxima and tick counts. intScale is linear between
// the axis ends: on 0..200 a value of 50 gives 250 and 201 gives 1005, but 202 is pinned to 1000.
// AutoScale and AutoScaleSlope each reduce one column of a block to a single value, stopping at
// the first row whose marker is below 1, and pass it to AxisForMaximum for the table lookup.
int intScale(double dblVal, double dblMin, double dblMax) {
  double m = std::fabs(dblMax - dblMin) / 100;
  if (dblVal <= dblMin - m) return 0;
  if (dblVal >= dblMax + m) return 1000;
  // Only NaN gets here with min = max; it has no place on the plot.
  if (dblMax == dblMin || std::isnan(dblVal)) return 0;
  return static_cast<int>(RoundToInt((dblVal - dblMin) * 1000 / (dblMax - dblMin)));
}

// Both bounds are inclusive, and NaN fails the comparisons and counts as outside.
bool blnCheckPoint(double dblVal, double dblMin, double dblMax) {
  double m = std::fabs(dblMax - dblMin) / 100;
  return dblMin - m <= dblVal && dblVal <= dblMax + m;
}

void GetXmajor(double dblXmin, double dblXmax, int& intXmajor) {
  std::int64_t d = RoundToInt(dblXmax) - RoundToInt(dblXmin);
  static const int kSteps[] = {1, 5, 10, 20, 25, 50, 100};
  // Takes the first step that divides the rounded span exactly into at most 10 intervals: 0..300
  // fails up to 25 (12 intervals) and gets 6 from step 50.
  for (int s : kSteps) {
    if (s == 100) {
      // The last step gives 10 intervals whether it fits or not.
      intXmajor = 10;
      break;
    }
    if (d / s <= 10 && d % s == 0) {
      intXmajor = static_cast<int>(d / s);
      break;
    }
  }
  // A span that rounds to 0 passes at step 1 with 0 intervals, which is replaced here.
  if (intXmajor == 0) intXmajor = 10;
}

void AutoScale(const MeasurementMatrix& mx, int intRow, int intYcol, double& dblYmax, int& intYmajor) {
  // Starting at 0 ignores negative values and NaN; a column without positive values ends up with
  // the smallest axis, 0.01.
  double v = 0;
  int end = BlockEnd(intRow);
  for (int r = intRow; r < end && mx.marker(r) >= 1; ++r) {
    double y = mx(r, intYcol);
    if (y > v) v = y;
  }
  AxisForMaximum(v, dblYmax, intYmajor);
}

void AutoScaleSlope(const MeasurementMatrix& mx, int intRow, int intYcol, double& dblYmax, int& intYmajor) {
  const int end = BlockEnd(intRow);
  double iaMax = 0;
  for (int r = intRow; r < end && mx.marker(r) >= 1; ++r)
    if (std::isfinite(mx(r, 1))) iaMax = std::max(iaMax, mx(r, 1));
  std::vector<double> values;
  for (int r = intRow; r < end && mx.marker(r) >= 1; ++r) {
    const double y = mx(r, intYcol);
    if (mx(r, 1) > 0.02 * iaMax && std::isfinite(y)) values.push_back(y);
  }
  double v = 0;
  if (!values.empty()) {
    // Nearest rank: the smallest value at or above 98 % of the points.
    const auto rank = static_cast<std::size_t>(std::ceil(0.98 * static_cast<double>(values.size()))) - 1;
    // Only the element at this rank has to be in its sorted place. With 60 values, 58.8 rounds up
    // to 59, so index 58 is read.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
    v = std::max(0.0, values[rank]);
  }
  AxisForMaximum(v, dblYmax, intYmajor);
}

void AxisForMaximum(double v, double& dblYmax, int& intYmajor) {
  if (v > 1000000) v = 1000000;
  // Written as a negation so that NaN also becomes 0.01; the logarithm below needs a positive
  // value.
  if (!(v >= 0.01)) v = 0.01;
  int e = static_cast<int>(std::floor(std::log10(v)));
  double p = std::pow(10.0, std::abs(e));
  // Scales v to a mantissa of about 1 to 10. For 0.12, e is -1 and f is 1.2, which selects 1.25
  // and gives a maximum of 0.125 with 5 ticks.
  double f = e >= 0 ? v / p : v * p;
  struct Step {
    double upTo, mantissa;
    int ticks;
  };
  // The first entry allows 1.001 so that a value a hair above a power of ten does not jump to the
  // next step: 100.05 keeps an axis of 100. Anything above 8 falls through to 10.
  static const Step kTable[] = {{1.001, 1, 10}, {1.25, 1.25, 5}, {1.5, 1.5, 6}, {1.75, 1.75, 7},
                                {2, 2, 4},      {2.5, 2.5, 5},   {3, 3, 6},     {4, 4, 8},
                                {5, 5, 10},     {6, 6, 6},       {8, 8, 8}};
  double mantissa = 10;
  int ticks = 10;
  for (const Step& s : kTable) {
    if (f <= s.upTo) {
      mantissa = s.mantissa;
      ticks = s.ticks;
      break;
    }
  }
  // Dividing by an exact power of ten keeps 0.125 exactly 0.125.
  dblYmax = e >= 0 ? mantissa * p : mantissa / p;
  intYmajor = ticks;
}


}  // namespace kelvaro
