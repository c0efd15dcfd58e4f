// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "graph/regression.h"

namespace kelvaro {
namespace {

// The points lie on x^2 + x + 1, so all three coefficients are 1 and the value at 3 is 9 + 3 + 1 =
// 13.
TEST(Regression, ThreePointsGiveTheParabolaThroughThem) {
  RegressionObject r;
  EXPECT_EQ(r.Degree(), 2);
  r.XYAdd(0, 1);
  r.XYAdd(1, 3);
  r.XYAdd(2, 7);
  EXPECT_EQ(r.XYCount(), 3);
  EXPECT_NEAR(r.Coeff(0), 1, 1e-12);
  EXPECT_NEAR(r.Coeff(1), 1, 1e-12);
  EXPECT_NEAR(r.Coeff(2), 1, 1e-12);
  EXPECT_NEAR(r.RegVal(3), 13, 1e-12);
  EXPECT_EQ(r.Coeff(-1), r.Coeff(1));
  // An exponent above the degree reads as 0 rather than raising an error.
  EXPECT_EQ(r.Coeff(3), 0);
}

TEST(Regression, FewerPointsThanTheDegreeNeedsLowerTheDegree) {
  RegressionObject r;
  r.XYAdd(1, 2);
  r.XYAdd(3, 6);
  // Two points can't fix the default degree of 2, so the fit is the line through them: slope (6 -
  // 2) / (3 - 1) = 2, intercept 0.
  EXPECT_NEAR(r.Coeff(0), 0, 1e-12);
  EXPECT_NEAR(r.Coeff(1), 2, 1e-12);
  EXPECT_EQ(r.Coeff(2), 0);
  EXPECT_NEAR(r.RegVal(10), 20, 1e-12);
}

TEST(Regression, NoPointsReadAsZero) {
  RegressionObject r;
  for (int e = -3; e <= 3; ++e) EXPECT_EQ(r.Coeff(e), 0);
  EXPECT_EQ(r.RegVal(5), 0);
}

TEST(Regression, LeastSquaresLineThroughScatteredPoints) {
  RegressionObject r;
  r.Degree(1);
  // y = 2x + 1 with +-1 noise that cancels in the sums.
  const double pts[][2] = {{0, 2}, {1, 2}, {2, 6}, {3, 6}};
  for (auto& p : pts) r.XYAdd(p[0], p[1]);
  // The means are x 1.5 and y 4; the slope is 8 / 5 = 1.6 and the intercept 4 - 1.6 * 1.5 = 1.6.
  EXPECT_NEAR(r.Coeff(1), 1.6, 1e-12);
  EXPECT_NEAR(r.Coeff(0), 1.6, 1e-12);
}

TEST(Regression, InvalidDegreeRaisesError6000AndChangesNothing) {
  RegressionObject r;
  r.Degree(1);
  r.XYAdd(0, 1);
  r.XYAdd(1, 3);
  // The nearest integers on either side of the allowed 0..25.
  for (int bad : {26, -1}) {
    try {
      r.Degree(bad);
      FAIL() << "no error for " << bad;
    } catch (const RegressionError& e) {
      EXPECT_EQ(e.number(), 6000);
      EXPECT_STREQ(e.source(), "RegressionObject");
      EXPECT_EQ(e.description(), std::to_string(bad) + " is an invalid property value! Use 0<= Degree <= 25");
    }
  }
  // Setting a valid degree empties the points, so a rejected one must throw before that happens.
  EXPECT_EQ(r.Degree(), 1);
  EXPECT_EQ(r.XYCount(), 2);
  EXPECT_NEAR(r.Coeff(1), 2, 1e-12);
}

TEST(Regression, SettingTheDegreeEmptiesAndAddingAPointResolves) {
  RegressionObject r;
  r.XYAdd(0, 1);
  r.XYAdd(1, 3);
  // Reading here forces a solve with two points; the next XYAdd must make that result stale.
  EXPECT_NEAR(r.Coeff(1), 2, 1e-12);
  r.XYAdd(2, 7);  // now three points: the parabola
  EXPECT_NEAR(r.Coeff(2), 1, 1e-12);
  r.Degree(0);
  EXPECT_EQ(r.XYCount(), 0);
  r.XYAdd(0, 4);
  r.XYAdd(5, 6);
  // Degree 0 gives the mean, (4 + 6) / 2; had the three earlier points survived, it would be 4.2.
  EXPECT_NEAR(r.Coeff(0), 5, 1e-12);
}

TEST(Regression, SingularSystemFallsBackToALowerDegree) {
  // Three points at one x: no line or parabola is defined, the mean is.
  RegressionObject r;
  r.XYAdd(2, 1);
  r.XYAdd(2, 2);
  r.XYAdd(2, 6);
  EXPECT_NEAR(r.Coeff(0), 3, 1e-12);
  EXPECT_EQ(r.Coeff(1), 0);
  EXPECT_EQ(r.Coeff(2), 0);
  EXPECT_NEAR(r.RegVal(100), 3, 1e-12);
}

TEST(Regression, OverflowingSumsStillGiveFiniteCoefficients) {
  RegressionObject r;
  r.Degree(25);
  // Normal equations of degree 25 sum powers up to x^50, and even 1e8^50 = 1e400 exceeds a double.
  // Only finiteness is checked, not closeness of fit.
  for (int i = 1; i <= 30; ++i) r.XYAdd(1e8 * i, i);
  for (int e = 0; e <= 25; ++e) EXPECT_TRUE(std::isfinite(r.Coeff(e))) << e;
  EXPECT_TRUE(std::isfinite(r.RegVal(1e8)));
}

TEST(Regression, HighDegreeFitOfACubicStaysClose) {
  RegressionObject r;
  r.Degree(3);
  for (int i = 0; i <= 30; ++i) {
    double x = i * 10.0;
    r.XYAdd(x, 0.001 * x * x * x - 0.2 * x + 5);
  }
  // 150 is a sampled point, where the cubic gives 3375 - 30 + 5 = 3350.
  EXPECT_NEAR(r.RegVal(150), 0.001 * 150 * 150 * 150 - 0.2 * 150 + 5, 1e-6);
}

}  // namespace
}  // namespace kelvaro
