// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/family_fixture.h"

#include <cmath>

namespace kelvaro::test {

double TubeIa(const Family& f, double va, double vg) {
  double u = va / f.mu + vg;
  return u > 0 ? f.k * std::pow(u, 1.5) : 0;
}

void FillFamily(App& app, const Family& f) {
  auto& mx = app.st.mx;
  int row = 0;
  for (int c = 0; c < f.curves && row < MeasurementMatrix::kStored; ++c) {
    double vg = f.vgFirst + c * f.vgStep;
    app.st.meas.dblVar2[c] = vg;
    for (int i = 0; i < f.points && row < MeasurementMatrix::kStored; ++i, ++row) {
      double va = f.points > 1 ? f.vaStop * i / (f.points - 1) : 0;
      double ia = TubeIa(f, va, vg);
      mx(row, 0) = c + 1;
      mx(row, 1) = ia;
      mx(row, 2) = ia / 5;
      mx(row, 3) = 6.3;
      mx(row, 4) = vg;
      mx(row, 5) = 0;
      mx(row, 6) = va;
      mx(row, 7) = 1;
    }
  }
  if (row < MeasurementMatrix::kStored) mx(row, 0) = 0;
  app.st.meas.intVar2Count = f.curves;
  app.st.meas.intMeasType = 2;
  app.st.meas.dblVar1Start = 0;
  app.st.meas.dblVar1Stop = f.vaStop;
  app.st.meas.intVar1Nintv = f.points - 1;
  app.st.graph.intXcol = 6;
  app.st.graph.strXname = "Anode Voltage (V)";
  app.ui.Form1.lblNameVar2.caption = "Vg";
}

}  // namespace kelvaro::test
