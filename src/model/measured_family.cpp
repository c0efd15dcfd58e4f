// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/measured_family.h"

#include "measure/measurement_types.h"

namespace kelvaro {

bool SecondIsGrid(int intMeasType) { return intMeasType == kTypePosVgVa || intMeasType == kTypeVaPosVg; }

Electrodes ElectrodesOf(double vg, double vs, double va, bool secondIsGrid) {
  return secondIsGrid ? Electrodes{va, 0, vg + vs} : Electrodes{va, vs, vg};
}

MeasuredFamily FamilyFromLiveBlock(const MeasurementMatrix& mx, int intMeasType, double complianceLimitMa) {
  const double atLimit = complianceLimitMa >= 0 ? 0.99 * complianceLimitMa : 1e300;
  MeasuredFamily f;
  f.secondIsGrid = SecondIsGrid(intMeasType);
  int lastCurve = 0;
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored; ++r) {
    const int m = mx.marker(r);
    if (m <= 0) break;
    if (mx(r, 7) < 0 || mx(r, 1) >= atLimit || mx(r, 2) >= atLimit) {
      ++f.compliance;
      continue;
    }
    FamilyPoint p;
    p.curve = m;
    p.e = ElectrodesOf(mx(r, 4), mx(r, 5), mx(r, 6), f.secondIsGrid);
    p.ia = mx(r, 1);
    p.is = mx(r, 2);
    if (m != lastCurve) ++f.curves;
    lastCurve = m;
    f.points.push_back(p);
  }
  return f;
}

}  // namespace kelvaro
