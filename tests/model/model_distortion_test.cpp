// SPDX-License-Identifier: GPL-3.0-or-later
// The distortion analysis on a fitted model against ngspice's transient and
// Fourier analysis of the exported subcircuit in the same stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "distortion/distortion_analysis.h"
#include "model/model_fit.h"
#include "model/ngspice_run.h"
#include "model/sim_family.h"
#include "model/spice_export.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// Magnitudes of harmonics 0..9 from ngspice's "fourier" table.
std::vector<double> FourierMagnitudes(const std::string& out) {
  std::vector<double> mag;
  std::istringstream in(out.substr(out.find("Harmonic Frequency")));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    int k;
    double freq, m;
    if (l >> k >> freq >> m && k == static_cast<int>(mag.size())) mag.push_back(m);
  }
  return mag;
}

double Db(double r) { return 20 * std::log10(r); }

ModelPlane PlaneOf(const ModelFit& fit, const MeasuredFamily& fam) {
  ModelPlane p;
  p.vaLow = p.vgLow = 1e9;
  p.vaHigh = p.vgHigh = -1e9;
  for (const auto& pt : fam.points) {
    p.vaLow = std::min(p.vaLow, pt.e.va);
    p.vaHigh = std::max(p.vaHigh, pt.e.va);
    p.vgLow = std::min(p.vgLow, pt.e.vg);
    p.vgHigh = std::max(p.vgHigh, pt.e.vg);
  }
  p.ia = [fit](double va, double vg) { return fit.anodeCurrent({va, 0, vg}); };
  return p;
}

TEST(ModelDistortion, AgreesWithNgspiceWhereTheMeasuredPlaneDoesNot) {
  // Curves 1 V apart: the interpolated measurement misses the curvature
  // between them; the model does not.
  MeasurementMatrix mx;
  test::FillSimTriode(mx, test::GridSteps(0, -4, -1), 300, 31);
  const auto fam = FamilyFromLiveBlock(mx, 2);
  ModelFit fit;
  std::vector<std::string> msg;
  ASSERT_TRUE(FitTubeModel(fam, TubeLaw::KorenTriode, fit, msg));

  DistortionSettings d;
  d.dblDistVsupply = 300;
  d.dblDistRload = 100;
  d.dblDistVgrid = -2;
  d.dblDistVsign = 0.5;
  test::TempDir dir;
  DistortionResults model, measured;
  ASSERT_TRUE(RunDistortionAnalysisOnModel(PlaneOf(fit, fam), d, dir.path() / "curves.txt", model, msg));
  ASSERT_TRUE(RunDistortionAnalysis(mx, 6, d, dir.path() / "curves.txt", measured, msg));
  EXPECT_TRUE(msg.empty());

  const std::string deck = "* resistance-loaded stage\n" + SpiceSubcircuit(fit, "TUBE", {}) + test::kTightOptions +
                           "Vsup sup 0 300\nRL sup a 100k\nVin g 0 SIN(-2 0.5 1k)\nX1 a g 0 TUBE\n"
                           ".tran 1u 5m 0 1u\n.control\nrun\nfourier 1k v(a)\nquit 0\n.endc\n.end\n";
  const auto mag = FourierMagnitudes(test::RunNgspice(dir.path(), deck));
  ASSERT_GE(mag.size(), 6u);
  const double gain = mag[1] / 0.5;
  double sum2 = 0;
  for (int k = 2; k <= 5; ++k) sum2 += std::pow(mag[k] / mag[1], 2);
  const double thd = 100 * std::sqrt(sum2);

  EXPECT_NEAR(model.gain, gain, 0.01 * gain);
  EXPECT_NEAR(Db(model.ratio[2]), Db(mag[2] / mag[1]), 0.05);
  EXPECT_NEAR(Db(model.ratio[3]), Db(mag[3] / mag[1]), 0.05);
  EXPECT_NEAR(model.distTotal, thd, 0.01);
  // The measured plane, for contrast, misses the total distortion by more
  // than a point.
  EXPECT_GT(std::abs(measured.distTotal - thd), 1.0);
}

// The stage computed independently of the analysis: Newton's method on the
// load line (derivative by central differences) at every one of 4096 samples
// of the period, and the harmonics by a direct Fourier sum.
std::vector<double> ExactHarmonics(const ModelFit& fit, double vsup, double rl, double vbias, double vsign) {
  constexpr int n = 4096;
  std::vector<double> w(n);
  double va = vsup / 2;
  for (int j = 0; j < n; ++j) {
    const double vg = vbias + vsign * std::sin(2 * std::numbers::pi * j / n);
    auto g = [&](double v) { return fit.anodeCurrent({v, 0, vg}) - (vsup - v) / rl; };
    for (int it = 0; it < 100; ++it) {
      const double h = 1e-5 * std::max(1.0, va);
      const double step = g(va) / ((g(va + h) - g(va - h)) / (2 * h));
      va -= step;
      if (std::abs(step) < 1e-14 * va) break;
    }
    w[j] = va;
  }
  std::vector<double> a(6);
  for (int k = 1; k <= 5; ++k) {
    double re = 0, im = 0;
    for (int j = 0; j < n; ++j) {
      re += w[j] * std::cos(2 * std::numbers::pi * k * j / n);
      im -= w[j] * std::sin(2 * std::numbers::pi * k * j / n);
    }
    a[k] = 2 * std::hypot(re, im) / n;
  }
  return a;
}

// On a fitted noise-free family the analysis gives the harmonics of the
// fitted law itself, within 0.3 dB of the exact stage down to -90 dBc.
TEST(ModelDistortion, HarmonicsOfTheModelAreExact) {
  MeasurementMatrix mx;
  test::FillSimTriode(mx, test::GridSteps(0, -4, -0.5), 300, 31);
  const auto fam = FamilyFromLiveBlock(mx, 2);
  ModelFit fit;
  std::vector<std::string> msg;
  ASSERT_TRUE(FitTubeModel(fam, TubeLaw::KorenTriode, fit, msg));
  struct Case {
    double vsup, rl, vbias, vsign;
  };
  const Case cases[] = {
      {300, 100, -2, 0.5}, {300, 100, -2, 0.1}, {300, 100, -1, 0.02}, {250, 47, -1.5, 1.5}, {300, 220, -3, 0.05},
  };
  test::TempDir dir;
  double lowest = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vsup << " V, " << c.rl << " k, " << c.vbias << " V, " << c.vsign << " V");
    DistortionSettings d;
    d.dblDistVsupply = c.vsup;
    d.dblDistRload = c.rl;
    d.dblDistVgrid = c.vbias;
    d.dblDistVsign = c.vsign;
    DistortionResults r;
    ASSERT_TRUE(RunDistortionAnalysisOnModel(PlaneOf(fit, fam), d, dir.path() / "curves.txt", r, msg));
    const auto exact = ExactHarmonics(fit, c.vsup, c.rl, c.vbias, c.vsign);
    EXPECT_NEAR(r.ampl[1], exact[1], 1e-9 * exact[1]);
    for (int k = 2; k <= 5; ++k) {
      SCOPED_TRACE(k);
      const double want = Db(exact[k] / exact[1]);
      if (want < -90) continue;
      lowest = std::min(lowest, want);
      EXPECT_NEAR(Db(r.ratio[k]), want, 0.3);
    }
  }
  EXPECT_LT(lowest, -80) << "the stages reach down to -80 dBc";
}

}  // namespace
}  // namespace kelvaro
