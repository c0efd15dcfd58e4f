// SPDX-License-Identifier: GPL-3.0-or-later
// Fits of the tube laws to families of the simulated instrument.
#include <gtest/gtest.h>

#include <functional>

#include "measure/measurement_types.h"
#include "model/model_fit.h"
#include "model/sim_family.h"

namespace kelvaro {
namespace {

using test::GridSteps;

void ExpectWithin(const std::vector<double>& got, const std::vector<double>& want, double rel) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i], want[i], rel * std::abs(want[i]));
  }
}

TEST(ModelFit, RecoversTheSimulatedTriode) {
  MeasurementMatrix mx;
  test::FillSimTriode(mx, GridSteps(0, -4, -0.5));
  const auto fam = FamilyFromLiveBlock(mx, 2);
  ModelFit fit;
  std::vector<std::string> msg;
  ASSERT_TRUE(FitTubeModel(fam, TubeLaw::KorenTriode, fit, msg)) << (msg.empty() ? "" : msg[0]);
  const auto& s = sim::kSmallTriode;
  ExpectWithin(fit.params, {s.mu, s.ex, s.kg1, s.kp, s.kvb}, 0.01);
  EXPECT_EQ(fit.points, 9 * 31);
  EXPECT_EQ(fit.curves, 9);
  EXPECT_LT(fit.rmsPercent, 0.01);
}

TEST(ModelFit, RecoversTheSimulatedPentode) {
  MeasurementMatrix mx;
  test::FillSimPentode(mx, GridSteps(0, -20, -2.5), 250);
  const auto fam = FamilyFromLiveBlock(mx, 2);
  ModelFit fit;
  std::vector<std::string> msg;
  ASSERT_TRUE(FitTubeModel(fam, TubeLaw::KorenPentode, fit, msg)) << (msg.empty() ? "" : msg[0]);
  const auto& s = sim::kPowerPentode;
  ExpectWithin(fit.params, {s.mu, s.ex, s.kg1, s.kg2, s.kp, s.kvb}, 0.01);
  EXPECT_LT(fit.rmsPercent, 0.01);
}

