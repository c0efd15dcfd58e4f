// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/plot_zoom.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvaro {
namespace {

// Labels may show this many significant digits at most; a zoom stops where
// more would be needed to tell two ticks apart.
constexpr int kLabelDigits = 4;

PlotScaling Current(const GraphSettings& g) {
  PlotScaling s;
  s.intXScale = g.intXScale, s.intY1Scale = g.intY1Scale, s.intY2Scale = g.intY2Scale;
  s.dblXmin = g.dblXmin, s.dblXmax = g.dblXmax, s.dblY1min = g.dblY1min, s.dblY1max = g.dblY1max;
  s.dblY2min = g.dblY2min, s.dblY2max = g.dblY2max;
  s.intXmajor = g.intXmajor, s.intY1major = g.intY1major, s.intY2major = g.intY2major;
  return s;
}

PlotRanges RangesOf(const GraphSettings& g) {
  return {g.dblXmin, g.dblXmax, g.dblY1min, g.dblY1max, g.dblY2min, g.dblY2max};
}

// A value of the axis at plot unit u (0..1000).
double ValueAt(double u, double min, double max) { return min + u / 1000.0 * (max - min); }

// floor(log10(v)) for v > 0, safe from log10's last-place errors at exact
// powers of ten.
int DecadeOf(double v) {
  int d = static_cast<int>(std::floor(std::log10(v)));
  if (std::pow(10.0, d + 1) <= v) ++d;
  if (std::pow(10.0, d) > v) --d;
  return d;
}

// 10^d, exact as a decimal would be for negative d too (0.1, not 0.1000..1).
double Power10(int d) { return d >= 0 ? std::pow(10.0, d) : 1 / std::pow(10.0, -d); }

// The shortest decimal within a few units of the last place of v, so the
// boxes and labels show 0.3 and not the 0.30000000000000004 that 3 x 0.1
// makes.
double Tidy(double v) {
  if (v == 0 || !std::isfinite(v)) return v == 0 ? 0 : v;  // never "-0"
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    const double r = std::strtod(buf, nullptr);
    if (std::fabs(r - v) <= 4 * DBL_EPSILON * std::fabs(v)) return r;
  }
  return v;
}

// Significant digits of the longest label between lo and hi when labels
// end at the digit of 10^d.
int DigitsNeeded(double lo, double hi, int d) {
  const double biggest = std::max(std::fabs(lo), std::fabs(hi));
  if (!(biggest > 0)) return 1;
  return std::max(1, DecadeOf(biggest) - d + 1);
}

// The new range of an axis, kept inside what the axis allows; false when
// nothing sensible is left.
bool Fit(double& lo, double& hi, double lowest, double highest) {
  lo = std::max(lo, lowest);
  hi = std::min(hi, highest);
  return std::isfinite(lo) && std::isfinite(hi) && hi > lo && (hi - lo) > 1e-9 * std::max(1.0, std::fabs(hi));
}

// What each axis may show: X within the measurement type's limits, Y from
// its default minimum up to what the Y fields accept.
struct Allowed {
  double lowest, highest;
};
Allowed AllowedX(const GraphSettings& g) { return {g.dblXminLimit, g.dblXmaxLimit}; }
Allowed AllowedY1(const GraphSettings& g) { return {g.dblY1minDef, 1000000}; }
Allowed AllowedY2(const GraphSettings& g) { return {g.dblY2minDef, 1000000}; }

// Readable ranges of all three axes.
struct NiceAxes {
  NiceAxis x, y1, y2;
};

// Applies new ranges with every axis Manual.
void Apply(GraphSettings& g, PlotZoom& zoom, const PlotRanges& r, const int majors[3]) {
  if (!zoom.before) zoom.before = Current(g);
  g.intXScale = g.intY1Scale = g.intY2Scale = 1;
  g.dblXmin = r.x0;
  g.dblXmax = r.x1;
  g.dblY1min = r.y10;
  g.dblY1max = r.y11;
  g.dblY2min = r.y20;
  g.dblY2max = r.y21;
  g.intXmajor = majors[0];
  g.intY1major = majors[1];
  g.intY2major = majors[2];
}

PlotRanges RangesOf(const NiceAxes& n) { return {n.x.min, n.x.max, n.y1.min, n.y1.max, n.y2.min, n.y2.max}; }

