// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_plan.h"

#include <cmath>

#include "measure/compose_matrix.h"

namespace kelvaro {
namespace {

// Columns 1 and 2 are left alone: the analysis reads the currents from them.
void Row(MeasurementMatrix& mx, int row, double vf, double vg, double vs, double va) {
  mx(row, 0) = -1;
  mx(row, 3) = vf;
  mx(row, 4) = vg;
  mx(row, 5) = vs;
  mx(row, 6) = va;
}

}  // namespace

void WriteQTTPlan(MeasurementMatrix& mx, const QuickTestSettings& q, double vf) {
  double va1 = q.dblQTTVa1, va2 = q.dblQTTVa2, vg = q.dblQTTVg;
  // 250 V at 10 % gives a step of 25 V, so rows 0 and 4 run at 225 and 275 V.
  double dVa1 = va1 / 100 * q.dblQTTVa1Proc;
  double dVa2 = va2 / 100 * q.dblQTTVa2Proc;
  // Always positive, so "grid step down" is the more negative voltage.
  double dVg = std::fabs(vg / 100 * q.dblQTTVgProc);
  // Both anodes step together in rows 0 and 4 and the grid in 1 and 3, the pairs AnalyzeSection
  // subtracts; row 2 is the operating point.
  Row(mx, 0, vf, vg, va2 - dVa2, va1 - dVa1);
  Row(mx, 1, vf, vg - dVg, va2, va1);
  Row(mx, 2, vf, vg, va2, va1);
  Row(mx, 3, vf, vg + dVg, va2, va1);
  Row(mx, 4, vf, vg, va2 + dVa2, va1 + dVa1);
  mx(5, 0) = 0;
}

void WriteQTPPlan(MeasurementMatrix& mx, const QuickTestSettings& q, double vf) {
  double va = q.dblQTPVa, vs = q.dblQTPVs, vg = q.dblQTPVg;
  double dVa = va / 100 * q.dblQTPVaProc;
  double dVs = vs / 100 * q.dblQTPVsProc;
  double dVg = std::fabs(vg / 100 * q.dblQTPVgProc);
  // AnalyzeQTPMatrix counts on this row order: changing it here means changing its differences
  // too.
  Row(mx, 0, vf, vg - dVg, vs, va);
  Row(mx, 1, vf, vg, vs, va);
  Row(mx, 2, vf, vg + dVg, vs, va);
  Row(mx, 3, vf, vg, vs, va - dVa);
  Row(mx, 4, vf, vg, vs, va + dVa);
  Row(mx, 5, vf, vg, vs - dVs, va);
  Row(mx, 6, vf, vg, vs + dVs, va);
  mx(7, 0) = 0;
}

void ComposeQTTMatrix(MeasurementSession& s) {
  ComposeMatrix(s);
  // vf is passed by value, so it is read before row 0 is overwritten.
  WriteQTTPlan(s.st.mx, s.st.qt, s.st.mx(0, 3));
}

void ComposeQTPMatrix(MeasurementSession& s) {
  ComposeMatrix(s);
  WriteQTPPlan(s.st.mx, s.st.qt, s.st.mx(0, 3));
}

}  // namespace kelvaro
