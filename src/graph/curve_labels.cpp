// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/curve_labels.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/number_text.h"
#include "graph/curves.h"
#include "graph/plot_scale.h"
#include "graph/y_variables.h"

namespace kelvaro {
namespace {

// A label's text line and, where the canvas cannot measure text, a
// character's width, in plot units on a picture of the default size (the
// plot font is 11 pixels high on lines of 13).
constexpr double kLineHeight = 52;
constexpr double kCharWidth = 18;
// Space between a label and its curve's end, the frame and the other labels.
constexpr double kGap = 8;
// Farther from its curve's end than this many lines, a label would be taken
// for another curve's: it is left out instead.
constexpr double kMostLinesAway = 3;

std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool Clear(const PlotBox& b, const std::vector<PlotBox>& others) {
  return std::none_of(others.begin(), others.end(), [&](const PlotBox& o) { return b.overlaps(o); });
}

}  // namespace

void PlaceCurveLabels(std::vector<CurveLabel>& labels, const std::vector<PlotBox>& keepClear, double gapX,
                      double gapY) {
  // Where each would go alone: above its curve's end and left of it, off the
  // rising curve and inside the frame's right edge, where most curves end. A
  // curve that leaves through the top has its label beside the end on the
  // right, below the curve, where there is room for it.
  std::vector<double> wantedTop(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    CurveLabel& l = labels[i];
    l.placed = false;
    double x = l.endX - gapX - l.width;
    double top = l.endY + gapY + l.height;
    if (top > 1000 - gapY && l.endX + 2 * gapX + l.width <= 1000) {
      x = l.endX + gapX;
      top = l.endY + l.height / 2;
    } else if (x < gapX) {
      x = l.endX + gapX;
    }
    l.x = std::clamp(x, gapX, std::max(gapX, 1000 - gapX - l.width));
    wantedTop[i] = std::clamp(top, l.height + gapY, 1000 - gapY);
  }
  // The highest first; each takes the free place nearest to where it wants
  // to be, just below or just above a label or box in its way.
  std::vector<std::size_t> order(labels.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return wantedTop[a] > wantedTop[b]; });
  std::vector<PlotBox> taken = keepClear;
  for (std::size_t i : order) {
    CurveLabel& l = labels[i];
    if (l.width <= 0 || l.height <= 0 || l.width > 1000 - 2 * gapX) continue;
    const double want = wantedTop[i];
    std::vector<double> tops{want};
    for (const PlotBox& o : taken) {
      if (!(l.x < o.right && o.left < l.x + l.width)) continue;
      tops.push_back(o.bottom - gapY);
      tops.push_back(o.top + gapY + l.height);
    }
    bool found = false;
    double best = 0;
    for (double top : tops) {
      if (top > 1000 - gapY || top - l.height < gapY) continue;
      if (std::fabs(top - want) > kMostLinesAway * l.height) continue;
      if (!Clear({l.x, l.x + l.width, top - l.height, top}, taken)) continue;
      if (!found || std::fabs(top - want) < std::fabs(best - want)) best = top, found = true;
    }
    if (!found) continue;
    l.y = best;
    l.placed = true;
    // The gap to the next label is kept by the places tried, which lie a
    // gap away from this box.
    taken.push_back(l.box());
  }
  // A label that had to go above the one of a higher curve swaps places with
  // it where both fit there, so the labels read in the curves' order.
  auto fits = [&](std::size_t i, double top, std::size_t a, std::size_t b) {
    const CurveLabel& l = labels[i];
    if (std::fabs(top - wantedTop[i]) > kMostLinesAway * l.height) return false;
    const PlotBox box{l.x, l.x + l.width, top - l.height, top};
    if (!Clear(box, keepClear)) return false;
    for (std::size_t k = 0; k < labels.size(); ++k)
      if (k != a && k != b && labels[k].placed && box.overlaps(labels[k].box())) return false;
    return true;
  };
  for (std::size_t pass = 0; pass < labels.size(); ++pass) {
    bool swapped = false;
    for (std::size_t a = 0; a < labels.size(); ++a)
      for (std::size_t b = 0; b < labels.size(); ++b) {
        CurveLabel &la = labels[a], &lb = labels[b];
        if (!la.placed || !lb.placed || !(la.endY > lb.endY) || !(la.y < lb.y)) continue;
        if (!(la.x < lb.x + lb.width && lb.x < la.x + la.width)) continue;
        if (!fits(a, lb.y, a, b) || !fits(b, la.y, a, b)) continue;
        const PlotBox ba{la.x, la.x + la.width, lb.y - la.height, lb.y};
        const PlotBox bb{lb.x, lb.x + lb.width, la.y - lb.height, la.y};
        if (ba.overlaps(bb)) continue;
        std::swap(la.y, lb.y);
        swapped = true;
      }
    if (!swapped) break;
  }
}

