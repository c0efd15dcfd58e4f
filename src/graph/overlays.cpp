// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/overlays.h"

#include <cmath>
#include <cstdlib>

#include "common/number_text.h"
#include "graph/curves.h"
#include "graph/plot_scale.h"

namespace kelvaro {
namespace {
std::uint32_t Ink(const App& app, std::uint32_t colour) { return app.st.graph.blnColor ? colour : kBlack; }
}  // namespace

void PlotPmax(App& app, double dblXmin, double dblXmax, double dblYmin, double dblYmax) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  const std::uint32_t colour = Ink(app, kRed);
  const double p = app.st.graph.dblPmax * 1000;
  if (!(p > 0.000001)) return;
  double x = dblXmin + 0.001;
  if (p / x > dblYmax) x = p / dblYmax;
  const double h = (dblXmax - dblXmin) / 100;
  // The walk starts at or above X min, so it ends after about 100 steps; the
  // bound only guards against an axis range that is not a range.
  for (int steps = 0; h > 0 && x < dblXmax && steps < 1000; ++steps) {
    MyLine(app, intScale(x, dblXmin, dblXmax), intScale(p / x, dblYmin, dblYmax), intScale(x + h, dblXmin, dblXmax),
           intScale(p / (x + h), dblYmin, dblYmax), 1, colour);
    x += h;
  }
  const PlotFont font = PlotDefaultFont();
  c->text(1150, 180, "Pmax (W):", font, colour);
  c->text(1150, 120, app.ui.Form1.txtPmax.text, font, colour);
}

void PlotRload2(App& app, double dblXmin, double dblXmax, double dblYmin, double dblYmax) {
  PlotCanvas* c = app.sv.canvas;
  if (!c || !app.ui.frmDist.window.loaded) return;
  const auto& d = app.dist;
  auto current = [&](double x) { return (d.dblDistVsupply - x) / d.dblDistRload; };
  const double h = (dblXmax - dblXmin) / 100;
  double x = dblXmin;
  for (int i = 0; i < 100; ++i) {
    double i1 = current(x);
    if (dblYmin < i1 && i1 < dblYmax) {
      bool swing = d.dblDistVaMin <= x && x <= d.dblDistVaMax && !d.blnError;
      std::uint32_t colour = swing ? kBlack : Ink(app, kGreen);
      MyLine(app, intScale(x, dblXmin, dblXmax), intScale(i1, dblYmin, dblYmax), intScale(x + h, dblXmin, dblXmax),
             intScale(current(x + h), dblYmin, dblYmax), 1, colour);
    }
    x += h;
  }
  const PlotFont font = PlotDefaultFont();
  c->text(1150, 40, "Rload (k):", font, Ink(app, kGreen));
  c->text(1150, -20, PrintText(d.dblDistRload), font, Ink(app, kGreen));
}

void PlotCursor(App& app, int intY1Row, int intY1Col, int intY2Row, int intY2Col) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  const auto& g = app.st.graph;
  const auto& cur = app.st.cursor;
  const auto& mx = app.st.mx;
  const double v = g.dblXmin + (g.dblXmax - g.dblXmin) * cur.intCursorX / 1000;
  struct Axis {
    int var, row, col;
    double min, max;
    const char* name;
  };
  const Axis axes[2] = {{g.intY1Var, intY1Row, intY1Col, g.dblY1min, g.dblY1max, "  Y1="},
                        {g.intY2Var, intY2Row, intY2Col, g.dblY2min, g.dblY2max, "  Y2="}};
  bool found = false;
  double bestDist = 0, bestH = 0, bestY = 0;
  const char* bestAxis = "";
  for (const Axis& a : axes) {
    if (a.var <= 0 || a.max == a.min) continue;
    const int end = BlockEnd(a.row);
    for (int r = a.row; r + 1 < end && mx.marker(r) >= 1; ++r) {
      if (mx.marker(r + 1) != mx.marker(r)) continue;
      double x0 = mx(r, g.intXcol), x1 = mx(r + 1, g.intXcol);
      if (!(x0 <= v && v < x1)) continue;
      double y = mx(r, a.col) + (v - x0) * (mx(r + 1, a.col) - mx(r, a.col)) / (x1 - x0);
      double h = RoundHalfEven((y - a.min) * 1000 / (a.max - a.min));
      if (!std::isfinite(h)) continue;
      double dist = std::fabs(h - cur.intCursorY);
      if (!found || dist < bestDist) {
        found = true;
        bestDist = dist;
        bestH = h;
        bestY = y;
        bestAxis = a.name;
      }
    }
  }
  if (!found) return;
  c->circle(cur.intCursorX, bestH, 8, kBlack, Ink(app, kRed));
  MyLine(app, cur.intCursorX, 0, cur.intCursorX, 1000, 2, kGreen);
  c->text(950, -125, "X= " + PrintText(Decimals(v, 1)) + bestAxis + PrintText(Decimals(bestY, 1)), PlotDefaultFont(),
          kBlack);
}

}  // namespace kelvaro
