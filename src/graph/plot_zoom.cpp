// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/plot_zoom.h"

#include <algorithm>
#include <cmath>

#include "graph/graph_settings.h"

namespace kelvaro {
namespace {

PlotScaling Current(const GraphSettings& g) {
  return {g.intXScale, g.intY1Scale, g.intY2Scale, g.dblXmin, g.dblXmax,
          g.dblY1min,  g.dblY1max,   g.dblY2min,   g.dblY2max};
}

// A value of the axis at plot unit u (0..1000).
double ValueAt(double u, double min, double max) { return min + u / 1000.0 * (max - min); }

// The new range of an axis, kept inside what the axis allows; false when
// nothing sensible is left.
bool Fit(double& lo, double& hi, double lowest, double highest) {
  lo = std::max(lo, lowest);
  hi = std::min(hi, highest);
  return std::isfinite(lo) && std::isfinite(hi) && hi > lo && (hi - lo) > 1e-9 * std::max(1.0, std::fabs(hi));
}

struct Ranges {
  double x0, x1, y10, y11, y20, y21;
};

// Applies new ranges with every axis Manual, through the controls so the next
// redraw reads them back.
bool Apply(App& app, PlotZoom& zoom, Ranges r) {
  auto& g = app.st.graph;
  if (!Fit(r.x0, r.x1, g.dblXminLimit, g.dblXmaxLimit) || !Fit(r.y10, r.y11, g.dblY1minDef, 1000000) ||
      !Fit(r.y20, r.y21, g.dblY2minDef, 1000000))
    return false;
  if (!zoom.before) zoom.before = Current(g);
  auto& f = app.ui.Form1;
  g.intXScale = g.intY1Scale = g.intY2Scale = 1;
  f.cboXScale.listIndex = f.cboY1Scale.listIndex = f.cboY2Scale.listIndex = 1;
  g.dblXmin = r.x0;
  g.dblXmax = r.x1;
  g.dblY1min = r.y10;
  g.dblY1max = r.y11;
  g.dblY2min = r.y20;
  g.dblY2max = r.y21;
  UpdateGraphFields(app);
  Redraw(app);
  return true;
}

}  // namespace

bool ZoomToRect(App& app, PlotZoom& zoom, double x0, double y0, double x1, double y1) {
  auto cut = [](double v) { return std::clamp(v, 0.0, 1000.0); };
  double ux0 = cut(std::min(x0, x1)), ux1 = cut(std::max(x0, x1));
  double uy0 = cut(std::min(y0, y1)), uy1 = cut(std::max(y0, y1));
  if (ux1 - ux0 < 10 || uy1 - uy0 < 10) return false;
  const auto& g = app.st.graph;
  return Apply(app, zoom,
               {ValueAt(ux0, g.dblXmin, g.dblXmax), ValueAt(ux1, g.dblXmin, g.dblXmax),
                ValueAt(uy0, g.dblY1min, g.dblY1max), ValueAt(uy1, g.dblY1min, g.dblY1max),
                ValueAt(uy0, g.dblY2min, g.dblY2max), ValueAt(uy1, g.dblY2min, g.dblY2max)});
}

bool ZoomAbout(App& app, PlotZoom& zoom, double x, double y, double factor) {
  if (x < 0 || x > 1000 || y < 0 || y > 1000 || !(factor > 0) || !std::isfinite(factor)) return false;
  const auto& g = app.st.graph;
  auto about = [factor](double u, double min, double max, double& lo, double& hi) {
    double p = ValueAt(u, min, max);
    lo = p - (p - min) * factor;
    hi = p + (max - p) * factor;
  };
  Ranges r;
  about(x, g.dblXmin, g.dblXmax, r.x0, r.x1);
  about(y, g.dblY1min, g.dblY1max, r.y10, r.y11);
  about(y, g.dblY2min, g.dblY2max, r.y20, r.y21);
  return Apply(app, zoom, r);
}

bool ResetZoom(App& app, PlotZoom& zoom) {
  if (!zoom.before) return false;
  const PlotScaling s = *zoom.before;
  zoom.before.reset();
  auto& g = app.st.graph;
  auto& f = app.ui.Form1;
  g.intXScale = s.intXScale;
  g.intY1Scale = s.intY1Scale;
  g.intY2Scale = s.intY2Scale;
  f.cboXScale.listIndex = s.intXScale;
  f.cboY1Scale.listIndex = s.intY1Scale;
  f.cboY2Scale.listIndex = s.intY2Scale;
  g.dblXmin = s.dblXmin;
  g.dblXmax = s.dblXmax;
  g.dblY1min = s.dblY1min;
  g.dblY1max = s.dblY1max;
  g.dblY2min = s.dblY2min;
  g.dblY2max = s.dblY2max;
  UpdateGraphFields(app);
  Redraw(app);
  return true;
}

}  // namespace kelvaro
