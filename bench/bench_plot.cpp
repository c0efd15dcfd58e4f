// SPDX-License-Identifier: GPL-3.0-or-later
// The plot at window sizes: a full redraw of a 10-curve family at the design
// size, at 1600 x 1000 and at 1600 x 1000 on a 2x screen; the same family
// drawn by QCustomPlot at 1600 x 1000, 1x, side by side; and what one point
// of a sweep costs the picture once 999 points are drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include "graph/draw_picture.h"
#include "measure/measurement_record.h"
#include "qt/qimage_canvas.h"
#include "qt/qt_app.h"
#include "support/family_fixture.h"
#include "support/fakes.h"
#include "windows/startup.h"
#include "windows/graph_window_logic.h"

#ifdef KELVARO_HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

namespace {

using namespace kelvaro;

// 10 curves of 100 points, Ia on Y1 with circle markers and solid lines.
struct Scene {
  test::TestApp t;
  qt::QImageCanvas canvas;
  test::Family family;
  Scene(int width, int height, double dpr) : canvas(width, height, dpr) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qt::test_support::Qapp("bench_plot");
    t.app.sv.canvas = &canvas;
    StartUp(t.app);
    family.curves = 10;
    family.points = 100;
    family.vgStep = -1;
    test::FillFamily(t.app, family);
    t.app.ui.Form1.cboY1Var.listIndex = 1;
    t.app.ui.Form1.cboY2Var.listIndex = 0;
    t.app.st.graph.dblXmaxLimit = 300;
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) / 10.0);
  for (auto _ : state) {
    RedrawPlot(s.t.app);
    benchmark::DoNotOptimize(s.canvas.image().constBits());
  }
}
BENCHMARK(BM_FullRedraw)
    ->ArgNames({"w", "h", "dpr10"})
    ->Args({551, 361, 10})
    ->Args({1600, 1000, 10})
    ->Args({1600, 1000, 20})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The 1000th point of a sweep: the picture of 999 points is kept, only the
// new point is drawn (the full picture is what BM_FullRedraw measures).
void BM_SweepPointAt1000(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 1.0);
  auto& app = s.t.app;
  auto& mx = app.st.mx;
  const double last = mx(999, 0);
  mx(999, 0) = -last;
  app.st.intMeasStat = kMeasuring;
  RedrawPlot(app);
  mx(999, 0) = last;
  for (auto _ : state) {
    app.picture.liveRows = 999;  // the point is new again
    RedrawPlot(app);
    benchmark::DoNotOptimize(s.canvas.image().constBits());
  }
  if (app.picture.liveRows != 1000) state.SkipWithError("the point was not drawn on its own");
}
BENCHMARK(BM_SweepPointAt1000)
    ->ArgNames({"w", "h"})
    ->Args({551, 361})
    ->Args({1600, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

#ifdef KELVARO_HAVE_QCUSTOMPLOT
// The same family in QCustomPlot: ten graphs with circle markers and lines,
// axes, ticks and grid, rendered into a 1600 x 1000 picture at 1x.
void BM_QCustomPlotFamily(benchmark::State& state) {
  Scene s(551, 361, 1.0);
  const auto& mx = s.t.app.st.mx;
  QCustomPlot plot;
  plot.resize(1600, 1000);
  const QColor colours[] = {Qt::black, Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
  for (int c = 0; c < s.family.curves; ++c) {
    QVector<double> x, y;
    for (int i = 0; i < s.family.points; ++i) {
      const int r = c * s.family.points + i;
      x.push_back(mx(r, 6));
      y.push_back(mx(r, 1));
    }
    auto* g = plot.addGraph();
    g->setData(x, y, true);
    g->setPen(QPen(colours[c % 6]));
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
  }
  plot.xAxis->setRange(0, 300);
  plot.yAxis->setRange(0, s.t.app.st.graph.dblY1max);
  plot.xAxis->setLabel("Anode Voltage (V)");
  plot.yAxis->setLabel("Ia (mA)");
  plot.yAxis2->setVisible(true);
  QImage img(1600, 1000, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(Qt::white);
    QCPPainter p(&img);
    plot.toPainter(&p, 1600, 1000);
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_QCustomPlotFamily)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
#endif

}  // namespace

BENCHMARK_MAIN();
