// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/curves.h"

#include "common/number_text.h"
#include "graph/plot_scale.h"

namespace kelvaro {
namespace {

std::uint32_t Ink(const GraphSettings& g, std::uint32_t colour) { return g.blnColor ? colour : kBlack; }

}  // namespace

bool Drawable(const MeasurementMatrix& mx, int r, int xcol, int ycol, double xmin, double xmax, double ymin,
              double ymax) {
  return blnCheckPoint(mx(r, xcol), xmin, xmax) && blnCheckPoint(mx(r, ycol), ymin, ymax) && mx(r, 7) >= 0;
}

std::uint32_t CurveColors(int n) {
  static const std::uint32_t kColors[20] = {kBlack, kRed,  kGreen, kBlue, kCyan, kMagenta, kRed,
                                            kGreen, kBlue, kCyan,  kBlack, kRed, kGreen,   kBlue,
                                            kCyan,  kMagenta, kRed, kGreen, kBlue, kCyan};
  if (n < 1) n = 1;
  return kColors[(n - 1) % 20];
}

std::uint32_t CurveColorsClear(int n) {
  static const std::uint32_t kColors[5] = {0x000000, 0x0072B2, 0xC24F00, 0x00805E, 0xAA4C88};
  if (n < 1) n = 1;
  return kColors[(n - 1) % 5];
}

std::uint32_t CurveColor(const GraphSettings& g, int n) {
  return g.blnClassicColors ? CurveColors(n) : CurveColorsClear(n);
}

int CurveMarker(const GraphSettings& g, int intMarker, int n) {
  if (g.blnClassicColors || intMarker < 1 || intMarker > 4 || n < 1) return intMarker;
  return (intMarker - 1 + (n - 1)) % 4 + 1;
}

std::uint32_t GridColor(const GraphSettings& g) {
  if (!g.blnClassicColors) return 0xC8C8C8;
  return g.blnColor ? kGreen : kBlack;
}

std::uint32_t LoadLineColor(const GraphSettings& g) { return g.blnClassicColors ? kGreen : 0x2E7D32; }

PlotFont PlotDefaultFont() { return PlotFont{"MS Sans Serif", 8.25, false}; }

void MyMarker(MeasurementSession& app, int intX, int intY, int intMarker, std::uint32_t lngColor) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  std::uint32_t col = Ink(app.st.graph, lngColor);
  double x = intX, y = intY;
  const PlotCanvas::FigureScale k = c->figureScale();
  const double w = 7 * k.x, h = 10 * k.y;
  switch (intMarker) {
    case 1: c->circle(x, y, w, col, kWhite); break;
    case 2: c->circle(x, y, w, col, kBlack); break;
    case 3:
      c->line(x - w, y - h, x + w, y - h, col, LineStyle::Solid);
      c->line(x + w, y - h, x + w, y + h, col, LineStyle::Solid);
      c->line(x + w, y + h, x - w, y + h, col, LineStyle::Solid);
      c->line(x - w, y + h, x - w, y - h, col, LineStyle::Solid);
      break;
    case 4:
      c->line(x - w, y + h, x + w, y - h, col, LineStyle::Solid);
      c->line(x - w, y - h, x + w, y + h, col, LineStyle::Solid);
      break;
    default: break;
  }
}

void MyLine(MeasurementSession& app, int x1, int y1, int x2, int y2, int intline, std::uint32_t lngColor) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  LineStyle style;
  switch (intline) {
    case 1: style = LineStyle::Solid; break;
    case 2: style = LineStyle::Dot; break;
    case 3: style = LineStyle::Dash; break;
    case 4: style = LineStyle::DashDot; break;
    default: return;
  }
  c->line(x1, y1, x2, y2, Ink(app.st.graph, lngColor), style);
}

void drawcurve(MeasurementSession& app, int intRow, int intXcol, int intYcol, double dblXmin, double dblXmax,
               double dblYmin, double dblYmax, int intMarker, int intline, int intGo) {
  drawcurve(app, app.st.mx, intRow, intXcol, intYcol, dblXmin, dblXmax, dblYmin, dblYmax, intMarker, intline, intGo);
}

