// SPDX-License-Identifier: GPL-3.0-or-later
// The distortion analysis on a fitted model against ngspice's transient and
// Fourier analysis of the exported subcircuit in the same stage.
#include <gtest/gtest.h>

#include <cmath>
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
  EXPECT_NEAR(Db(model.ratio[2]), Db(mag[2] / mag[1]), 0.5);
  EXPECT_NEAR(Db(model.ratio[3]), Db(mag[3] / mag[1]), 0.5);
  EXPECT_NEAR(model.distTotal, thd, 0.2);
  // The measured plane, for contrast, misses the total distortion by more
  // than a point.
  EXPECT_GT(std::abs(measured.distTotal - thd), 1.0);
}

}  // namespace
}  // namespace kelvaro
