// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep plan in the live block.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "measure/compose_matrix.h"
#include "measure/measurement_types.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using test::TestApp;

struct Plan : TestApp {
  Plan(int type, double start, double stop, int nintv, std::initializer_list<double> steps, double c1 = 0,
       double c2 = 0) {
    auto& m = app.st.meas;
    m.intMeasType = type;
    m.dblVar1Start = start;
    m.dblVar1Stop = stop;
    m.intVar1Nintv = nintv;
    m.intVar2Count = 0;
    for (double v : steps) m.dblVar2[m.intVar2Count++] = v;
    m.dblConst1 = c1;
    m.dblConst2 = c2;
  }
  double at(int row, int col) const { return app.st.mx(row, col); }
};

MeasurementSetup SetupOf(int type, double start, double stop, int nintv, std::initializer_list<double> steps,
                         double c1 = 0, double c2 = 0) {
  MeasurementSetup m;
  m.intMeasType = type;
  m.dblVar1Start = start;
  m.dblVar1Stop = stop;
  m.intVar1Nintv = nintv;
  m.intVar2Count = 0;
  for (double v : steps) m.dblVar2[m.intVar2Count++] = v;
  m.dblConst1 = c1;
  m.dblConst2 = c2;
  return m;
}

// The plan of small set-ups, point by point: curve number and the four
// set-points in measuring order.
TEST(PlanSweep, PointsInOrderForSmallSetups) {
  using P = SweepPlan::Point;
  struct Case {
    const char* what;
    MeasurementSetup setup;
    bool logSpacing;
    std::vector<P> points;
    bool clipped;
  };
  MeasurementSetup none = SetupOf(kTypeVaVg, 0, 100, 2, {});
  MeasurementSetup schade = SetupOf(kTypeSchade, 0, 200, 2, {-20}, 250, 0.1);
  schade.dblHeaterSave = 5;
  const Case cases[] = {
      {"anode sweep, two curves", SetupOf(kTypeVaVg, 0, 100, 2, {-1, -2}, 250, 6.3), false,
       {{1, 6.3, -1, 250, 0}, {1, 6.3, -1, 250, 50}, {1, 6.3, -1, 250, 100},
        {2, 6.3, -2, 250, 0}, {2, 6.3, -2, 250, 50}, {2, 6.3, -2, 250, 100}},
       false},
      {"log spacing", SetupOf(kTypeVaVg, 0, 99, 2, {-1}, 250, 6.3), true,
       {{1, 6.3, -1, 250, 0}, {1, 6.3, -1, 250, 9}, {1, 6.3, -1, 250, 99}}, false},
      {"grid sweep, anode stepped", SetupOf(kTypeVgVa, -4, 0, 1, {100, 200}, 150, 6.3), false,
       {{1, 6.3, -4, 150, 100}, {1, 6.3, 0, 150, 100}, {2, 6.3, -4, 150, 200}, {2, 6.3, 0, 150, 200}}, false},
      // -20 + 0.1 x (Va + 20): -18, -8, then +2 clipped to 0.
      {"Schade, grid clipped", schade, false, {{1, 5, -18, 250, 0}, {1, 5, -8, 250, 100}, {1, 5, 0, 250, 200}},
       true},
      {"no stepping values", none, false, {}, false},
      {"no intervals", SetupOf(kTypeVaVg, 50, 100, 0, {-1}, 250, 6.3), false, {{1, 6.3, -1, 250, 50}}, false},
      {"negative intervals", SetupOf(kTypeVaVg, 0, 100, -3, {-1}, 250, 6.3), false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SweepPlan plan = PlanSweep(c.setup, CalibrationRecord{}, c.logSpacing);
    ASSERT_EQ(plan.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      SCOPED_TRACE(i);
      const P& got = plan.points[i];
      const P& want = c.points[i];
      EXPECT_EQ(got.curve, want.curve);
      EXPECT_NEAR(got.vf, want.vf, 1e-12);
      EXPECT_NEAR(got.vg, want.vg, 1e-12);
      EXPECT_NEAR(got.vs, want.vs, 1e-12);
      EXPECT_NEAR(got.va, want.va, 1e-12);
    }
    EXPECT_EQ(plan.gridClipped, c.clipped);
  }
}

// The plan stops at the live block's 1000 rows; a clipped grid beyond them
// is never planned, so never reported.
TEST(PlanSweep, StopsAtTheLiveBlock) {
  const SweepPlan plan = PlanSweep(SetupOf(kTypeVaVg, 0, 100, 100, {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11}),
                                   CalibrationRecord{}, false);
  ASSERT_EQ(plan.points.size(), static_cast<std::size_t>(kLiveRows));
  EXPECT_EQ(plan.points.back().curve, 10);
  EXPECT_DOUBLE_EQ(plan.points.back().va, 90);

  // Nine curves of 101 points and most of the tenth fill the block; only the
  // eleventh would clip.
  const auto steps = {-20.0, -20.0, -20.0, -20.0, -20.0, -20.0, -20.0, -20.0, -20.0, -20.0, 10.0};
  const SweepPlan late = PlanSweep(SetupOf(kTypeSchade, 0, 100, 100, steps, 250, 0.01), CalibrationRecord{}, false);
  EXPECT_EQ(late.points.size(), static_cast<std::size_t>(kLiveRows));
  EXPECT_FALSE(late.gridClipped);
}

TEST(ComposeMatrix, CurveAfterCurveWithEndRow) {
  Plan p(kTypeVaVg, 0, 200, 4, {-1, -2}, 250, 6.3);
  // Leftovers of an earlier, longer plan must not extend this one.
  for (int r = 0; r < 20; ++r) p.app.st.mx(r, 0) = 3;
  ComposeMatrix(p.app);
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(p.at(r, 0), r < 5 ? -1 : -2);
    EXPECT_DOUBLE_EQ(p.at(r, 6), 50.0 * (r % 5));
    EXPECT_EQ(p.at(r, 4), r < 5 ? -1 : -2);
    EXPECT_EQ(p.at(r, 5), 250);
    EXPECT_EQ(p.at(r, 3), 6.3);
  }
  EXPECT_EQ(p.at(10, 0), 0);
  EXPECT_EQ(p.at(11, 0), 0);
  EXPECT_TRUE(p.msg.shown.empty());
}

