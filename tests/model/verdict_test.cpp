// SPDX-License-Identifier: GPL-3.0-or-later
// Validation, verdicts and the automatic choice of law on families of known
// laws.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "model/model_fit.h"
#include "model/sim_family.h"

namespace kelvaro {
namespace {

using test::GridSteps;

TEST(Explore, Numbers) {
  struct Case {
    const char* name;
    TubeLaw law;
    std::function<void(MeasurementMatrix&)> fill;
  };
  const Case cases[] = {
      {"koren triode clean", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, GridSteps(0, -4, -0.5)); }},
      {"koren triode noisy", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, GridSteps(0, -4, -0.5)); test::AddNoise(mx, 0.003); }},
      {"dempwolf on koren", TubeLaw::DempwolfTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, GridSteps(0, -4, -0.5)); }},
      {"dempwolf on koren noisy", TubeLaw::DempwolfTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, GridSteps(0, -4, -0.5)); test::AddNoise(mx, 0.003); }},
      {"2 curves", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillSimTriode(mx, {0, -4}); }},
      {"pentode clean", TubeLaw::KorenPentode, [](MeasurementMatrix& mx) { test::FillSimPentode(mx, GridSteps(0, -20, -2.5), 250); }},
      {"pentode noisy", TubeLaw::KorenPentode, [](MeasurementMatrix& mx) { test::FillSimPentode(mx, GridSteps(0, -20, -2.5), 250); test::AddNoise(mx, 0.003);}},
      {"triode on pentode", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillSimPentode(mx, GridSteps(0, -20, -2.5), 250); }},
      {"dempwolf on pentode", TubeLaw::DempwolfTriode, [](MeasurementMatrix& mx) { test::FillSimPentode(mx, GridSteps(0, -20, -2.5), 250); }},
      {"noise only", TubeLaw::KorenTriode, [](MeasurementMatrix& mx) { test::FillAnodeFamily(mx, GridSteps(0, -4, -0.5), 0, 300, 31, [](double, double){return 0.05;}); test::AddNoise(mx, 0.3); }},
  };
  for (const Case& c : cases) {
    MeasurementMatrix mx;
    c.fill(mx);
    ModelFit fit;
    std::vector<std::string> msg;
    bool ok = FitTubeModel(FamilyFromLiveBlock(mx, 2), c.law, fit, msg);
    std::printf("%s: ok %d rms %.4g%% val %.4g%% is %.4g/%.4g verdict %s\n", c.name, ok, fit.rmsPercent, fit.validationPercent,
                fit.rmsSecondPercent, fit.validationSecondPercent, VerdictText(fit.verdict));
    for (auto& r : fit.reasons) std::printf("   %s\n", r.c_str());
    for (auto& r : msg) std::printf("   msg %s\n", r.c_str());
  }
}

}  // namespace
}  // namespace kelvaro
namespace kelvaro {
TEST(Explore, Measured) {
  struct Case { const char* tube; TubeLaw law; int type; double start, stop, vs; const char* steps; };
  const Case cases[] = {
      {"twin-triode", TubeLaw::KorenTriode, kTypeVaVg, 2, 300, 0, "0 -0.5 -1 -1.5 -2 -2.5 -3 -3.5 -4"},
      {"twin-triode", TubeLaw::KorenTriode, kTypeVgVa, -6, 0, 100, "100 125 150 175 200 225 250 275 300"},
      {"twin-triode", TubeLaw::DempwolfTriode, kTypeVaVg, 2, 300, 0, "0 -0.5 -1 -1.5 -2 -2.5 -3 -3.5 -4"},
      {"pentode", TubeLaw::KorenPentode, kTypeVaVg, 2, 400, 250, "0 -2.5 -5 -7.5 -10 -12.5 -15 -17.5 -20"},
  };
  for (const Case& c : cases) {
    test::SimSweep s(c.tube, c.stop, 40, c.steps, c.vs, c.type, c.start);
    ModelFit fit; std::vector<std::string> msg;
    FitTubeModel(s.family(), c.law, fit, msg);
    std::printf("%s %d: rms %.4g%% val %.4g%% is %.4g/%.4g verdict %s\n", c.tube, (int)c.law, fit.rmsPercent, fit.validationPercent,
                fit.rmsSecondPercent, fit.validationSecondPercent, VerdictText(fit.verdict));
    for (auto& r : fit.reasons) std::printf("   %s\n", r.c_str());
  }
}
}
#include "distortion/distortion_analysis.h"
#include "support/fakes.h"
#include <cmath>
namespace kelvaro {
TEST(Explore, Coarse) {
  for (double step : {0.25, 0.5, 1.0}) for (double sig : {0.25, 0.5, 1.0, 2.0}) {
    MeasurementMatrix mx;
    test::FillSimTriode(mx, test::GridSteps(0, -4, -step), 300, 31);
    DistortionSettings d; d.dblDistVsupply = 300; d.dblDistRload = 100; d.dblDistVgrid = -2; d.dblDistVsign = sig;
    test::TempDir dir; DistortionResults a, b; std::vector<std::string> msg;
    RunDistortionAnalysis(mx, 6, d, dir.path() / "c.txt", a, msg);
    ModelPlane p; p.vaLow = 0; p.vaHigh = 300; p.vgLow = -4; p.vgHigh = 0;
    p.ia = [](double va, double vg) { return sim::TriodeCurrent(sim::kSmallTriode, va, vg); };
    RunDistortionAnalysisOnModel(p, d, dir.path() / "c.txt", b, msg);
    std::printf("step %g sig %g: H2 %.2f vs %.2f  H3 %.2f vs %.2f warn %zu\n", step, sig, 20*std::log10(a.ratio[2]), 20*std::log10(b.ratio[2]),
      20*std::log10(a.ratio[3]), 20*std::log10(b.ratio[3]), a.warnings.size());
  }
}
}