// Measured through the simulated instrument: converter steps, automatic
// ranging and averaging, the drop across the sense resistor.
TEST(ModelFit, MeasuredFamiliesFitWithinOnePercent) {
  struct Case {
    const char* name;
    const char* tube;
    TubeLaw law;
    int type;
    double start, stop, vs;
    const char* steps;
  };
  const Case cases[] = {
      {"anode curves", "twin-triode", TubeLaw::KorenTriode, kTypeVaVg, 2, 300, 0,
       "0 -0.5 -1 -1.5 -2 -2.5 -3 -3.5 -4"},
      {"grid curves", "twin-triode", TubeLaw::KorenTriode, kTypeVgVa, -6, 0, 100,
       "100 125 150 175 200 225 250 275 300"},
      {"Dempwolf", "twin-triode", TubeLaw::DempwolfTriode, kTypeVaVg, 2, 300, 0,
       "0 -0.5 -1 -1.5 -2 -2.5 -3 -3.5 -4"},
      {"pentode", "pentode", TubeLaw::KorenPentode, kTypeVaVg, 2, 400, 250,
       "0 -2.5 -5 -7.5 -10 -12.5 -15 -17.5 -20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SimSweep s(c.tube, c.stop, 40, c.steps, c.vs, c.type, c.start);
    const auto fam = s.family();
    ASSERT_EQ(fam.curves, 9);
    ModelFit fit;
    std::vector<std::string> msg;
    ASSERT_TRUE(FitTubeModel(fam, c.law, fit, msg)) << (msg.empty() ? "" : msg[0]);
    EXPECT_LE(fit.rmsPercent, 1.0);
    EXPECT_EQ(fit.points, 9 * 41);
  }
}

// A "+Vg" family carries the grid current: the Dempwolf law fits its grid
// part to it (the Koren law has none and leaves it alone).
TEST(ModelFit, DempwolfFitsTheGridCurrentOfAPositiveGridFamily) {
  MeasurementMatrix mx;
  test::FillSimTriode(mx, GridSteps(2, -2, -0.5));
  double largest = 0;
  for (int r = 0; mx.marker(r) > 0; ++r) {
    mx(r, 2) = sim::GridCurrent(mx(r, 4));
    largest = std::max(largest, mx(r, 2));
  }
  ModelFit fit;
  std::vector<std::string> msg;
  ASSERT_TRUE(FitTubeModel(FamilyFromLiveBlock(mx, kTypeVaPosVg), TubeLaw::DempwolfTriode, fit, msg));
  EXPECT_TRUE(fit.secondFitted);
  EXPECT_LT(fit.rmsSecondMa, 0.01 * largest);
  EXPECT_NEAR(fit.params[dempwolf::xi], 1.5, 0.05);
  ASSERT_TRUE(FitTubeModel(FamilyFromLiveBlock(mx, kTypeVaPosVg), TubeLaw::KorenTriode, fit, msg));
  EXPECT_FALSE(fit.secondFitted);
}

// Families that cannot carry a fit: a message each, and no model.
TEST(ModelFit, RefusesFamiliesThatCannotCarryAFit) {
  struct Case {
    const char* name;
    TubeLaw law;
    std::function<void(MeasurementMatrix&)> fill;
    int type;
    const char* message;
  };
  const Case cases[] = {
      {"empty block", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { mx(0, 0) = -1; }, 2,
       "The live block holds no measured points: measure a family of curves first"},
      {"one curve", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, {-1}); }, 2,
       "The Koren triode model needs at least 2 curves; the family has 1"},
      {"no current", TubeLaw::DempwolfTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, {-50, -60}); }, 2,
       "The family has no anode current: there is nothing to fit"},
      {"too few points", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, {-1, -2}, 300, 7); },
       2, "The Koren triode model needs at least 15 measured points; the family has 14"},
      {"pentode without screen current", TubeLaw::KorenPentode,
       [](MeasurementMatrix& mx) {
         test::FillSimPentode(mx, {0, -5, -10}, 250);
         for (int r = 0; r < 123; ++r) mx(r, 2) = 0;
       },
       2, "The Koren pentode model needs the screen current: the family has none"},
      {"pentode on a +Vg family", TubeLaw::KorenPentode,
       [](MeasurementMatrix& mx) { test::FillSimPentode(mx, {0, -5, -10}, 250); }, 7,
       "The Koren pentode model needs a family measured with the screen on its own supply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementMatrix mx;
    c.fill(mx);
    ModelFit fit;
    std::vector<std::string> msg;
    EXPECT_FALSE(FitTubeModel(FamilyFromLiveBlock(mx, c.type), c.law, fit, msg));
    EXPECT_EQ(msg, std::vector<std::string>{c.message});
    EXPECT_TRUE(fit.params.empty());
  }
}

// Compliance-marked points are left out and not counted; positive grid
// voltages stay in.
TEST(ModelFit, LeavesOutComplianceKeepsPositiveGrid) {
  MeasurementMatrix mx;
  test::FillSimTriode(mx, GridSteps(1, -3, -1));
  for (int r = 25; r < 31; ++r) {
    mx(r, 1) = 999;  // a clipped current that would spoil the fit
    mx(r, 7) = -1;
  }
  const auto fam = FamilyFromLiveBlock(mx, 2);
  EXPECT_EQ(fam.compliance, 6);
  ModelFit fit;
  std::vector<std::string> msg;
  ASSERT_TRUE(FitTubeModel(fam, TubeLaw::KorenTriode, fit, msg));
  EXPECT_EQ(fit.points, 5 * 31 - 6);
  EXPECT_LT(fit.rmsPercent, 0.01);
  EXPECT_NEAR(fit.params[koren_triode::mu], sim::kSmallTriode.mu, 1);
}

}  // namespace
}  // namespace kelvaro
