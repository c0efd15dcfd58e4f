// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/measured_family.h"

#include "measure/measurement_types.h"

namespace kelvaro {

MeasuredFamily FamilyFromLiveBlock(const MeasurementMatrix& mx, int intMeasType) {
  MeasuredFamily f;
  f.secondIsGrid = intMeasType == kTypePosVgVa || intMeasType == kTypeVaPosVg;
  int lastCurve = 0;
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored; ++r) {
    const int m = mx.marker(r);
    if (m <= 0) break;
    if (mx(r, 7) < 0) {
      ++f.compliance;
      continue;
    }
    FamilyPoint p;
    p.curve = m;
    p.e.va = mx(r, 6);
    if (f.secondIsGrid) {
      p.e.vg = mx(r, 4) + mx(r, 5);
      p.e.vs = 0;
    } else {
      p.e.vg = mx(r, 4);
      p.e.vs = mx(r, 5);
    }
    p.ia = mx(r, 1);
    p.is = mx(r, 2);
    if (m != lastCurve) ++f.curves;
    lastCurve = m;
    f.points.push_back(p);
  }
  return f;
}

}  // namespace kelvaro