// Row 0 of every type with X = 10 (the start), S = 33, C1 = 0.5, C2 = 0.25:
// which set-point goes to which column.
TEST(ComposeMatrix, SetPointsOfEveryType) {
  struct Case {
    int type;
    double vf, vg, vs, va;
  };
  const double x = 10, s = 33, c1 = 0.5, c2 = 0.25, save = 6.3;
  const Case cases[] = {
      {kTypeVgVa, c2, x, c1, s},
      {kTypeVgVaEqVs, c1, x, s, s},
      {kTypeVaVg, c2, s, c1, x},
      {kTypeVaVs, c2, c1, s, x},
      {kTypeVaEqVsVg, c1, s, x, x},
      {kTypeVsVg, c2, s, x, c1},
      {kTypePosVgVa, c2, c1, x, s},
      {kTypeVaPosVg, c2, c1, s, x},
      {kTypeVhVg, x, s, c2, c1},
      {kTypeVhVa, x, c1, c2, s},
      {kTypeUltraLinearVg, c2, x, s + (1 - c1) * (s - s), s},
      {kTypeUltraLinearVa, c2, s, x + (1 - c1) * (20 - x), x},
      {kTypeSchade, save, 0, c1, x},  // 33 + 0.25 x (10 - 33) > 0: clipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Plan p(c.type, x, 20, 2, {s}, c1, c2);
    ComposeMatrix(p.app);
    EXPECT_DOUBLE_EQ(p.at(0, 3), c.vf);
    EXPECT_DOUBLE_EQ(p.at(0, 4), c.vg);
    EXPECT_DOUBLE_EQ(p.at(0, 5), c.vs);
    EXPECT_DOUBLE_EQ(p.at(0, 6), c.va);
    EXPECT_DOUBLE_EQ(FirstPointHeater(p.app), c.vf);
  }
}