bool SameAs(const GraphSettings& g, const NiceAxes& n) {
  return RangesOf(g) == RangesOf(n) && n.x.intervals == g.intXmajor && n.y1.intervals == g.intY1major &&
         n.y2.intervals == g.intY2major;
}

// Shows the readable axes for where the axes really are (`exact`).
void ApplyNice(GraphSettings& g, PlotZoom& zoom, const NiceAxes& n, const PlotRanges& exact) {
  const int majors[3] = {n.x.intervals, n.y1.intervals, n.y2.intervals};
  zoom.exact = exact;
  zoom.shown = RangesOf(n);
  Apply(g, zoom, RangesOf(n), majors);
}

// Where the axes really are: what the last wheel notch or pan left, while
// they still show it, else what they show.
PlotRanges From(const PlotZoom& zoom, const PlotRanges& now) {
  return zoom.exact && zoom.shown == now ? *zoom.exact : now;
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

// The range a pan really reached, as the axis shows it: its lower limit on
// the pan's granule, the width it is shown with unchanged. Where the
// rounding would carry it past a limit the exact range is shown instead.
void Shown(double exactMin, double exactMax, double width, int intervals, Allowed a, double& min, double& max) {
  const double granule = PanGranule(exactMin, exactMin + width, intervals);
  if (!(granule > 0) || !std::isfinite(width)) {
    min = exactMin, max = exactMax;
    return;
  }
  const double lo = Tidy(std::round(exactMin / granule) * granule);
  const double hi = Tidy(lo + width);
  const bool out = (lo < a.lowest && lo < exactMin) || (hi > a.highest && hi > exactMax);
  min = out ? exactMin : lo;
  max = out ? exactMax : hi;
}

}  // namespace

std::optional<NiceAxis> NiceRange(double lo, double hi, double lowest, double highest, NiceRounding rounding) {
  if (!Fit(lo, hi, lowest, highest)) return std::nullopt;
  const double span = hi - lo;
  // Steps 1, 2, 5 x 10^d, numbered 3d, 3d + 1, 3d + 2; the first tried is
  // the finest that can give 10 intervals or fewer.
  int i = 3 * DecadeOf(span / 10);
  static const double kMantissa[3] = {1, 2, 5};
  auto step = [](int k, int& d) {
    d = k >= 0 ? k / 3 : -((-k + 2) / 3);
    return kMantissa[k - 3 * d] * Power10(d);
  };
  for (int tries = 0; tries < 8; ++tries, ++i) {
    int d;
    const double s = step(i, d);
    const double a = lo / s, b = hi / s;
    double ka, kb;
    switch (rounding) {
      case NiceRounding::Outward: ka = std::floor(a + 1e-9), kb = std::ceil(b - 1e-9); break;
      case NiceRounding::Nearest: ka = std::round(a), kb = std::round(b); break;
      default: ka = std::ceil(a - 1e-9), kb = std::floor(b + 1e-9); break;
    }
    // Inside the limits, a whole step in from one that is not on the step.
    if (ka * s < lowest - 1e-9 * s) ka = std::ceil(lowest / s - 1e-9);
    if (kb * s > highest + 1e-9 * s) kb = std::floor(highest / s + 1e-9);
    const double n = kb - ka;
    if (n < 1 || n > 10) continue;
    const double min = Tidy(ka * s), max = Tidy(kb * s);
    if (DigitsNeeded(min, max, d) > kLabelDigits) continue;
    return NiceAxis{min, max, static_cast<int>(n)};
  }
  return std::nullopt;
}

