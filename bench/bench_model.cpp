// SPDX-License-Identifier: GPL-3.0-or-later
// Model fits on families measured through the simulated instrument, each
// with its leave-one-curve-out validation (one more fit per curve). Targets:
// a 10-curve x 50-point triode fit at most 100 ms, a pentode fit (10 curves
// x 50 points, anode and screen current) at most 300 ms, the automatic
// choice on the pentode family (all three laws) at most 1 s, medians.
#include <benchmark/benchmark.h>

#include "model/model_fit.h"
#include "model/sim_family.h"

namespace {

using namespace kelvaro;

void Fit(benchmark::State& state, const std::string& tube, TubeLaw law, double vaStop, double vs, const char* steps) {
  test::SimSweep s(tube, vaStop, 49, steps, vs);
  const MeasuredFamily fam = s.family();
  if (fam.points.size() != 500) state.SkipWithError("the sweep did not give 10 x 50 points");
  for (auto _ : state) {
    ModelFit fit;
    std::vector<std::string> msg;
    if (!FitTubeModel(fam, law, fit, msg)) state.SkipWithError(msg.empty() ? "no fit" : msg[0].c_str());
    benchmark::DoNotOptimize(fit.rmsMa);
  }
}

void BM_FitTriode(benchmark::State& state) {
  Fit(state, "twin-triode", TubeLaw::KorenTriode, 300, 0, "0 -0.5 -1 -1.5 -2 -2.5 -3 -3.5 -4 -4.5");
}
void BM_FitDempwolfTriode(benchmark::State& state) {
  Fit(state, "twin-triode", TubeLaw::DempwolfTriode, 300, 0, "0 -0.5 -1 -1.5 -2 -2.5 -3 -3.5 -4 -4.5");
}
void BM_FitPentode(benchmark::State& state) {
  Fit(state, "pentode", TubeLaw::KorenPentode, 400, 250, "0 -2.5 -5 -7.5 -10 -12.5 -15 -17.5 -20 -22.5");
}
void BM_FitAutomaticPentode(benchmark::State& state) {
  test::SimSweep s("pentode", 400, 49, "0 -2.5 -5 -7.5 -10 -12.5 -15 -17.5 -20 -22.5", 250);
  const MeasuredFamily fam = s.family();
  for (auto _ : state) {
    ModelFit fit;
    std::vector<FitCandidate> tried;
    std::vector<std::string> msg;
    if (!FitBestModel(fam, fit, tried, msg)) state.SkipWithError(msg.empty() ? "no fit" : msg[0].c_str());
    benchmark::DoNotOptimize(fit.rmsMa);
  }
}

BENCHMARK(BM_FitTriode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FitDempwolfTriode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FitPentode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FitAutomaticPentode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
