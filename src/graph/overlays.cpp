// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/number_text.h"
#include "graph/curves.h"
#include "graph/plot_scale.h"
#include "graph/y_variables.h"
#include "measure/measurement_types.h"

namespace kelvaro {
namespace {
std::uint32_t Ink(const GraphSettings& g, std::uint32_t colour) { return g.blnColor ? colour : kBlack; }
}  // namespace

void PlotPmax(MeasurementSession& app, double dblXmin, double dblXmax, double dblYmin, double dblYmax) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  const std::uint32_t colour = Ink(app.st.graph, kRed);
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
  c->text(1150, 120, app.st.graph.context.strPmax, font, colour);
}

void PlotRload2(MeasurementSession& app, double dblXmin, double dblXmax, double dblYmin, double dblYmax) {
  PlotCanvas* c = app.sv.canvas;
  if (!c || !app.st.graph.context.blnDistShown) return;
  const auto& d = app.dist;
  auto current = [&](double x) { return (d.dblDistVsupply - x) / d.dblDistRload; };
  const double h = (dblXmax - dblXmin) / 100;
  double x = dblXmin;
  for (int i = 0; i < 100; ++i) {
    double i1 = current(x);
    if (dblYmin < i1 && i1 < dblYmax) {
      bool swing = d.dblDistVaMin <= x && x <= d.dblDistVaMax && !d.blnError;
      std::uint32_t colour = swing ? kBlack : Ink(app.st.graph, LoadLineColor(app.st.graph));
      MyLine(app, intScale(x, dblXmin, dblXmax), intScale(i1, dblYmin, dblYmax), intScale(x + h, dblXmin, dblXmax),
             intScale(current(x + h), dblYmin, dblYmax), 1, colour);
    }
    x += h;
  }
  const PlotFont font = PlotDefaultFont();
  const std::uint32_t ink = Ink(app.st.graph, LoadLineColor(app.st.graph));
  c->text(1150, 40, "Rload (k):", font, ink);
  c->text(1150, -20, PrintText(d.dblDistRload), font, ink);
}