std::optional<NiceAxis> NiceAbout(double lo, double hi, double p, double u, double lowest, double highest) {
  if (!Fit(lo, hi, lowest, highest) || !std::isfinite(p) || !std::isfinite(u)) return std::nullopt;
  const double span = hi - lo;
  int i = 3 * DecadeOf(span / 10);
  static const double kMantissa[3] = {1, 2, 5};
  bool limited = false;
  for (int tries = 0; tries < 8; ++tries, ++i) {
    const int d = i >= 0 ? i / 3 : -((-i + 2) / 3);
    const double s = kMantissa[i - 3 * d] * Power10(d);
    const double n = std::round(span / s);
    if (n > 10) continue;
    if (n < 1) break;
    // The whole steps that put p nearest to u, inside the limits.
    double ka = std::round((p - u / 1000 * n * s) / s), kb = ka + n;
    if (ka * s < lowest - 1e-9 * s) ka = std::ceil(lowest / s - 1e-9), kb = ka + n;
    if (kb * s > highest + 1e-9 * s) {
      kb = std::floor(highest / s + 1e-9);
      ka = std::max(kb - n, std::ceil(lowest / s - 1e-9));
    }
    if (kb - ka < 1) break;
    const double min = Tidy(ka * s), max = Tidy(kb * s);
    if (DigitsNeeded(min, max, d) > kLabelDigits) {
      limited = true;
      continue;
    }
    return NiceAxis{min, max, static_cast<int>(kb - ka), limited};
  }
  return std::nullopt;
}

double PanGranule(double min, double max, int intervals) {
  const double width = max - min;
  if (intervals < 1 || !(width > 0) || !std::isfinite(width)) return 0;
  // A tenth of a step of 1, a twentieth of 2, a fifth of 5: the labels get
  // at most one digit more than the step's own, and a drag moves by a few
  // pixels at a time.
  int d = DecadeOf(width / intervals / 4);
  // A coarser shift where the finer one would lengthen the labels beyond
  // what a zoom allows; never coarser than the step's own decade.
  if (DigitsNeeded(min, max, d) > kLabelDigits) ++d;
  return Power10(d);
}

bool ZoomToRect(GraphSettings& g, PlotZoom& zoom, double x0, double y0, double x1, double y1) {
  auto cut = [](double v) { return std::clamp(v, 0.0, 1000.0); };
  double ux0 = cut(std::min(x0, x1)), ux1 = cut(std::max(x0, x1));
  double uy0 = cut(std::min(y0, y1)), uy1 = cut(std::max(y0, y1));
  if (ux1 - ux0 < 10 || uy1 - uy0 < 10) return false;
  const Allowed ax = AllowedX(g), ay1 = AllowedY1(g), ay2 = AllowedY2(g);
  // Widened to whole steps, so all of the rectangle stays in view.
  auto nice = [](double u0, double u1, double min, double max, Allowed a) {
    return NiceRange(ValueAt(u0, min, max), ValueAt(u1, min, max), a.lowest, a.highest, NiceRounding::Outward);
  };
  const auto x = nice(ux0, ux1, g.dblXmin, g.dblXmax, ax);
  const auto y1a = nice(uy0, uy1, g.dblY1min, g.dblY1max, ay1);
  const auto y2a = nice(uy0, uy1, g.dblY2min, g.dblY2max, ay2);
  if (!x || !y1a || !y2a) return false;
  const NiceAxes n{*x, *y1a, *y2a};
  if (SameAs(g, n)) return false;
  ApplyNice(g, zoom, n, RangesOf(n));
  return true;
}

bool ZoomAbout(GraphSettings& g, PlotZoom& zoom, double x, double y, double factor) {
  if (x < 0 || x > 1000 || y < 0 || y > 1000 || !(factor > 0) || !std::isfinite(factor) || factor == 1)
    return false;
  const PlotRanges now = RangesOf(g);
  const PlotRanges from = From(zoom, now);
  PlotRanges exact = from;
  // One axis about the value under the pointer; an axis that cannot be
  // labelled any finer, or has nothing left inside its limits, stays.
  auto about = [factor](double u, double& lo, double& hi, double shownMin, double shownMax, int major, Allowed a) {
    const double p = ValueAt(u, lo, hi);
    double l = p - (p - lo) * factor, h = p + (hi - p) * factor;
    std::optional<NiceAxis> n;
    if (Fit(l, h, a.lowest, a.highest)) n = NiceAbout(l, h, p, u, a.lowest, a.highest);
    if (!n) return NiceAxis{shownMin, shownMax, major};
    lo = l, hi = h;
    // As deep as the labels go: the axis is as wide as it is shown, about
    // the same value, so the first notch back out shows.
    if (n->limited) {
      lo = p - u / 1000 * (n->max - n->min);
      hi = lo + (n->max - n->min);
    }
    return *n;
  };
  const NiceAxes n{about(x, exact.x0, exact.x1, g.dblXmin, g.dblXmax, g.intXmajor, AllowedX(g)),
                   about(y, exact.y10, exact.y11, g.dblY1min, g.dblY1max, g.intY1major, AllowedY1(g)),
                   about(y, exact.y20, exact.y21, g.dblY2min, g.dblY2max, g.intY2major, AllowedY2(g))};
  if (SameAs(g, n)) {
    // Nothing to see yet: the next notch goes on from here.
    if (!(exact == from)) {
      zoom.exact = exact;
      zoom.shown = now;
    }
    return false;
  }
  ApplyNice(g, zoom, n, exact);
  return true;
}

