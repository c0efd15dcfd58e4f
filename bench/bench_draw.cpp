// SPDX-License-Identifier: GPL-3.0-or-later
// The redraw after every measured point: a full live block drawn on the QImage
// canvas, with and without the polynomial fit.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "graph/draw_picture.h"
#include "qt/qimage_canvas.h"
#include "windows/startup.h"
#include "support/family_fixture.h"
#include "support/fakes.h"
#include "windows/graph_window_logic.h"

namespace {

using namespace kelvaro;

QGuiApplication& GuiApp() {
  static int argc = 1;
  static char arg0[] = "bench_draw";
  static char* argv[] = {arg0, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* a = new QGuiApplication(argc, argv);
  return *a;
}

// 10 curves of 100 points: the whole live block.
struct Scene {
  test::TestApp t;
  qt::QImageCanvas canvas;
  explicit Scene(int y2Var, int degree) {
    GuiApp();
    t.app.sv.canvas = &canvas;
    StartUp(t.app);
    test::Family f;
    f.curves = 10;
    f.points = 100;
    f.vgStep = -1;
    test::FillFamily(t.app, f);
    auto& ui = t.app.ui.Form1;
    ui.cboY1Var.listIndex = 1;
    ui.cboY2Var.listIndex = y2Var;
    ui.txtDegree.text = std::to_string(degree);
    t.app.st.graph.dblXmaxLimit = 300;
  }
};

void BM_DrawPictureIaIs(benchmark::State& state) {
  Scene s(2, 3);
  for (auto _ : state) {
    RedrawPlot(s.t.app);
    benchmark::DoNotOptimize(s.canvas.image().constBits());
  }
}
BENCHMARK(BM_DrawPictureIaIs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DrawPictureIaFit25(benchmark::State& state) {
  Scene s(3, 25);
  for (auto _ : state) {
    RedrawPlot(s.t.app);
    benchmark::DoNotOptimize(s.canvas.image().constBits());
  }
  if (s.t.app.st.mx(2000, 0) != 1) state.SkipWithError("the fit did not run");
}
BENCHMARK(BM_DrawPictureIaFit25)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