std::vector<CurveLabel> CurveEndLabels(MeasurementSession& app) {
  std::vector<CurveLabel> labels;
  PlotCanvas* c = app.sv.canvas;
  const auto& g = app.st.graph;
  if (!c || g.blnClassicColors || app.st.intMeasStat == kMeasuring) return labels;
  // The axis that shows the measured curves: Y1, else Y2.
  int var = 0;
  double ymin = 0, ymax = 0;
  if (g.intY1Var != 0 && YVariableOf(g.intY1Var).blockRow == MeasurementMatrix::kLive) {
    var = g.intY1Var, ymin = g.dblY1min, ymax = g.dblY1max;
  } else if (g.intY2Var != 0 && YVariableOf(g.intY2Var).blockRow == MeasurementMatrix::kLive) {
    var = g.intY2Var, ymin = g.dblY2min, ymax = g.dblY2max;
  }
  if (var == 0) return labels;
  const int xcol = g.intXcol, ycol = YColumn(var, xcol);
  const PlotCanvas::FigureScale k = c->figureScale();
  const PlotFont font = PlotDefaultFont();
  const std::string unit = Trimmed(g.context.strVar2Name) == "k" ? "" : " V";
  const MeasurementMatrix& mx = app.st.mx;
  const int end = BlockEnd(MeasurementMatrix::kLive);
  const int values = static_cast<int>(app.st.meas.dblVar2.size());
  int r = MeasurementMatrix::kLive;
  int n = 0;
  while (r < end && mx.marker(r) >= 1) {
    ++n;
    const int first = r;
    int last = -1;
    for (; r < end && mx.marker(r) == mx.marker(first); ++r)
      if (Drawable(mx, r, xcol, ycol, g.dblXmin, g.dblXmax, ymin, ymax)) last = r;
    // The curves the legend names, by the same value.
    const int own = mx.marker(first);
    if (r - first < 2 || own > values || last < 0) continue;
    CurveLabel l;
    l.text = Trimmed(PrintText(Decimals(app.st.meas.dblVar2[own - 1], 2))) + unit;
    const std::uint32_t colour = CurveColor(g, n);
    l.rgb = g.blnColor ? colour : kBlack;
    l.endX = intScale(mx(last, xcol), g.dblXmin, g.dblXmax);
    l.endY = intScale(mx(last, ycol), ymin, ymax);
    l.width = c->textWidth(l.text, font);
    if (l.width < 0) l.width = kCharWidth * k.x * static_cast<double>(l.text.size());
    l.height = kLineHeight * k.y;
    labels.push_back(l);
  }
  // The title inside the graph stays readable.
  std::vector<PlotBox> keepClear;
  if (g.intTitlePos == kTitleGraph && !g.strTitle.empty()) {
    PlotFont title = font;
    title.size = 11;
    title.bold = true;
    const double w = c->textWidth(g.strTitle, title);
    keepClear.push_back({45, w < 0 ? 980 : std::min(980.0, 45 + w), 960 - 1.25 * kLineHeight * k.y, 960});
  }
  PlaceCurveLabels(labels, keepClear, kGap * k.x, kGap * k.y);
  return labels;
}

std::vector<CurveLabel> DrawCurveLabels(MeasurementSession& app) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return {};
  const PlotFont font = PlotDefaultFont();
  std::vector<CurveLabel> labels = CurveEndLabels(app);
  for (const CurveLabel& l : labels)
    if (l.placed) c->text(l.x, l.y, l.text, font, l.rgb);
  return labels;
}

}  // namespace kelvaro
