// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading a set-up with full live and stored blocks (1000 rows
// each, the end row included): the pair should take at most 20 ms (median).
#include <benchmark/benchmark.h>

#include "windows/setup_file_window_logic.h"
#include "windows/startup.h"
#include "support/fakes.h"
#include "windows/setup_file_window_logic.h"

namespace {

using namespace kelvaro;

void FillBlock(MeasurementMatrix& mx, int first) {
  for (int r = 0; r < 999; ++r) {
    mx(first + r, 0) = 1 + r / 50;
    mx(first + r, 1) = 0.125 * r;
    mx(first + r, 2) = 0.0625 * r;
    mx(first + r, 3) = 6.3;
    mx(first + r, 4) = -0.5 * (r / 50);
    mx(first + r, 5) = 200;
    mx(first + r, 6) = 2.0 * (r % 50);
  }
  mx(first + 999, 0) = 0;
}

void BM_SaveAndLoadSetup(benchmark::State& state) {
  test::TestApp t;
  App& app = t.app;
  StartUp(app);
  t.msg.clear();
  FillBlock(app.st.mx, MeasurementMatrix::kStored);
  FillBlock(app.st.mx, MeasurementMatrix::kLive);
  const std::string path = (t.dir.path() / "bench.kvs").string();
  for (auto _ : state) {
    t.dialog.paths.push_back(path);
    SaveSetupFile(app);
    t.dialog.paths.push_back(path);
    LoadSetupFile(app);
    t.canvas.ops.clear();  // the recording canvas would otherwise grow with every redraw
  }
  if (!t.msg.shown.empty()) state.SkipWithError(t.msg.shown.front().text.c_str());
  if (app.st.mx(998, 0) <= 0 || app.st.mx(1998, 0) <= 0) state.SkipWithError("the blocks did not load back");
}
BENCHMARK(BM_SaveAndLoadSetup)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