namespace {

// A value with the decimals its axis resolves: four significant digits of
// the axis span (Va on 0..300 V as 244.5, Ia on 0..20 mA as 6.60).
std::string AxisValue(double v, double span) {
  int decimals = 2;
  if (std::isfinite(span) && span > 0) decimals = std::clamp(3 - static_cast<int>(std::floor(std::log10(span))), 0, 6);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string out = buf;
  // "-0.00" reads as a sign error.
  if (out.find_first_of("123456789") == std::string::npos && out[0] == '-') out.erase(0, 1);
  return out;
}

std::string Trimmed(const char* s) {
  std::string t = s;
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

// "Vg -2 V: Va 244.5 V, Ia 6.60 mA": the curve by its stepping value, then
// X and the curve's value with their units.
std::string CursorTip(const MeasurementSession& app, int axisVar, int curve, bool stored, double v, double y,
                      double ySpan) {
  const auto& g = app.st.graph;
  const MeasTypeInfo& t = MeasTypeOf(app.st.meas.intMeasType);
  std::string name;
  const auto& steps = app.st.meas.dblVar2;
  if (stored || curve < 1 || curve > static_cast<int>(steps.size())) {
    name = std::string(stored ? "stored curve " : "curve ") + std::to_string(curve);
  } else {
    // The stepping values as the legend prints them; "k" is a ratio.
    const std::string var2 = t.var2;
    name = var2 + " " + FieldText(Decimals(steps[curve - 1], 2)) + (var2 == "k" ? "" : " V");
  }
  const YVariable& yv = YVariableOf(axisVar);
  return name + ": " + t.var1 + " " + AxisValue(v, g.dblXmax - g.dblXmin) + " V, " + Trimmed(yv.listText) + " " +
         AxisValue(y, ySpan) + " " + yv.unit;
}

int PlotUnits(double v) { return static_cast<int>(RoundToInt(std::clamp(v, -1e6, 1e6))); }

}  // namespace

void PlotCursor(MeasurementSession& app, int intY1Row, int intY1Col, int intY2Row, int intY2Col,
                const std::vector<CurveLabel>& labels) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  const auto& g = app.st.graph;
  auto& cur = app.st.cursor;
  const auto& mx = app.st.mx;
  struct Axis {
    int var, row, col;
    double min, max;
    const char* name;
  };
  const Axis axes[2] = {{g.intY1Var, intY1Row, intY1Col, g.dblY1min, g.dblY1max, "  Y1="},
                        {g.intY2Var, intY2Row, intY2Col, g.dblY2min, g.dblY2max, "  Y2="}};
  // A mark put on a curve earlier stays on its point: its place in plot
  // units follows the axes as they are now.
  const bool anchored = cur.intCursorAxis == 1 || cur.intCursorAxis == 2;
  if (anchored) {
    const Axis& a = axes[cur.intCursorAxis - 1];
    const double ux = (cur.dblCursorV - g.dblXmin) * 1000 / (g.dblXmax - g.dblXmin);
    const double uy = (cur.dblCursorY - a.min) * 1000 / (a.max - a.min);
    if (std::isfinite(ux)) cur.intCursorX = PlotUnits(ux);
    if (std::isfinite(uy) && a.var > 0) cur.intCursorY = PlotUnits(uy);
  }
  const double v = anchored ? cur.dblCursorV : g.dblXmin + (g.dblXmax - g.dblXmin) * cur.intCursorX / 1000;
  bool found = false;
  double bestDist = 0, bestH = 0, bestY = 0;
  int bestAxis = 0, bestCurve = 0;
  for (int k = 0; k < 2; ++k) {
    const Axis& a = axes[k];
    if (a.var <= 0 || a.max == a.min) continue;
    const int end = BlockEnd(a.row);
    for (int r = a.row; r + 1 < end && mx.marker(r) >= 1; ++r) {
      if (mx.marker(r + 1) != mx.marker(r)) continue;
      double x0 = mx(r, g.intXcol), x1 = mx(r + 1, g.intXcol);
      // The last point of a curve ends its last piece.
      const bool last = r + 2 >= end || mx.marker(r + 2) != mx.marker(r);
      if (!(x0 <= v && (v < x1 || (last && v == x1)))) continue;
      double y = mx(r, a.col) + (v - x0) * (mx(r + 1, a.col) - mx(r, a.col)) / (x1 - x0);
      double h = RoundHalfEven((y - a.min) * 1000 / (a.max - a.min));
      if (!std::isfinite(h)) continue;
      double dist = std::fabs(h - cur.intCursorY);
      if (!found || dist < bestDist) {
        found = true;
        bestDist = dist;
        bestH = h;
        bestY = y;
        bestAxis = k;
        bestCurve = mx.marker(r);
      }
    }
  }
  if (!found) return;
  cur.dblCursorV = v;
  cur.dblCursorY = bestY;
  cur.intCursorAxis = bestAxis + 1;
  // Panned or zoomed out of view: nothing drawn until it comes back.
  if (cur.intCursorX < 0 || cur.intCursorX > 1000 || bestH < 0 || bestH > 1000) return;
  const Axis& a = axes[bestAxis];
  // Red, apart from the green grid it stands on.
  c->circle(cur.intCursorX, bestH, 8, kBlack, Ink(app.st.graph, kRed));
  MyLine(app, cur.intCursorX, 0, cur.intCursorX, 1000, 2, kRed);
  const PlotFont font = PlotDefaultFont();
  c->text(950, -125, "X= " + PrintText(Decimals(v, 1)) + a.name + PrintText(Decimals(bestY, 1)), font, kBlack);
  // Beside the mark: which curve, and both values with their units. Above
  // and to the right, or to the left and below where the frame ends.
  const std::string tip =
      CursorTip(app, a.var, bestCurve, a.row == MeasurementMatrix::kStored, v, bestY, a.max - a.min);
  const PlotCanvas::FigureScale k = c->figureScale();
  const double width = c->textWidth(tip, font);
  const double right = cur.intCursorX + 15 * k.x, left = cur.intCursorX - 15 * k.x - width;
  const double above = bestH + 70 * k.y, below = bestH - 20 * k.y;
  double tx = right, ty = above;
  if (width > 0 && tx + width > 1000) tx = left;
  if (ty > 1000) ty = below;
  // Not over a curve's label: the first of the four corners around the mark
  // that stays inside the frame and clear of them, else as above.
  if (width > 0 && !labels.empty()) {
    constexpr double kTipHeight = 52;
    auto fits = [&](double x, double y) {
      const PlotBox b{x, x + width, y - kTipHeight * k.y, y};
      if (b.left < 0 || b.right > 1000 || b.bottom < 0 || b.top > 1000) return false;
      for (const CurveLabel& l : labels)
        if (l.placed && l.box().overlaps(b)) return false;
      return true;
    };
    const std::pair<double, double> corners[] = {{tx, ty}, {right, above}, {left, above}, {right, below}, {left, below}};
    for (const auto& [x, y] : corners)
      if (fits(x, y)) {
        tx = x, ty = y;
        break;
      }
  }
  c->text(tx, ty, tip, font, kBlack);
  cur.strTip = tip;
}

