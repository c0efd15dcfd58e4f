// SPDX-License-Identifier: GPL-3.0-or-later
// The tube library: saving one 1000-point measurement (at most 20 ms),
// reading the table of a library of 10,000 measurements (the window's
// part is in bench_library_window), matching 200 tubes into quads (at most
// 1 s), matching 1000 tubes into quads (at most 2 s: 1.5 s of improving
// and the rest) and 5000 tubes, with the sets found against the greedy
// start. Medians.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <random>

#include "library/library.h"
#include "library/matching.h"
#include "support/fakes.h"
#include "support/tube_box.h"

namespace {

using namespace kelvaro::library;

Measurement Thousand() {
  Measurement m;
  m.measType = 3;
  // About the size of a set-up file with a full live block.
  const std::string line = " 125000        Variable 1 Start (*1000)\r\n";
  m.setupText.reserve(1100 * line.size());
  for (int i = 0; i < 1100; ++i) m.setupText.append(line.data(), line.size());
  for (int r = 0; r < 1000; ++r) m.curves.push_back({1.0 + r / 100, 0.125 * r, 0.0625 * r, 6.3, -0.5, 200, 2.0 * r});
  m.hwVersion = 2;
  m.calGains.fill(1);
  return m;
}

void BM_SaveMeasurement1000(benchmark::State& state) {
  kelvaro::test::TempDir dir;
  Library lib(dir.path() / "bench.sqlite");
  Measurement m = Thousand();
  int n = 0;
  for (auto _ : state) lib.SaveMeasurement("12AX7", std::to_string(++n % 50), 2, m);
}
BENCHMARK(BM_SaveMeasurement1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Entries10000(benchmark::State& state) {
  kelvaro::test::TempDir dir;
  Library lib(dir.path() / "bench.sqlite");
  Measurement m;
  m.curves = {{1, 1, 0, 6.3, -1, 0, 100}};
  m.setupText.assign(400, 'x');
  // Filling is not what is measured: no waiting for the disk meanwhile.
  lib.db().exec("PRAGMA synchronous = OFF");
  const std::string types[] = {"12AX7", "EL34"};
  for (int i = 0; i < 10000; ++i) lib.SaveMeasurement(types[i % 2], std::to_string(i / 4), 2, m);
  lib.db().exec("PRAGMA synchronous = FULL");
  for (auto _ : state) benchmark::DoNotOptimize(lib.Entries());
}
BENCHMARK(BM_Entries10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A box of double triodes, Ia and gm of both sections scattered by 5 %
// around the nominal, matched within 5 %.
void BM_Match200Quads(benchmark::State& state) {
  std::mt19937 rng(static_cast<unsigned>(state.range(0)));
  std::normal_distribution<double> d(0, 0.05);
  std::vector<std::vector<double>> v(200);
  for (auto& t : v) t = {10.5 * (1 + d(rng)), 2.2 * (1 + d(rng)), 10.5 * (1 + d(rng)), 2.2 * (1 + d(rng))};
  bool proven = true;
  std::size_t sets = 0;
  for (auto _ : state) {
    auto r = MatchTubes(v, 4, 5);
    proven = r.proven;
    sets = r.sets.size();
  }
  state.counters["sets"] = static_cast<double>(sets);
  state.counters["proven"] = proven;
}
BENCHMARK(BM_Match200Quads)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Boxes spread as production spreads them (tests/support/tube_box.h):
// range(0) tubes, range(1) figures per section, range(2) sections,
// range(3) the set size, range(4) the tolerance in 1/10 %. Counters: the
// sets found, the greedy start's, and whether the time ran out.
void BM_MatchBox(benchmark::State& state) {
  const int tubes = static_cast<int>(state.range(0));
  auto v = kelvaro::test::ProductionBox(tubes, 1, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  const int size = static_cast<int>(state.range(3));
  const double tol = static_cast<double>(state.range(4)) / 10;
  MatchResult r;
  for (auto _ : state) r = MatchTubes(v, size, tol);
  state.counters["sets"] = static_cast<double>(r.sets.size());
  state.counters["greedy"] = static_cast<double>(MatchGreedy(v, size, tol).sets.size());
  state.counters["runs"] = static_cast<double>(MatchConsecutiveRuns(v, size, tol).sets.size());
  state.counters["stopped"] = r.stopped;
}
BENCHMARK(BM_MatchBox)
    ->ArgNames({"tubes", "figs", "sections", "size", "tol10"})
    ->Args({200, 1, 1, 2, 2})
    ->Args({200, 2, 2, 4, 50})
    ->Args({400, 2, 2, 4, 50})
    ->Args({800, 2, 2, 4, 50})
    ->Args({1000, 2, 2, 4, 50})
    ->Args({1000, 1, 1, 2, 2})
    ->Args({1000, 2, 2, 4, 15})
    ->Args({1000, 2, 2, 2, 10})
    ->Args({5000, 2, 2, 4, 50})
    ->Args({5000, 1, 1, 4, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
