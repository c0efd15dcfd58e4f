// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "graph/derived_traces.h"
#include "graph/y_variables.h"
#include "support/family_fixture.h"
#include "support/fakes.h"
#include "windows/graph_window_logic.h"

namespace kelvaro {
namespace {

// Checks what FitCurves writes into the derived rows of the measurement matrix. The tests fill
// measured points from row 0, with the curve number in column 0 and the compliance flag in column
// 7, run the fit with a degree and an X range, and read the result from row 2000 on. Each fitted
// curve takes 100 rows there, and a marker of -1 closes the block. The last test covers Store,
// which copies the live rows to row 1000 on, and Clear.
struct DerivedFixture : ::testing::Test {
  test::TestApp t;
  App& app = t.app;
  MeasurementMatrix& mx = app.st.mx;
};

TEST_F(DerivedFixture, FiveCurvesFillFiveHundredRowsOverTheXRange) {
  test::Family f;
  f.curves = 5;
  test::FillFamily(app, f);
  ASSERT_TRUE(FitCurves(app, 0, 3, 0, 200));
  for (int c = 1; c <= 5; ++c) {
    for (int i = 0; i < 100; ++i) {
      // The range is cut into 100 steps of 200 / 100 = 2, so a curve's last row lies at 198, one
      // step short of the range's end.
      int g = 2000 + (c - 1) * 100 + i;
      ASSERT_EQ(mx(g, 0), c) << g;
      EXPECT_NEAR(mx(g, 6), 2.0 * i, 1e-9) << g;
    }
  }
  EXPECT_EQ(mx(2500, 0), -1);
  EXPECT_NEAR(mx(2099, 6), 198, 1e-9);
  // Column 3 is the reciprocal of the slope in column 2.
  for (int g : {2050, 2150, 2499}) EXPECT_NEAR(mx(g, 3), 1 / (mx(g, 2) + 1e-8), 1e-9 * std::fabs(mx(g, 3)));
}

TEST_F(DerivedFixture, TraceFollowsTheFitAndItsSlope) {
  // Ia = 0.01 Va^2 + 0.5 Va + 2 on one curve, fitted at degree 5: the fit is
  // exact and the coefficients above 2 vanish.
  for (int r = 0; r < 3; ++r) {
    // The points at 0, 50 and 100 carry 2, 52 and 152, while the trace runs on to 198: rows 2057
    // and 2099 test the extrapolated part.
    double va = 50.0 * r;
    mx(r, 0) = 1;
    mx(r, 6) = va;
    mx(r, 1) = 0.01 * va * va + 0.5 * va + 2;
    mx(r, 7) = 1;
  }
  mx(3, 0) = 0;
  app.st.graph.intXcol = 6;
  ASSERT_TRUE(FitCurves(app, 0, 5, 0, 200));
  for (int i : {0, 10, 57, 99}) {
    int g = 2000 + i;
    double x = 2.0 * i;
    EXPECT_NEAR(mx(g, 1), 0.01 * x * x + 0.5 * x + 2, 1e-6) << x;
    EXPECT_NEAR(mx(g, 2), 0.02 * x + 0.5, 1e-7) << x;
  }
  EXPECT_EQ(mx(2100, 0), -1);
}

TEST_F(DerivedFixture, ComplianceEndsTheCurvesInput) {
  // A line y = x up to the compliance point, nonsense after it.
  const double pts[][3] = {{0, 0, 1}, {10, 10, 1}, {20, 20, 1}, {30, 99, -1}, {40, 40, 1}, {50, 500, 1}};
  int r = 0;
  for (auto& p : pts) {
    mx(r, 0) = 1;
    mx(r, 6) = p[0];
    mx(r, 1) = p[1];
    mx(r, 7) = p[2];
    ++r;
  }
  mx(r, 0) = 0;
  app.st.graph.intXcol = 6;
  FitCurves(app, 0, 1, 0, 100);
  // Row 2050 stands for X = 50. Had the rows after the compliance point counted, the 500 measured
  // there would pull the line off y = x.
  EXPECT_NEAR(mx(2050, 1), 50, 1e-9);
  EXPECT_NEAR(mx(2050, 2), 1, 1e-9);
}

TEST_F(DerivedFixture, CurveStartingWithComplianceGetsAFlatTrace) {
  mx(0, 0) = 1;
  mx(0, 6) = 0;
  mx(0, 1) = 5;
  mx(0, 7) = -1;
  mx(1, 0) = 1;
  mx(1, 6) = 10;
  mx(1, 1) = 8;
  mx(1, 7) = 1;
  mx(2, 0) = 0;
  app.st.graph.intXcol = 6;
  FitCurves(app, 0, 3, 0, 100);
  // No good point comes before the flag, so value and slope are 0 and the reciprocal is 1 / (0 +
  // 1e-8) = 1e8.
  EXPECT_EQ(mx(2010, 1), 0);
  EXPECT_EQ(mx(2010, 2), 0);
  EXPECT_DOUBLE_EQ(mx(2010, 3), 1e8);
}

TEST_F(DerivedFixture, OnlyTheFirstTenCurvesAreFitted) {
  test::Family f;
  f.curves = 21;
  // 21 curves of 40 points take 840 rows, which stay below the stored block at row 1000.
  f.points = 40;
  test::FillFamily(app, f);
  FitCurves(app, 0, 3, 0, 300);
  EXPECT_EQ(mx(2999, 0), 10);
  EXPECT_EQ(mx(3000, 0), -1);
}

TEST_F(DerivedFixture, HeaterAsXKeepsTheAbscissaInColumnThree) {
  for (int r = 0; r < 5; ++r) {
    mx(r, 0) = 1;
    mx(r, 3) = r;          // Vf
    mx(r, 1) = 2.0 * r;    // Ia
    mx(r, 7) = 1;
  }
  mx(5, 0) = 0;
  app.st.graph.intXcol = 3;
  FitCurves(app, 0, 1, 0, 10);
  // With X in column 3 the reciprocal slope moves to column 4: Ia = 2 Vf has slope 2, hence 0.5.
  EXPECT_NEAR(mx(2050, 3), 5, 1e-9);
  EXPECT_NEAR(mx(2050, 1), 10, 1e-9);
  EXPECT_NEAR(mx(2050, 4), 0.5, 1e-8);
  EXPECT_EQ(YColumn(5, 3), 4);
  EXPECT_EQ(YColumn(5, 6), 3);
}

TEST_F(DerivedFixture, InvalidDegreeLeavesAnEmptyBlock) {
  test::FillFamily(app, test::Family{});
  // A leftover marker, so that the -1 below must come from the refused fit.
  mx(2000, 0) = 1;
  EXPECT_FALSE(FitCurves(app, 0, -1, 0, 300));
  EXPECT_EQ(mx(2000, 0), -1);
}

TEST_F(DerivedFixture, StoreCopiesSixColumnsAndClearEmptiesOnlyTheLiveBlock) {
  test::FillFamily(app, test::Family{});
  mx(1000 + 5, 7) = 0.25;  // column 7 of the stored block is never written
  CmdStore_Click(app);
  // Five curves of 31 points fill rows 0 to 154; row 155 holds the end marker, which has to be
  // copied too.
  for (int r : {0, 17, 154, 155}) {
    for (int j = 0; j <= 6; ++j) EXPECT_EQ(mx(1000 + r, j), mx(r, j)) << r << "," << j;
  }
  EXPECT_EQ(mx(1005, 7), 0.25);
  mx(2000, 0) = 1;
  int redraws = 0;
  app.drawPicture = [&](App&) { ++redraws; };
  CmdClear_Click(app);
  EXPECT_EQ(mx(0, 0), -1);
  EXPECT_EQ(mx(1000, 0), 1);
  EXPECT_EQ(mx(2000, 0), 1);
  EXPECT_EQ(redraws, 1);
}

}  // namespace
}  // namespace kelvaro
