// SPDX-License-Identifier: GPL-3.0-or-later
// What the tube guard costs: a 1000-point sweep on the in-process simulator
// (no wire time, so the program's own work is all there is) with and without
// the guard, and the guard's decision for one point late in a long sweep,
// against the 77.1 ms one "10" exchange needs on the 9600-baud line.
#include <benchmark/benchmark.h>

#include <vector>

#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/tube_guard.h"
#include "support/sim_app.h"

namespace {

using namespace kelvaro;

// 10 anode curves of 100 intervals on the simulated power pentode; limits so
// high that the guard decides every point and leaves none out.
void Sweep(benchmark::State& state, bool guarded) {
  test::SimApp b;
  b.instrument.setTube("pentode");
  App& app = b.app;
  app.st.blnFormReady = true;
  FillMeasTypeList(app);
  app.ui.Form1.cboMeasType.select(2);
  CboMeasType_Click(app);
  app.ui.Form1.txtVar2.text = "-1 -2 -3 -4 -5 -6 -7 -8 -9 -10";
  ProcessVar2String(app);
  app.st.meas.intVar1Nintv = 99;
  app.st.meas.dblVar1Stop = 300;
  app.st.meas.dblConst1 = 250;
  if (guarded) {
    app.st.protect.paMax = 1000;
    app.st.protect.pg2Max = 1000;
    app.st.protect.ikMax = 10000;
  }
  CmdMeasStart_Click(app);  // heater on
  for (auto _ : state) {
    app.st.intMeasStat = kReady;
    CmdMeasStart_Click(app);
    if (app.st.mx.marker(999) != 10) state.SkipWithError("the sweep did not measure 1000 points");
  }
  state.counters["per_point_us"] =
      benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SweepUnguarded(benchmark::State& state) { Sweep(state, false); }
void BM_SweepGuarded(benchmark::State& state) { Sweep(state, true); }

// The decision for the last point of the last curve of a 1000-point sweep:
// the most the guard looks back over.
void BM_GuardOnePoint(benchmark::State& state) {
  std::vector<GuardMeasured> measured;
  for (int c = 1; c <= 10; ++c)
    for (int k = 0; k < 100; ++k) {
      if (c == 10 && k == 99) break;
      measured.push_back({c, k, 6.3, -c * 1.0, 250, 3.0 * k, 1.0 * k, 5, -1, -1});
    }
  TubeLimits limits;
  limits.paMax = 25;
  limits.pg2Max = 8;
  const GuardPlanned next{10, 99, 6.3, -10, 250, 297};
  for (auto _ : state) benchmark::DoNotOptimize(GuardNextPoint(next, measured, limits));
  // Share of the 77.1 ms the "10" exchange of a point needs on the line.
  state.counters["share_of_wire_pct"] =
      benchmark::Counter(0.0771 / 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_SweepUnguarded)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SweepGuarded)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_GuardOnePoint);
BENCHMARK_MAIN();
