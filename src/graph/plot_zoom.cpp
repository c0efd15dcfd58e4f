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

// What each axis may show: X within the measurement type's limits, Y from
// its default minimum up to what the Y fields accept.
struct Allowed {
  double lowest, highest;
};
Allowed AllowedX(const GraphSettings& g) { return {g.dblXminLimit, g.dblXmaxLimit}; }
Allowed AllowedY1(const GraphSettings& g) { return {g.dblY1minDef, 1000000}; }
Allowed AllowedY2(const GraphSettings& g) { return {g.dblY2minDef, 1000000}; }

// Zoomed ranges cut to what the axes allow; false when one has nothing left.
bool FitAll(const GraphSettings& g, Ranges& r) {
  const Allowed x = AllowedX(g), y1 = AllowedY1(g), y2 = AllowedY2(g);
  return Fit(r.x0, r.x1, x.lowest, x.highest) && Fit(r.y10, r.y11, y1.lowest, y1.highest) &&
         Fit(r.y20, r.y21, y2.lowest, y2.highest);
}

// Applies new ranges with every axis Manual, through the controls so the next
// redraw reads them back.
void Apply(App& app, PlotZoom& zoom, const Ranges& r) {
  auto& g = app.st.graph;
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
}

// How far, in plot units, a range may shift towards smaller values (down,
// <= 0) and larger ones (up, >= 0) and stay allowed. A range already beyond a
// limit may come back but not go further out.
struct Room {
  double down, up;
};
Room RoomOf(double min, double max, Allowed a) {
  const double w = max - min;
  if (!(w > 0) || !std::isfinite(w)) return {0, 0};
  return {std::min(0.0, (a.lowest - min) / w * 1000), std::max(0.0, (a.highest - max) / w * 1000)};
}

// The range shifted by u plot units, kept to the room it has; one that
// reaches a limit ends on it exactly.
void Shift(double u, Allowed a, double& min, double& max) {
  const Room room = RoomOf(min, max, a);
  double by = u / 1000 * (max - min);
  if (room.down < 0 && u <= room.down)
    by = a.lowest - min;
  else if (room.up > 0 && u >= room.up)
    by = a.highest - max;
  else if (u < room.down || u > room.up)
    by = 0;
  min += by;
  max += by;
}

}  // namespace

bool ZoomToRect(App& app, PlotZoom& zoom, double x0, double y0, double x1, double y1) {
  auto cut = [](double v) { return std::clamp(v, 0.0, 1000.0); };
  double ux0 = cut(std::min(x0, x1)), ux1 = cut(std::max(x0, x1));
  double uy0 = cut(std::min(y0, y1)), uy1 = cut(std::max(y0, y1));
  if (ux1 - ux0 < 10 || uy1 - uy0 < 10) return false;
  const auto& g = app.st.graph;
  Ranges r{ValueAt(ux0, g.dblXmin, g.dblXmax), ValueAt(ux1, g.dblXmin, g.dblXmax),
           ValueAt(uy0, g.dblY1min, g.dblY1max), ValueAt(uy1, g.dblY1min, g.dblY1max),
           ValueAt(uy0, g.dblY2min, g.dblY2max), ValueAt(uy1, g.dblY2min, g.dblY2max)};
  if (!FitAll(g, r)) return false;
  Apply(app, zoom, r);
  return true;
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
  if (!FitAll(g, r)) return false;
  Apply(app, zoom, r);
  return true;
}

bool PanBy(App& app, PlotZoom& zoom, double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  const auto& g = app.st.graph;
  // The drawn Y axes stop together; an axis not drawn follows as far as its
  // own limits let it.
  const bool y1Drawn = g.intY1Var != 0 || g.intY2Var == 0, y2Drawn = g.intY2Var != 0 || g.intY1Var == 0;
  Room joint{-HUGE_VAL, HUGE_VAL};
  for (auto [drawn, room] : {std::pair{y1Drawn, RoomOf(g.dblY1min, g.dblY1max, AllowedY1(g))},
                             std::pair{y2Drawn, RoomOf(g.dblY2min, g.dblY2max, AllowedY2(g))}}) {
    if (!drawn) continue;
    joint.down = std::max(joint.down, room.down);
    joint.up = std::min(joint.up, room.up);
  }
  const double uy = std::clamp(dy, joint.down, joint.up);
  Ranges r{g.dblXmin, g.dblXmax, g.dblY1min, g.dblY1max, g.dblY2min, g.dblY2max};
  Shift(dx, AllowedX(g), r.x0, r.x1);
  Shift(uy, AllowedY1(g), r.y10, r.y11);
  Shift(uy, AllowedY2(g), r.y20, r.y21);
  if (r.x0 == g.dblXmin && r.y10 == g.dblY1min && r.y20 == g.dblY2min) return false;
  // Every width stays as it was, also of a range that began beyond a limit.
  Apply(app, zoom, r);
  return true;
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
