// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the "Library" window on a library of 10,000 measurements (made
// here): reading the table and showing its first screen, at most 300 ms
// (median).
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTableView>

#include "library/library.h"
#include "qt/library_window.h"
#include "qt/program.h"
#include "qt/qt_app.h"
#include "support/fakes.h"

namespace {

using namespace kelvaro;

void BM_OpenLibraryWindow10000(benchmark::State& state) {
  qt::test_support::Qapp("bench_library_window");
  test::TempDir dir;
  test::MessageRecorder msg;
  {
    library::Library lib(dir.path() / library::kDefaultLibraryFile);
    library::Measurement m;
    m.setupText.assign(9000, ' ');
    for (int r = 0; r < 400; ++r) m.curves.push_back({1.0 + r / 40, 0.1 * r, 0, 6.3, -1, 200, 2.0 * r});
    lib.db().exec("PRAGMA synchronous = OFF");  // filling is not what is measured
    const std::string types[] = {"12AX7", "EL34", "6SN7GTB", "300B"};
    for (int i = 0; i < 10000; ++i) lib.SaveMeasurement(types[i % 4], std::to_string(i / 8), 2, m);
  }
  qt::ProgramOptions o;
  o.messages = &msg;
  o.workDir = dir.path();
  qt::Program program(o);
  int rows = 0;
  for (auto _ : state) {
    auto* w = new qt::LibraryWindow(program, nullptr);
    w->show();
    QCoreApplication::processEvents();
    rows = w->findChild<QTableView*>("grdLibrary")->model()->rowCount();
    state.PauseTiming();
    delete w;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["messages"] = static_cast<double>(msg.shown.size());
}
BENCHMARK(BM_OpenLibraryWindow10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
