// SPDX-License-Identifier: GPL-3.0-or-later
// Analyze on a 10-curve anode family, "curves.txt" included. Target: median
// at most 5 ms. The analysis of a tube model (every one of 1024 samples of
// the period solved to machine precision): at most 20 ms. Ten curves of 101 points would need 1010 rows; the live block
// has 1000, so the family fills it exactly with 100 points per curve.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "support/anode_family.h"
#include "support/fakes.h"
#include "windows/distortion_window_logic.h"

namespace {

void BM_AnalyzeTenCurves(benchmark::State& state) {
  kelvaro::test::TestApp t;
  auto& app = t.app;
  app.st.graph.intXcol = 6;
  kelvaro::ShowDistortionWindow(app);
  // A triode-like family: Ia = k (Va / mu + Vg)^1.5 above cut-off.
  kelvaro::test::FillAnodeFamily(app.st.mx, kelvaro::test::GridSteps(-9, 0, 1), 0, 396, 100, [](double va, double vg) {
    double drive = std::max(0.0, va / 20 + vg);
    return 0.3 * std::pow(drive, 1.5);
  });
  app.dist.dblDistVsupply = 300;
  app.dist.dblDistRload = 10;
  app.dist.dblDistVgrid = -4;
  app.dist.dblDistVsign = 1;
  for (auto _ : state) {
    kelvaro::CmdAnalyze_Click(app);
    benchmark::DoNotOptimize(app.ui.frmDist.lblFftDistTotal.caption);
  }
  if (!t.msg.shown.empty()) state.SkipWithError(t.msg.shown[0].text.c_str());
}
BENCHMARK(BM_AnalyzeTenCurves)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_AnalyzeModel(benchmark::State& state) {
  kelvaro::test::TempDir dir;
  kelvaro::ModelPlane m;
  m.vaLow = 0;
  m.vaHigh = 400;
  m.vgLow = -9;
  m.vgHigh = 0;
  m.ia = [](double va, double vg) { return 0.3 * std::pow(std::max(0.0, va / 20 + vg), 1.5); };
  kelvaro::DistortionSettings d;
  d.dblDistVsupply = 300;
  d.dblDistRload = 10;
  d.dblDistVgrid = -4;
  d.dblDistVsign = 1;
  for (auto _ : state) {
    kelvaro::DistortionResults r;
    std::vector<std::string> msg;
    if (!kelvaro::RunDistortionAnalysisOnModel(m, d, dir.path() / "curves.txt", r, msg))
      state.SkipWithError(msg.empty() ? "no analysis" : msg[0].c_str());
    benchmark::DoNotOptimize(r.distTotal);
  }
}
BENCHMARK(BM_AnalyzeModel)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