bool StepPlotCursor(MeasurementSession& s, int points, int curves) {
  const auto& g = s.st.graph;
  auto& cur = s.st.cursor;
  const auto& mx = s.st.mx;
  int axis = cur.blnCursor && (cur.intCursorAxis == 1 || cur.intCursorAxis == 2) ? cur.intCursorAxis : 0;
  const int vars[2] = {g.intY1Var, g.intY2Var};
  if (axis == 0 || vars[axis - 1] <= 0) axis = vars[0] > 0 ? 1 : vars[1] > 0 ? 2 : 0;
  if (axis == 0) return false;
  const int var = vars[axis - 1];
  const int col = YColumn(var, g.intXcol);
  // Each curve's rows: first and one past the last.
  std::vector<std::pair<int, int>> family;
  for (const CurveSpan& c : CurveCensus(mx, YVariableOf(var).blockRow)) family.push_back({c.firstRow, c.firstRow + c.points});
  if (family.empty()) return false;
  auto curveOf = [&family](int row) {
    for (size_t k = 0; k < family.size(); ++k)
      if (family[k].first <= row && row < family[k].second) return static_cast<int>(k);
    return -1;
  };
  int row = cur.intKeyRow;
  int k = curveOf(row);
  if (k < 0) {
    // Where the mark is now, or the start of the family.
    row = family[0].first;
    if (cur.blnCursor && cur.intCursorAxis == axis) {
      double best = -1;
      for (const auto& [from, to] : family)
        for (int r = from; r < to; ++r) {
          const double dx = (mx(r, g.intXcol) - cur.dblCursorV) / (g.dblXmax - g.dblXmin);
          const double dy = (mx(r, col) - cur.dblCursorY) / (axis == 1 ? g.dblY1max - g.dblY1min : g.dblY2max - g.dblY2min);
          const double d = dx * dx + dy * dy;
          if (std::isfinite(d) && (best < 0 || d < best)) best = d, row = r;
        }
    }
  } else {
    const auto [from, to] = family[k];
    row = std::clamp(row + points, from, to - 1);
    if (curves != 0) {
      // The nearest curve above or below at the same place along its curve.
      const int at = row - from;
      const double y = mx(row, col);
      int pick = -1;
      double gap = 0;
      for (size_t j = 0; j < family.size(); ++j) {
        if (static_cast<int>(j) == k) continue;
        const int r = std::min(family[j].first + at, family[j].second - 1);
        const double d = (mx(r, col) - y) * (curves > 0 ? 1 : -1);
        if (d > 0 && (pick < 0 || d < gap)) pick = r, gap = d;
      }
      if (pick >= 0) row = pick;
    }
  }
  cur.intKeyRow = row;
  cur.dblCursorV = mx(row, g.intXcol);
  cur.dblCursorY = mx(row, col);
  cur.intCursorAxis = axis;
  cur.blnCursor = true;
  return true;
}

}  // namespace kelvaro