void drawcurve(MeasurementSession& app, const MeasurementMatrix& mx, int intRow, int intXcol, int intYcol,
               double dblXmin, double dblXmax, double dblYmin, double dblYmax, int intMarker, int intline, int intGo) {
  if (intGo <= 0 || !app.sv.canvas) return;
  const int end = BlockEnd(intRow);
  int r = intRow;
  int n = 0;
  // One pass over the block; each row is looked at once, as point r and then
  // as the predecessor of point r + 1.
  while (r < end && mx.marker(r) >= 1) {
    ++n;
    const std::uint32_t colour = CurveColor(app.st.graph, n);
    const int marker = CurveMarker(app.st.graph, intMarker, n);
    bool prevOk = Drawable(mx, r, intXcol, intYcol, dblXmin, dblXmax, dblYmin, dblYmax);
    int px = intScale(mx(r, intXcol), dblXmin, dblXmax);
    int py = intScale(mx(r, intYcol), dblYmin, dblYmax);
    if (prevOk) MyMarker(app, px, py, marker, colour);
    ++r;
    while (r < end && mx.marker(r) == mx.marker(r - 1)) {
      bool ok = Drawable(mx, r, intXcol, intYcol, dblXmin, dblXmax, dblYmin, dblYmax);
      int x = intScale(mx(r, intXcol), dblXmin, dblXmax);
      int y = intScale(mx(r, intYcol), dblYmin, dblYmax);
      if (prevOk && ok) {
        // The segment is drawn over the marker it ends in.
        MyMarker(app, x, y, marker, colour);
        MyLine(app, px, py, x, y, intline, colour);
      }
      prevOk = ok;
      px = x;
      py = y;
      ++r;
    }
  }
}

void drawpoint(MeasurementSession& app, int r, int n, int intXcol, int intYcol, double dblXmin, double dblXmax,
               double dblYmin, double dblYmax, int intMarker, int intline, int intGo) {
  if (intGo <= 0 || !app.sv.canvas || r < 1) return;
  const MeasurementMatrix& mx = app.st.mx;
  if (!Drawable(mx, r - 1, intXcol, intYcol, dblXmin, dblXmax, dblYmin, dblYmax) ||
      !Drawable(mx, r, intXcol, intYcol, dblXmin, dblXmax, dblYmin, dblYmax))
    return;
  const std::uint32_t colour = CurveColor(app.st.graph, n);
  MyMarker(app, intScale(mx(r, intXcol), dblXmin, dblXmax), intScale(mx(r, intYcol), dblYmin, dblYmax),
           CurveMarker(app.st.graph, intMarker, n), colour);
  MyLine(app, intScale(mx(r - 1, intXcol), dblXmin, dblXmax), intScale(mx(r - 1, intYcol), dblYmin, dblYmax),
         intScale(mx(r, intXcol), dblXmin, dblXmax), intScale(mx(r, intYcol), dblYmin, dblYmax), intline, colour);
}

void DrawLegend(MeasurementSession& app) {
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  const PlotContext& p = app.st.graph.context;
  const PlotFont font = PlotDefaultFont();
  if (p.blnConst2Shown) {
    c->text(1175, 1000, p.strConst1Name + " =", font, kBlack);
    c->text(1175, 930, PrintText(Decimals(app.st.meas.dblConst1, 2)), font, kBlack);
  }
  c->text(1175, 830, p.strVar2Name, font, kBlack);
  const MeasurementMatrix& mx = app.st.mx;
  const int end = BlockEnd(MeasurementMatrix::kLive);
  const int values = static_cast<int>(app.st.meas.dblVar2.size());
  int r = MeasurementMatrix::kLive;
  int n = 0;
  while (r < end && mx.marker(r) >= 1) {
    ++n;
    int first = r;
    ++r;
    while (r < end && mx.marker(r) == mx.marker(r - 1)) ++r;
    // A curve gets its entry with its second point; curves beyond the
    // stepping values (only from a damaged file) get none.
    // The value is the curve's own (its number), so a curve the tube guard
    // left out entirely does not shift the values of those after it.
    const int own = mx.marker(first);
    if (r - first >= 2 && own <= values) {
      c->text(1175, 820 - 60 * n, PrintText(Decimals(app.st.meas.dblVar2[own - 1], 2)), font,
              Ink(app.st.graph, CurveColor(app.st.graph, n)));
    }
  }
}

}  // namespace kelvaro