bool PanBy(GraphSettings& g, PlotZoom& zoom, double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  const PlotRanges now = RangesOf(g);
  // Going on from where the last pan really was, while the axes still show
  // what it left them at.
  // A wheel zoom leaves the axes narrower or wider than they really are:
  // a pan then starts from what they show.
  PlotRanges from = From(zoom, now);
  auto sameWidth = [](double a0, double a1, double b0, double b1) {
    return std::fabs((a1 - a0) - (b1 - b0)) <= 1e-9 * std::fabs(b1 - b0);
  };
  if (!sameWidth(from.x0, from.x1, now.x0, now.x1) || !sameWidth(from.y10, from.y11, now.y10, now.y11) ||
      !sameWidth(from.y20, from.y21, now.y20, now.y21))
    from = now;
  // The drawn Y axes stop together; an axis not drawn follows as far as its
  // own limits let it.
  const bool y1Drawn = g.intY1Var != 0 || g.intY2Var == 0, y2Drawn = g.intY2Var != 0 || g.intY1Var == 0;
  Room joint{-HUGE_VAL, HUGE_VAL};
  for (auto [drawn, room] : {std::pair{y1Drawn, RoomOf(from.y10, from.y11, AllowedY1(g))},
                             std::pair{y2Drawn, RoomOf(from.y20, from.y21, AllowedY2(g))}}) {
    if (!drawn) continue;
    joint.down = std::max(joint.down, room.down);
    joint.up = std::min(joint.up, room.up);
  }
  const double uy = std::clamp(dy, joint.down, joint.up);
  PlotRanges exact = from;
  Shift(dx, AllowedX(g), exact.x0, exact.x1);
  Shift(uy, AllowedY1(g), exact.y10, exact.y11);
  Shift(uy, AllowedY2(g), exact.y20, exact.y21);
  PlotRanges shown;
  Shown(exact.x0, exact.x1, now.x1 - now.x0, g.intXmajor, AllowedX(g), shown.x0, shown.x1);
  Shown(exact.y10, exact.y11, now.y11 - now.y10, g.intY1major, AllowedY1(g), shown.y10, shown.y11);
  Shown(exact.y20, exact.y21, now.y21 - now.y20, g.intY2major, AllowedY2(g), shown.y20, shown.y21);
  zoom.exact = exact;
  zoom.shown = shown;
  // A shift smaller than the granule is kept for the next one.
  if (shown.x0 == now.x0 && shown.y10 == now.y10 && shown.y20 == now.y20) {
    zoom.shown = now;
    return false;
  }
  // Every width stays as it was, also of a range that began beyond a limit.
  const int majors[3] = {g.intXmajor, g.intY1major, g.intY2major};
  Apply(g, zoom, shown, majors);
  return true;
}

bool ResetZoom(GraphSettings& g, PlotZoom& zoom) {
  if (!zoom.before) return false;
  const PlotScaling s = *zoom.before;
  zoom = {};
  g.intXScale = s.intXScale;
  g.intY1Scale = s.intY1Scale;
  g.intY2Scale = s.intY2Scale;
  g.dblXmin = s.dblXmin;
  g.dblXmax = s.dblXmax;
  g.dblY1min = s.dblY1min;
  g.dblY1max = s.dblY1max;
  g.dblY2min = s.dblY2min;
  g.dblY2max = s.dblY2max;
  g.intXmajor = s.intXmajor;
  g.intY1major = s.intY1major;
  g.intY2major = s.intY2major;
  return true;
}

}  // namespace kelvaro