TEST(ComposeMatrix, LogarithmicSpacingCrowdsTowardsTheStart) {
  Plan p(kTypeVaVg, 0, 99, 2, {-1});
  p.app.st.run.logSpacing = true;
  ComposeMatrix(p.app);
  EXPECT_DOUBLE_EQ(p.at(0, 6), 0);
  EXPECT_NEAR(p.at(1, 6), 9, 1e-12);
  EXPECT_NEAR(p.at(2, 6), 99, 1e-12);
  EXPECT_EQ(p.at(3, 0), 0);
}

TEST(ComposeMatrix, UltraLinearScreenFollowsBPlus) {
  Plan p(kTypeUltraLinearVg, -10, 0, 1, {100, 200, 300}, 0.5, 6.3);
  ComposeMatrix(p.app);
  EXPECT_DOUBLE_EQ(p.at(0, 5), 200);  // 100 + 0.5 x (300 - 100)
  EXPECT_DOUBLE_EQ(p.at(2, 5), 250);
  EXPECT_DOUBLE_EQ(p.at(4, 5), 300);

  Plan neg(kTypeUltraLinearVg, -10, 0, 1, {-20, -40}, 0.5, 6.3);
  ComposeMatrix(neg.app);
  EXPECT_DOUBLE_EQ(neg.at(0, 5), -10);  // B+ is 0: -20 + 0.5 x (0 + 20)
  EXPECT_DOUBLE_EQ(neg.at(2, 5), -20);

  Plan anode(kTypeUltraLinearVa, 0, 300, 3, {-2}, 0.25, 6.3);
  ComposeMatrix(anode.app);
  EXPECT_DOUBLE_EQ(anode.at(0, 5), 225);  // B+ is the stop of the sweep
  EXPECT_DOUBLE_EQ(anode.at(1, 5), 100 + 0.75 * 200);
  EXPECT_DOUBLE_EQ(anode.at(3, 5), 300);
}

TEST(ComposeMatrix, SchadeGridClippedAndReportedOnce) {
  Plan p(kTypeSchade, 0, 300, 3, {-20, -30}, 250, 0.1);
  p.app.st.meas.dblHeaterSave = 5;
  ComposeMatrix(p.app);
  EXPECT_DOUBLE_EQ(p.at(0, 4), -18);  // -20 + 0.1 x (0 + 20)
  EXPECT_DOUBLE_EQ(p.at(1, 4), -8);   // -20 + 0.1 x 120
  EXPECT_DOUBLE_EQ(p.at(2, 4), 0);    // 2 clipped
  EXPECT_DOUBLE_EQ(p.at(3, 4), 0);    // 12 clipped
  EXPECT_DOUBLE_EQ(p.at(4, 4), -27);
  EXPECT_DOUBLE_EQ(p.at(7, 4), 0);    // 3 clipped
  EXPECT_EQ(p.at(0, 3), 5);
  EXPECT_EQ(p.msg.texts(), std::vector<std::string>{"The maximum grid voltage was clipped to 0V, reduce feedback."});

  Plan none(kTypeSchade, 0, 100, 2, {-20}, 250, 0.1);
  ComposeMatrix(none.app);
  EXPECT_TRUE(none.msg.shown.empty());
}

TEST(ComposeMatrix, PointsBeyondTheLiveBlockAreDropped) {
  Plan p(kTypeVaVg, 0, 100, 100, {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11});
  p.app.st.mx(1000, 0) = 7;  // the stored block is not touched
  ComposeMatrix(p.app);
  // Nine whole curves of 101 points, then the tenth is cut after 91 points
  // and the eleventh is missing; no end row inside the live block.
  EXPECT_EQ(p.at(908, 0), -9);
  EXPECT_EQ(p.at(909, 0), -10);
  EXPECT_EQ(p.at(999, 0), -10);
  EXPECT_DOUBLE_EQ(p.at(999, 6), 90);
  EXPECT_EQ(p.at(1000, 0), 7);
}

TEST(ComposeMatrix, NoIntervalsGivesTheStartPointRatherThanNaN) {
  Plan p(kTypeVaVg, 50, 100, 0, {-1, -2});
  ComposeMatrix(p.app);
  EXPECT_EQ(p.at(0, 6), 50);
  EXPECT_EQ(p.at(1, 6), 50);
  EXPECT_EQ(p.at(1, 0), -2);
  EXPECT_EQ(p.at(2, 0), 0);
}

}  // namespace
}  // namespace kelvaro
