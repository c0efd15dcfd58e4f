// SPDX-License-Identifier: GPL-3.0-or-later
// Anode families (Ia against Va, one curve per grid voltage) written straight
// into the live block, for the distortion tests and benchmark.
#pragma once
#include <functional>
#include <vector>

#include "measure/measurement_matrix.h"

namespace kelvaro::test {

// Curve i at grid voltage vgs[i], `points` rows from vaStart to vaStop,
// Ia = law(Va, Vg). Returns the first row after the family (marked 0).
inline int FillAnodeFamily(MeasurementMatrix& mx, const std::vector<double>& vgs, double vaStart, double vaStop,
                           int points, const std::function<double(double, double)>& law) {
  int row = 0;
  for (std::size_t i = 0; i < vgs.size(); ++i) {
    for (int k = 0; k < points; ++k) {
      double va = points > 1 ? vaStart + k * (vaStop - vaStart) / (points - 1) : vaStart;
      mx(row, 0) = static_cast<double>(i + 1);
      mx(row, 1) = law(va, vgs[i]);
      mx(row, 4) = vgs[i];
      mx(row, 6) = va;
      mx(row, 7) = 1;
      ++row;
    }
  }
  for (int c = 0; c < MeasurementMatrix::kCols; ++c) mx(row, c) = 0;
  return row;
}

// Grid voltages from `from` to `to` in steps of `step`.
inline std::vector<double> GridSteps(double from, double to, double step) {
  std::vector<double> v;
  for (double g = from; step > 0 ? g <= to + 1e-9 : g >= to - 1e-9; g += step) v.push_back(g);
  return v;
}

}  // namespace kelvaro::test
