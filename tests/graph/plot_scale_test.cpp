// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/number_text.h"
#include "graph/axes.h"
#include "graph/plot_scale.h"

namespace kelvaro {
namespace {

TEST(GetXmajor, PicksTheFirstStepThatDividesTheRange) {
  struct Case {
    double min, max;
    int expected;
  };
  const Case cases[] = {
      {0, 200, 10},   // step 20
      {0, 900, 10},   // no step up to 50 fits; the last step gives 10, not 9
      {-2.5, 0, 2},   // rounds to -2 .. 0
      {0, 300, 6},    {0, 350, 7}, {0, 400, 8}, {-20, 0, 4}, {-5, 0, 5},
      {0, 12, 10},    // nothing divides 12 into at most 10 intervals
      {0, 0.4, 10},   // d = 0
      {0, 700, 10},   // 100 would give 7, the last step still gives 10
      {0, 10, 10},    {0, 1000, 10}, {1, 301, 6},
  };
  for (const Case& c : cases) {
    int major = 4;
    GetXmajor(c.min, c.max, major);
    EXPECT_EQ(major, c.expected) << c.min << " .. " << c.max;
  }
}

TEST(AutoScale, RoundsTheLargestValueUpToANiceMaximum) {
  struct Case {
    double largest, max;
    int ticks;
  };
  const Case cases[] = {
      {37.2, 40, 8},      {0.123, 0.125, 5}, {0, 0.01, 10},   {1, 1, 10},       {1.001, 1, 10},
      {1.2, 1.25, 5},     {1.6, 1.75, 7},    {2, 2, 4},       {2.2, 2.5, 5},    {5.5, 6, 6},
      {7.9, 8, 8},        {9, 10, 10},       {150, 150, 6},   {3e7, 1000000, 10}, {-4, 0.01, 10},
  };
  for (const Case& c : cases) {
    MeasurementMatrix mx;
    mx(0, 0) = 1;
    mx(0, 1) = c.largest / 2;
    mx(1, 0) = 1;
    mx(1, 1) = c.largest;
    mx(2, 0) = 0;
    mx(2, 1) = 1e9;  // beyond the end mark: not looked at
    double max = -1;
    int ticks = -1;
    AutoScale(mx, 0, 1, max, ticks);
    EXPECT_DOUBLE_EQ(max, c.max) << c.largest;
    EXPECT_EQ(ticks, c.ticks) << c.largest;
  }
}

TEST(AutoScale, EmptyBlockAndCurveNumbersColumn) {
  MeasurementMatrix mx;
  mx(0, 0) = -1;
  double max = 0;
  int ticks = 0;
  AutoScale(mx, 0, 1, max, ticks);
  EXPECT_DOUBLE_EQ(max, 0.01);
  EXPECT_EQ(ticks, 10);
  // "  none" scans column 0: three curves give 3 with 6 ticks.
  for (int r = 0; r < 6; ++r) mx(r, 0) = 1 + r / 2;
  mx(6, 0) = 0;
  AutoScale(mx, 0, 0, max, ticks);
  EXPECT_DOUBLE_EQ(max, 3);
  EXPECT_EQ(ticks, 6);
}

TEST(AutoScale, AFullLiveBlockDoesNotRunIntoTheStoredOne) {
  MeasurementMatrix mx;
  for (int r = 0; r < 1000; ++r) {
    mx(r, 0) = 1;
    mx(r, 1) = 3;
  }
  for (int r = 1000; r < 2000; ++r) {
    mx(r, 0) = 1;
    mx(r, 1) = 90;
  }
  double max = 0;
  int ticks = 0;
  AutoScale(mx, 0, 1, max, ticks);
  EXPECT_DOUBLE_EQ(max, 3);
}

TEST(AutoScaleSlope, PassesOverCutOffAndStrayPointsOfTheFit) {
  // Two fitted curves of 100 points in the derived block: 30 points in
  // cut-off (Ia 0, a flat fit, hence 1e8 kohm), then 70 with Ia rising to
  // 10 mA and dV/dIa falling from 95 to 30 kohm; one stray end of the
  // polynomial at 5000 kohm.
  MeasurementMatrix mx;
  const int d = MeasurementMatrix::kDerived;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 100; ++i) {
      const int r = d + c * 100 + i;
      mx(r, 0) = c + 1;
      const bool cut = i < 30;
      mx(r, 1) = cut ? 0.0001 : (i - 29) / 7.0;
      mx(r, 2) = cut ? 0 : 1.0 / (95 - (i - 30));
      mx(r, 3) = cut ? 1e8 : 95 - (i - 30) * 65.0 / 69;
    }
  mx(d + 199, 3) = 5000;
  mx(d + 200, 0) = -1;
  struct Case {
    const char* what;
    int col;
    double max;
    int ticks;
  } cases[] = {
      {"dV/dIa: the useful 30..95 kohm", 3, 100, 10},
      {"dIa/dV", 2, 0.04, 8},
  };
  for (const Case& c : cases) {
    double max = 0;
    int ticks = 0;
    AutoScaleSlope(mx, d, c.col, max, ticks);
    EXPECT_DOUBLE_EQ(max, c.max) << c.what;
    EXPECT_EQ(ticks, c.ticks) << c.what;
  }
  // The plain rule would take the cut-off's 1e8 and clamp it.
  double plain = 0;
  int ticks = 0;
  AutoScale(mx, d, 3, plain, ticks);
  EXPECT_DOUBLE_EQ(plain, 1000000);
  // An empty block, or one with no current anywhere, gives the smallest axis.
  for (int r = d; r < d + 200; ++r) mx(r, 1) = 0;
  AutoScaleSlope(mx, d, 3, plain, ticks);
  EXPECT_DOUBLE_EQ(plain, 0.01);
  mx(d, 0) = -1;
  AutoScaleSlope(mx, d, 3, plain, ticks);
  EXPECT_DOUBLE_EQ(plain, 0.01);
}

TEST(IntScale, MapsTheRangeAndPinsBeyondTheMargins) {
  struct Case {
    double v;
    int expected;
    bool inside;
  };
  // Axis 0 .. 200: the margin is 2.
  const Case cases[] = {
      {0, 0, true},         {200, 1000, true},   {100, 500, true},   {202, 1000, true},  {-2, 0, true},
      {201, 1005, true},    {-1, -5, true},      {202.5, 1000, false}, {-3, 0, false},   {1e300, 1000, false},
      {0.1, 0, true},       {0.3, 2, true},      {0.5, 2, true},     {0.7, 4, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intScale(c.v, 0, 200), c.expected) << c.v;
    EXPECT_EQ(blnCheckPoint(c.v, 0, 200), c.inside) << c.v;
  }
  // Halves go to the even neighbour: 0.5 of a unit on 0 .. 1000.
  EXPECT_EQ(intScale(2.5, 0, 1000), 2);
  EXPECT_EQ(intScale(3.5, 0, 1000), 4);
}

TEST(IntScale, DegenerateRangeDoesNotDivide) {
  EXPECT_EQ(intScale(5, 5, 5), 0);
  EXPECT_EQ(intScale(6, 5, 5), 1000);
  EXPECT_EQ(intScale(4, 5, 5), 0);
  EXPECT_TRUE(blnCheckPoint(5, 5, 5));
  EXPECT_FALSE(blnCheckPoint(5.1, 5, 5));
}

// Tick labels after a pan or zoom: the noise of the sum is not printed, a
// value that really has 15 digits still is.
TEST(TickValue, LabelsLeaveOutTheRoundingNoiseOfTheSum) {
  struct Case {
    double lo, hi;
    int n, i;
    const char* label;
  };
  for (Case c : {Case{-4.6, -0.6, 10, 10, "-.6 "}, {-4.6, -0.6, 10, 3, "-3.4 "}, {0.1, 0.7, 6, 2, " .3 "},
                 {0, 300, 6, 3, " 150 "}, {0, 1, 3, 1, " .333333333333333 "}, {-1e-9, 2e-9, 3, 2, " .000000001 "},
                 {0, 0, 4, 2, " 0 "}}) {
    const double naive = c.lo + c.i * (c.hi - c.lo) / c.n;
    const double v = TickValue(c.lo, c.hi, c.n, c.i);
    EXPECT_EQ(PrintText(v), c.label) << c.lo << ".." << c.hi << " tick " << c.i << " of " << c.n;
    EXPECT_NEAR(v, naive, 1e-12 * std::max(1.0, std::fabs(naive)));
  }
}

}  // namespace
}  // namespace kelvaro
