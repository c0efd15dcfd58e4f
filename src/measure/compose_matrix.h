// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep plan: the set-points of every point, and the live block of the
// point store written from it.
#pragma once
#include <vector>

#include "link/calibration_record.h"
#include "measure/measurement_record.h"
#include "shell/measurement_session.h"

namespace kelvaro {

// Most points the live block holds (rows 0..999).
inline constexpr int kLiveRows = 1000;

// The points of a sweep in the order they are measured.
struct SweepPlan {
  struct Point {
    int curve;  // 1, 2, ... (the stepping value's position in the list)
    double vf, vg, vs, va;
  };
  std::vector<Point> points;
  // The Schade type asked for a grid voltage above 0 somewhere; it was
  // clipped to 0.
  bool gridClipped = false;
};

// Curve after curve, the swept variable from start to stop in intVar1Nintv
// intervals (logarithmic with `logSpacing`). Points beyond the live block's
// 1000 rows are not planned. The calibration decides nothing of the plan
// yet: the encoders hold each set-point to it when the point is sent.
SweepPlan PlanSweep(const MeasurementSetup& m, const CalibrationRecord& cal, bool logSpacing);

// Builds the live block from the plan of the set-up: -curve in column 0
// (pending), the set-points in columns 3..6, 0 after the last point. A
// clipped grid voltage is reported once.
void ComposeMatrix(MeasurementSession& s);

// Heater set-point of the plan's first point (row 0, column 3), without
// touching the point store.
double FirstPointHeater(const MeasurementSession& s);

}  // namespace kelvaro
