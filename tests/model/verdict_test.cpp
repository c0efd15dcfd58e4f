// SPDX-License-Identifier: GPL-3.0-or-later
// Validation, verdicts and the automatic choice of law on families of known
// laws, noise-free and noisy.
#include <gtest/gtest.h>

#include <functional>

#include "model/measured_family.h"
#include "model/model_fit.h"
#include "model/sim_family.h"

namespace kelvaro {
namespace {

using test::GridSteps;

using Fill = std::function<void(MeasurementMatrix&)>;

void Triode(MeasurementMatrix& mx) { test::FillSimTriode(mx, GridSteps(0, -4, -0.5)); }
void Pentode(MeasurementMatrix& mx) { test::FillSimPentode(mx, GridSteps(0, -20, -2.5), 250); }

// A family of the Dempwolf law itself (no grid current).
void Dempwolf(MeasurementMatrix& mx) {
  const double p[] = {2.2e-3, 100, 1.4, 3, 0, 1.5, 10};
  test::FillAnodeFamily(mx, GridSteps(0, -4, -0.5), 0, 300, 31, [&p](double va, double vg) {
    return LawAnodeCurrent(TubeLaw::DempwolfTriode, p, {va, 0, vg});
  });
}

Fill Noisy(void (*fill)(MeasurementMatrix&), double fraction) {
  return [=](MeasurementMatrix& mx) {
    fill(mx);
    test::AddNoise(mx, fraction);
  };
}

bool Contains(const std::vector<std::string>& v, const std::string& part) {
  for (const auto& s : v)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

TEST(ModelVerdict, OnFamiliesOfKnownLaws) {
  struct Case {
    const char* name;
    TubeLaw law;
    Fill fill;
    FitVerdict verdict;
    const char* reason;  // part of one reason, for a verdict other than "good"
    int atBound;         // some parameter sits at its bound: 1, none: 0, not looked at: -1
  };
  const Case cases[] = {
      {"Koren triode", TubeLaw::KorenTriode, Triode, FitVerdict::Good, nullptr, 0},
      {"Koren triode, 0.3 % noise", TubeLaw::KorenTriode, Noisy(Triode, 0.003), FitVerdict::Good, nullptr, 0},
      {"Koren pentode", TubeLaw::KorenPentode, Pentode, FitVerdict::Good, nullptr, 0},
      {"Koren pentode, 0.3 % noise", TubeLaw::KorenPentode, Noisy(Pentode, 0.003), FitVerdict::Good, nullptr, 0},
      {"Dempwolf triode", TubeLaw::DempwolfTriode, Dempwolf, FitVerdict::Good, nullptr, 0},
      {"2 curves", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, {0, -4}); },
       FitVerdict::Refused, "the family has 2 curves; at least 3 are needed", 0},
      {"4 curves of 5 points", TubeLaw::KorenTriode,
       [](MeasurementMatrix& mx) { test::FillSimTriode(mx, {0, -1, -2, -3}, 300, 5); }, FitVerdict::Refused,
       "too few points: 20 on 4 curves", 0},
      {"noise only", TubeLaw::KorenTriode,
       [](MeasurementMatrix& mx) {
         test::FillAnodeFamily(mx, GridSteps(0, -4, -0.5), 0, 300, 31, [](double, double) { return 0.05; });
         test::AddNoise(mx, 0.3);
       },
       FitVerdict::Refused, "the currents are at noise level", -1},
      {"triode law on a pentode", TubeLaw::KorenTriode, Pentode, FitVerdict::Poor, "the validation error is", 1},
      {"triode law on a noisy pentode", TubeLaw::KorenTriode, Noisy(Pentode, 0.003), FitVerdict::Poor,
       "the validation error is", 1},
      {"Dempwolf law on a Koren triode", TubeLaw::DempwolfTriode, Triode, FitVerdict::Poor,
       "the residuals run in long same-sign stretches", 0},
      {"Dempwolf law on a noisy Koren triode", TubeLaw::DempwolfTriode, Noisy(Triode, 0.003), FitVerdict::Poor,
       "the residuals run in long same-sign stretches", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementMatrix mx;
    c.fill(mx);
    ModelFit fit;
    std::vector<std::string> msg;
    ASSERT_TRUE(FitTubeModel(FamilyFromLiveBlock(mx, 2), c.law, fit, msg)) << (msg.empty() ? "" : msg[0]);
    EXPECT_EQ(VerdictText(fit.verdict), std::string(VerdictText(c.verdict)));
    if (c.reason) {
      EXPECT_TRUE(Contains(fit.reasons, c.reason)) << (fit.reasons.empty() ? "no reasons" : fit.reasons[0]);
    } else {
      EXPECT_TRUE(fit.reasons.empty()) << fit.reasons[0];
    }
    if (c.atBound >= 0) {
      EXPECT_EQ(!fit.atBounds.empty(), c.atBound == 1);
    }
    if (c.atBound == 1) {
      EXPECT_TRUE(Contains(fit.reasons, "sits at its bound"));
    }
  }
}

// Each curve predicted by the law fitted to the others: on a law's own
// family as good as the fit; two curves cannot be validated.
TEST(ModelVerdict, ValidationErrorPerChannel) {
  struct Case {
    const char* name;
    TubeLaw law;
    Fill fill;
    bool validated;
    double anodeBelow, screenBelow;  // %, screen 0: none
  };
  const Case cases[] = {
      {"Koren triode", TubeLaw::KorenTriode, Triode, true, 1e-6, 0},
      {"Koren pentode, 0.3 % noise", TubeLaw::KorenPentode, Noisy(Pentode, 0.003), true, 0.4, 0.4},
      {"2 curves", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, {0, -4}); }, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementMatrix mx;
    c.fill(mx);
    ModelFit fit;
    std::vector<std::string> msg;
    ASSERT_TRUE(FitTubeModel(FamilyFromLiveBlock(mx, 2), c.law, fit, msg));
    EXPECT_EQ(fit.validated, c.validated);
    if (!c.validated) continue;
    EXPECT_LT(fit.validationPercent, c.anodeBelow);
    // Noise makes the left-out curves worse than the fitted ones, not better.
    EXPECT_GE(fit.validationPercent, fit.rmsPercent * 0.99);
    if (c.screenBelow > 0) {
      EXPECT_LT(fit.validationSecondPercent, c.screenBelow);
      EXPECT_GT(fit.rmsSecondPercent, 0.1) << "the noise shows in the screen channel";
    }
  }
}

// The screen channel counts relative to its own size: a screen current 100
// times smaller gives the same law, kg2 100 times larger.
TEST(ModelVerdict, PentodeChannelsWeighRelativeToTheirOwnSize) {
  MeasurementMatrix mx;
  Noisy(Pentode, 0.003)(mx);
  ModelFit a, b;
  std::vector<std::string> msg;
  ASSERT_TRUE(FitTubeModel(FamilyFromLiveBlock(mx, 2), TubeLaw::KorenPentode, a, msg));
  for (int r = 0; mx.marker(r) > 0; ++r) mx(r, 2) /= 100;
  ASSERT_TRUE(FitTubeModel(FamilyFromLiveBlock(mx, 2), TubeLaw::KorenPentode, b, msg));
  for (int i = 0; i < koren_pentode::count; ++i) {
    SCOPED_TRACE(LawInfoOf(TubeLaw::KorenPentode).parameters[i].name);
    const double want = i == koren_pentode::kg2 ? 100 * a.params[i] : a.params[i];
    EXPECT_NEAR(b.params[i], want, 1e-4 * std::abs(want));
  }
  EXPECT_NEAR(b.rmsSecondPercent, a.rmsSecondPercent, 1e-3);
}

// "Automatic" keeps the law the family came from, and lists every law tried.
TEST(ModelVerdict, AutomaticChoosesTheLawOfTheFamily) {
  struct Case {
    const char* name;
    Fill fill;
    TubeLaw want;
    std::size_t tried;
  };
  const Case cases[] = {
      {"Koren triode", Triode, TubeLaw::KorenTriode, 2},
      {"noisy Koren triode", Noisy(Triode, 0.003), TubeLaw::KorenTriode, 2},
      {"Dempwolf triode", Dempwolf, TubeLaw::DempwolfTriode, 2},
      {"Koren pentode", Pentode, TubeLaw::KorenPentode, 3},
      {"noisy Koren pentode", Noisy(Pentode, 0.003), TubeLaw::KorenPentode, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementMatrix mx;
    c.fill(mx);
    ModelFit fit;
    std::vector<FitCandidate> tried;
    std::vector<std::string> msg;
    ASSERT_TRUE(FitBestModel(FamilyFromLiveBlock(mx, 2), fit, tried, msg));
    EXPECT_EQ(LawInfoOf(fit.law).key, std::string(LawInfoOf(c.want).key));
    EXPECT_EQ(fit.verdict, FitVerdict::Good);
    ASSERT_EQ(tried.size(), c.tried);
    for (const auto& t : tried) {
      SCOPED_TRACE(LawInfoOf(t.law).key);
      ASSERT_TRUE(t.fitted);
      EXPECT_GE(t.validationPercent, fit.validationPercent);
    }
  }
}

// Points at the set-up's compliance limit are compliance points, marked or
// not (a family loaded from a file has lost the marks).
TEST(ModelVerdict, PointsAtTheComplianceLimitAreLeftOut) {
  CalibrationRecord cal;
  cal.intVersion = 1;
  cal.dblV1Ra = 18;
  cal.dblV3Ra = 100;
  EXPECT_DOUBLE_EQ(ComplianceLimitMa(cal, 0), 200);
  EXPECT_DOUBLE_EQ(ComplianceLimitMa(cal, 7), 25);
  EXPECT_EQ(ComplianceLimitMa(cal, 8), -1) << "off !";
  cal.intVersion = 3;
  EXPECT_DOUBLE_EQ(ComplianceLimitMa(cal, 5), 2);
  EXPECT_EQ(ComplianceLimitMa(cal, 6), -1) << "off !";
  cal.dblV3Ra = 0;
  EXPECT_EQ(ComplianceLimitMa(cal, 0), -1) << "no resistor, no limit";

  // The simulated triode clipped at 5 mA, every point marked good.
  MeasurementMatrix mx;
  test::FillSimTriode(mx, GridSteps(0, -4, -0.5));
  int clipped = 0;
  for (int r = 0; mx.marker(r) > 0; ++r)
    if (mx(r, 1) >= 5) {
      mx(r, 1) = 5;
      ++clipped;
    }
  ASSERT_GT(clipped, 10);
  EXPECT_EQ(FamilyFromLiveBlock(mx, 2).compliance, 0);
  const auto fam = FamilyFromLiveBlock(mx, 2, 5.0);
  // The clipped points, and those within the converter's resolution of the
  // limit, which may be clipped as well.
  EXPECT_GE(fam.compliance, clipped);
  EXPECT_LE(fam.compliance, clipped + 3);
  EXPECT_EQ(fam.compliance + static_cast<int>(fam.points.size()), 9 * 31);
  ModelFit fit;
  std::vector<std::string> msg;
  ASSERT_TRUE(FitTubeModel(fam, TubeLaw::KorenTriode, fit, msg));
  EXPECT_EQ(fit.verdict, FitVerdict::Good);
  EXPECT_NEAR(fit.params[koren_triode::mu], sim::kSmallTriode.mu, 1);
}

}  // namespace
}  // namespace kelvaro
