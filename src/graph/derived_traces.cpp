// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/derived_traces.h"

#include <array>

#include "graph/plot_scale.h"
#include "graph/regression.h"

namespace kelvaro {

int DerivedReciprocalColumn(int intXcol) { return intXcol == 3 ? 4 : 3; }

bool FitCurves(MeasurementSession& app, int intRow, int intDegree, double dblXmin, double dblXmax) {
  auto& mx = app.st.mx;
  const int xcol = app.st.graph.intXcol;
  const int recipCol = DerivedReciprocalColumn(xcol);
  RegressionObject reg;
  mx(MeasurementMatrix::kDerived, 0) = -1;
  try {
    reg.Degree(intDegree);
  } catch (const RegressionError&) {
    return false;
  }
  int g = MeasurementMatrix::kDerived;
  int r = intRow;
  const int end = BlockEnd(intRow);
  int c = 0;
  std::array<double, RegressionObject::kMaxDegree + 1> k{};
  while (r < end && mx.marker(r) >= 1 && c < kMaxFittedCurves) {
    ++c;
    reg.Init();
    const int curve = mx.marker(r);
    // A compliance point ends the curve's input: the current was clipped there
    // and everything after it is suspect too.
    bool input = true;
    for (; r < end && mx.marker(r) == curve; ++r) {
      if (input && mx(r, 7) > 0)
        reg.XYAdd(mx(r, xcol), mx(r, 1));
      else
        input = false;
    }
    for (int e = 0; e <= intDegree; ++e) k[e] = reg.Coeff(e);
    const double h = (dblXmax - dblXmin) / kRowsPerTrace;
    double x = dblXmin;
    for (int i = 0; i < kRowsPerTrace; ++i, ++g) {
      double y = 0, d = 0;
      for (int e = intDegree; e >= 0; --e) {
        y = x * y + k[e];
        if (e > 0) d = x * d + e * k[e];
      }
      mx(g, 0) = c;
      mx(g, xcol) = x;
      mx(g, 1) = y;
      mx(g, 2) = d;
      mx(g, recipCol) = 1 / (d + 1e-8);
      x += h;
    }
  }
  mx(g, 0) = -1;
  return true;
}

}  // namespace kelvaro
