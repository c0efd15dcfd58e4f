// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/axes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/number_text.h"
#include "graph/curves.h"

namespace kelvaro {

double TickValue(double lo, double hi, int intervals, int i) {
  const double v = lo + i * (hi - lo) / intervals;
  if (!std::isfinite(v)) return v;
  // The sum leaves a few units of the last place behind (-0.6 becomes
  // -0.600000000000001 after a pan), which 15 printed digits would show: the
  // fewest digits that give the value within that noise are printed instead.
  const double noise = 8 * DBL_EPSILON * std::max({std::fabs(lo), std::fabs(hi), std::fabs(v)});
  char buf[32];
  for (int digits = 1; digits < 15; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    const double r = std::strtod(buf, nullptr);
    if (std::fabs(r - v) <= noise) return r;
  }
  return v;
}

// Ticks, tick labels and axis names keep their distance from the frame in
// pixels on a picture of any size: their offsets are the ones of the
// default size, scaled as the markers are.
void Xaxis(MeasurementSession& app, const std::string& strXname, double dblXmin, double dblXmax, int intXmajor) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  const PlotCanvas::FigureScale k = c->figureScale();
  const PlotFont font = PlotDefaultFont();
  c->text(400, -100 * k.y, strXname, font, kBlack);
  // No intervals, no ticks (the field check keeps the counts at 1..10).
  if (intXmajor <= 0) return;
  for (int i = 0; i <= intXmajor; ++i) {
    double x = 1000.0 / intXmajor * i;
    c->line(x, -5 * k.y, x, 0, kBlack, LineStyle::Solid);
  }
  for (int i = 0; i <= intXmajor; ++i) {
    double x = 1000.0 / intXmajor * i;
    c->text(x - 15 * k.x, -20 * k.y, PrintText(TickValue(dblXmin, dblXmax, intXmajor, i)), font, kBlack);
  }
}

void Yaxis(MeasurementSession& app, const std::string& strYname, double dblYmin, double dblYmax, int intYmajor,
           const std::string& strlorr, int intGo) {
  PlotCanvas* c = app.sv.canvas;
  if (!c || intGo <= 0) return;
  const PlotCanvas::FigureScale k = c->figureScale();
  const bool left = strlorr == "left";
  const PlotFont font = PlotDefaultFont();
  c->text(left ? -110 * k.x : 1000 + 20 * k.x, 1000 + 110 * k.y, strYname, font, kBlack);
  if (intYmajor <= 0) return;
  for (int i = 0; i <= intYmajor; ++i) {
    double y = 1000.0 / intYmajor * i;
    if (left)
      c->line(-5 * k.x, y, 0, y, kBlack, LineStyle::Solid);
    else
      c->line(1000, y, 1000 + 10 * k.x, y, kBlack, LineStyle::Solid);
  }
  for (int i = 0; i <= intYmajor; ++i) {
    // The labels are spaced on 980, so the top one sits below the frame's
    // top edge instead of running into the axis title.
    double y = 1000.0 / intYmajor * i + (30 - 20.0 * i / intYmajor) * k.y;
    c->text(left ? -100 * k.x : 1000 + 20 * k.x, y, PrintText(TickValue(dblYmin, dblYmax, intYmajor, i)), font,
            kBlack);
  }
}

void DrawGrid(MeasurementSession& app) {
  PlotCanvas* c = app.sv.canvas;
  const auto& g = app.st.graph;
  if (!c || !g.blnGrid) return;
  std::uint32_t col = GridColor(g);
  for (int i = 1; i <= g.intXmajor - 1; ++i) {
    double x = 1000.0 / g.intXmajor * i;
    c->line(x, 0, x, 1000, col, LineStyle::Solid);
  }
  for (int i = 1; i <= g.intY1major - 1; ++i) {
    double y = 1000.0 / g.intY1major * i;
    c->line(0, y, 1000, y, col, LineStyle::Solid);
  }
}

void Logo(MeasurementSession& app) {
  if (!app.sv.canvas) return;
  app.sv.canvas->text(640, 1130, "Kelvaro V6.1", PlotFont{"Comic Sans Ms", 12, false},
                      app.st.graph.blnColor ? kBlue : kBlack);
}

void DrawCompliance(MeasurementSession& app) {
  if (!app.sv.canvas || !app.st.blnCompliance) return;
  PlotFont font = PlotDefaultFont();
  font.size = 12;
  app.sv.canvas->text(-100, -100, "Compliance Error", font, kRed);
}

std::string ElidedToWidth(PlotCanvas& canvas, const std::string& s, const PlotFont& font, double width) {
  const double full = canvas.textWidth(s, font);
  if (full < 0 || full <= width) return s;
  std::string cut = s;
  while (!cut.empty()) {
    cut.pop_back();
    // Never end inside a multi-byte character.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0) cut.pop_back();
    if (canvas.textWidth(cut + "...", font) <= width) return cut + "...";
  }
  return "...";
}

void DrawTitle(MeasurementSession& app) {
  if (!app.sv.canvas) return;
  const auto& g = app.st.graph;
  // A long title is cut short within the plot: at the top it ends before
  // the banner, inside the graph before the right edge of the frame.
  double x, y, right;
  if (g.intTitlePos == kTitleTop) {
    x = 50;
    y = 1110;
    right = 620;
  } else if (g.intTitlePos == kTitleGraph) {
    x = 45;
    y = 960;
    right = 980;
  } else {
    return;
  }
  PlotFont font = PlotDefaultFont();
  font.size = 11;
  font.bold = true;
  app.sv.canvas->text(x, y, ElidedToWidth(*app.sv.canvas, g.strTitle, font, right - x), font, kBlack);
}

}  // namespace kelvaro
