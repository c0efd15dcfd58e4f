// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/compose_matrix.h"

#include <algorithm>
#include <cmath>

#include "measure/measurement_types.h"

namespace kelvaro {
namespace {

struct SetPoint {
  double vf, vg, vs, va;
};

// Swept value of point k of a curve.
double SweptValue(const MeasurementSetup& m, bool logSpacing, int k) {
  // A plan with no intervals holds the start point alone rather than
  // dividing by zero.
  if (m.intVar1Nintv <= 0) return m.dblVar1Start;
  double span = m.dblVar1Stop - m.dblVar1Start;
  if (logSpacing) return m.dblVar1Start + std::exp(k * std::log(span + 1) / m.intVar1Nintv) - 1;
  return m.dblVar1Start + k * span / m.intVar1Nintv;
}

// Set-points of one point: X swept, S stepping, B the ultra-linear B+ of type 10.
SetPoint PointOf(const MeasurementSetup& m, double x, double s, double b, bool& clipped) {
  const double c1 = m.dblConst1, c2 = m.dblConst2;
  switch (m.intMeasType) {
    case kTypeVgVa: return {c2, x, c1, s};
    case kTypeVgVaEqVs: return {c1, x, s, s};
    case kTypeVaVg: return {c2, s, c1, x};
    case kTypeVaVs: return {c2, c1, s, x};
    case kTypeVaEqVsVg: return {c1, s, x, x};
    case kTypeVsVg: return {c2, s, x, c1};
    case kTypePosVgVa: return {c2, c1, x, s};
    case kTypeVaPosVg: return {c2, c1, s, x};
    case kTypeVhVg: return {x, s, c2, c1};
    case kTypeVhVa: return {x, c1, c2, s};
    case kTypeUltraLinearVg: return {c2, x, s + (1 - c1) * (b - s), s};
    case kTypeUltraLinearVa: return {c2, s, x + (1 - c1) * (m.dblVar1Stop - x), x};
    case kTypeSchade: {
      // Grid plus the fraction f of the anode-to-grid difference.
      double g = s + c2 * (x - s);
      if (g > 0) {
        g = 0;
        clipped = true;
      }
      return {m.dblHeaterSave, g, c1, x};
    }
    default: return {c2, x, c1, s};
  }
}

}  // namespace

SweepPlan PlanSweep(const MeasurementSetup& m, const CalibrationRecord&, bool logSpacing) {
  SweepPlan plan;
  const int curves = std::clamp(m.intVar2Count, 0, static_cast<int>(m.dblVar2.size()));
  // B+ of the ultra-linear grid sweep: the highest stepping value, at least 0.
  double b = 0;
  for (int i = 0; i < curves; ++i) b = std::max(b, m.dblVar2[i]);
  const int points = m.intVar1Nintv < 0 ? 0 : m.intVar1Nintv + 1;
  for (int i = 0; i < curves; ++i) {
    const double s = m.dblVar2[i];
    for (int k = 0; k < points; ++k) {
      if (static_cast<int>(plan.points.size()) >= kLiveRows) return plan;  // the live block is full
      const SetPoint p = PointOf(m, SweptValue(m, logSpacing, k), s, b, plan.gridClipped);
      plan.points.push_back({i + 1, p.vf, p.vg, p.vs, p.va});
    }
  }
  return plan;
}

void ComposeMatrix(MeasurementSession& s) {
  auto& mx = s.st.mx;
  const SweepPlan plan = PlanSweep(s.st.meas, s.st.cal, s.st.run.logSpacing);
  for (int r = 0; r < kLiveRows; ++r) mx(r, 0) = 0;
  int j = 0;
  for (const SweepPlan::Point& p : plan.points) {
    mx(j, 0) = -p.curve;
    mx(j, 3) = p.vf;
    mx(j, 4) = p.vg;
    mx(j, 5) = p.vs;
    mx(j, 6) = p.va;
    ++j;
  }
  if (plan.gridClipped) s.warn("The maximum grid voltage was clipped to 0V, reduce feedback.");
}

double FirstPointHeater(const MeasurementSession& s) {
  const auto& m = s.st.meas;
  bool clipped = false;
  double v2 = m.intVar2Count > 0 ? m.dblVar2[0] : 0;
  return PointOf(m, SweptValue(m, s.st.run.logSpacing, 0), v2, 0, clipped).vf;
}

}  // namespace kelvaro
