// SPDX-License-Identifier: GPL-3.0-or-later
// Zooming and panning the plot: readable limits on 1-2-5 steps, how far the
// ranges move, where they stop, the cursor mark staying on its point, and
// the scaling that "Reset zoom" brings back.
#include "graph/plot_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <cstdio>
#include <string>

#include "common/number_text.h"
#include "graph/axes.h"
#include "graph/draw_picture.h"
#include "picture_fixture.h"
#include "support/family_fixture.h"
#include "windows/graph_window_logic.h"

namespace kelvaro {
namespace {

struct Pan : test::PictureFixtureBase {
  PlotZoom zoom;
  // Manual ranges inside known limits: X 0..200 of -50..300, Y from 0 up.
  void manual(double x0, double x1, double y10, double y11, double y20, double y21, int y2Var) {
    g.intXScale = g.intY1Scale = g.intY2Scale = 1;
    g.dblXminLimit = -50;
    g.dblXmaxLimit = 300;
    g.dblY1minDef = g.dblY2minDef = 0;
    g.dblXmin = x0, g.dblXmax = x1, g.dblY1min = y10, g.dblY1max = y11, g.dblY2min = y20, g.dblY2max = y21;
    g.intY1Var = 1;
    g.intY2Var = y2Var;
  }
};

TEST_F(Pan, MovesByTheGivenShareAndStopsAtTheAllowedLimits) {
  struct Range {
    double x0, x1, y10, y11, y20, y21;
  };
  struct Case {
    const char* what;
    Range from;
    int y2Var;
    double dx, dy;
    bool moved;
    Range to;
  };
  const Case cases[] = {
      {"a tenth to the right", {0, 200, 50, 150, 0, 200}, 0, 100, 0, true, {20, 220, 50, 150, 0, 200}},
      {"up and left", {0, 200, 50, 150, 10, 30}, 2, -250, 500, true, {-50, 150, 100, 200, 20, 40}},
      {"right, up to X max", {0, 200, 50, 150, 0, 200}, 0, 1000, 0, true, {100, 300, 50, 150, 0, 200}},
      {"left, down to X min", {0, 200, 50, 150, 0, 200}, 0, -1000, 0, true, {-50, 150, 50, 150, 0, 200}},
      {"down, to the Y1 minimum", {0, 200, 50, 150, 0, 200}, 0, 0, -1000, true, {0, 200, 0, 100, 0, 200}},
      // Y2 is not drawn: it stays at its minimum while Y1 moves on.
      {"down, hidden Y2 held", {0, 200, 50, 150, 0, 200}, 0, 0, -100, true, {0, 200, 40, 140, 0, 200}},
      // Both drawn: Y2 at its minimum holds Y1 too, so the curves stay together.
      {"down, drawn Y2 holds Y1", {0, 200, 50, 150, 0, 200}, 2, 0, -100, false, {0, 200, 50, 150, 0, 200}},
      {"at X max already", {100, 300, 50, 150, 0, 200}, 0, 100, 0, false, {100, 300, 50, 150, 0, 200}},
      // A range already beyond a limit may come back, and keeps its width.
      {"back from beyond X min", {-80, 100, 50, 150, 0, 200}, 0, 100, 0, true, {-62, 118, 50, 150, 0, 200}},
      {"further beyond X min", {-80, 100, 50, 150, 0, 200}, 0, -100, 0, false, {-80, 100, 50, 150, 0, 200}},
      {"no distance", {0, 200, 50, 150, 0, 200}, 0, 0, 0, false, {0, 200, 50, 150, 0, 200}},
      {"not a number", {0, 200, 50, 150, 0, 200}, 0, NAN, 100, false, {0, 200, 50, 150, 0, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zoom = {};
    manual(c.from.x0, c.from.x1, c.from.y10, c.from.y11, c.from.y20, c.from.y21, c.y2Var);
    EXPECT_EQ(PanBy(app, zoom, c.dx, c.dy), c.moved);
    EXPECT_NEAR(g.dblXmin, c.to.x0, 1e-9);
    EXPECT_NEAR(g.dblXmax, c.to.x1, 1e-9);
    EXPECT_NEAR(g.dblY1min, c.to.y10, 1e-9);
    EXPECT_NEAR(g.dblY1max, c.to.y11, 1e-9);
    EXPECT_NEAR(g.dblY2min, c.to.y20, 1e-9);
    EXPECT_NEAR(g.dblY2max, c.to.y21, 1e-9);
    EXPECT_EQ(zoom.before.has_value(), c.moved) << "only a pan that moved is undone by Reset zoom";
  }
  // The edge is met exactly, so the fields show the limit itself.
  manual(0, 200, 50, 150, 0, 200, 0);
  PanBy(app, zoom, 1000, -1000);
  EXPECT_EQ(f.txtXmax.text, "300");
  EXPECT_EQ(f.txtY1min.text, "0");
}

TEST_F(Pan, SwitchesToManualAndResetBringsBackTheScalingFromBeforeTheFirstZoomOrPan) {
  // The family's own scaling: X tracks the sweep, both Y axes automatic.
  g.dblXminLimit = -100;
  g.dblXmaxLimit = 300;  // the family's Va range
  Redraw(app);
  const double x0 = g.dblXmin, x1 = g.dblXmax, y1max = g.dblY1max;
  ASSERT_EQ(g.intXScale, 0);
  ASSERT_EQ(g.intY1Scale, 0);
  ASSERT_EQ(g.intY2Scale, 0);

  ASSERT_TRUE(PanBy(app, zoom, -100, 100));
  EXPECT_EQ(g.intXScale, 1);
  EXPECT_EQ(g.intY1Scale, 1);
  EXPECT_EQ(g.intY2Scale, 1);
  EXPECT_EQ(f.cboXScale.listIndex, 1);
  EXPECT_EQ(f.cboY1Scale.listIndex, 1);
  EXPECT_EQ(f.cboY2Scale.listIndex, 1);
  EXPECT_NEAR(g.dblXmin, x0 - (x1 - x0) / 10, 1e-9);
  // A tenth of the Y1 range, to the nearest granule of the pan.
  EXPECT_NEAR(g.dblY1max, y1max * 1.1, PanGranule(g.dblY1min, g.dblY1max, g.intY1major) / 2 + 1e-9);
  EXPECT_EQ(f.txtXmin.text, FieldText(g.dblXmin));
  // The redraw keeps the panned ranges rather than tracking the sweep again.
  Redraw(app);
  EXPECT_NEAR(g.dblXmin, x0 - (x1 - x0) / 10, 1e-9);

  // Zoom and pan on top of it: Reset goes back past all of them at once.
  ASSERT_TRUE(ZoomAbout(app, zoom, 500, 500, 0.5));
  ASSERT_TRUE(PanBy(app, zoom, 100, 0));
  ASSERT_TRUE(ResetZoom(app, zoom));
  EXPECT_EQ(g.intXScale, 0);
  EXPECT_EQ(g.intY1Scale, 0);
  EXPECT_EQ(f.cboY2Scale.listIndex, 0);
  EXPECT_DOUBLE_EQ(g.dblXmin, x0);
  EXPECT_DOUBLE_EQ(g.dblXmax, x1);
  EXPECT_DOUBLE_EQ(g.dblY1max, y1max);
  EXPECT_FALSE(ResetZoom(app, zoom));

  // "Track" chosen again after a pan brings the sweep's range back.
  ASSERT_TRUE(PanBy(app, zoom, -100, 0));
  ASSERT_NEAR(g.dblXmin, x0 - (x1 - x0) / 10, 1e-9);
  ASSERT_NEAR(g.dblXmax, x1 - (x1 - x0) / 10, 1e-9);
  f.cboXScale.listIndex = 0;
  Redraw(app);
  EXPECT_DOUBLE_EQ(g.dblXmin, x0);
  EXPECT_DOUBLE_EQ(g.dblXmax, x1);
}


// Significant digits of a label as the plot prints it (trailing zeros of a
// whole number do not count: "250" is 2, "244.5" is 4).
int LabelDigits(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", std::fabs(v));
  std::string s = buf;
  if (s.find('e') != std::string::npos) return 99;
  const auto dot = s.find('.');
  std::string digits = dot == std::string::npos ? s : s.substr(0, dot) + s.substr(dot + 1);
  digits.erase(0, digits.find_first_not_of('0'));
  if (dot == std::string::npos) digits.erase(digits.find_last_not_of('0') + 1);
  return std::max<int>(1, static_cast<int>(digits.size()));
}

// The axis min..max in n intervals reads well: a 1-2-5 step, limits on it,
// 1..10 intervals, labels of at most 4 significant digits.
::testing::AssertionResult Readable(double min, double max, int n) {
  if (n < 1 || n > 10) return ::testing::AssertionFailure() << n << " intervals";
  const double step = (max - min) / n;
  const double mant = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
  if (std::fabs(mant - 1) > 1e-6 && std::fabs(mant - 2) > 1e-6 && std::fabs(mant - 5) > 1e-6)
    return ::testing::AssertionFailure() << "step " << step << " of " << min << ".." << max;
  for (double v : {min, max})
    if (std::fabs(v / step - std::round(v / step)) > 1e-6)
      return ::testing::AssertionFailure() << v << " is not on the step " << step;
  for (int i = 0; i <= n; ++i) {
    const double label = TickValue(min, max, n, i);
    if (LabelDigits(label) > 4) return ::testing::AssertionFailure() << "label " << PrintText(label);
  }
  return ::testing::AssertionSuccess();
}

TEST(NiceRange, PutsTheLimitsOnA125StepWithinTheAllowedOnes) {
  const auto out = NiceRounding::Outward, near = NiceRounding::Nearest, in = NiceRounding::Inward;
  struct Case {
    const char* what;
    double lo, hi, lowest, highest;
    NiceRounding rounding;
    bool some;
    double min, max;
    int n;
  };
  const Case cases[] = {
      {"the raw limits of a zoom", 0.3, 4.01108033240997, 0, 1000, out, true, 0, 4.5, 9},
      {"to the nearest step", 36, 164, 0, 1000, near, true, 40, 160, 6},
      {"inwards", 36, 164, 0, 1000, in, true, 40, 160, 6},
      {"cut to the allowed limits", -12, 3, -10, 0, out, true, -10, 0, 10},
      {"tenths without rounding noise", 0.1, 0.7, 0, 1000, near, true, 0.1, 0.7, 6},
      {"small currents", 0.0123, 0.0311, 0, 1000, out, true, 0.012, 0.032, 10},
      // 244.12 .. 244.17 would need five digits: the step stays at 0.1.
      {"as deep as four digits go", 244.12, 244.17, 0, 300, out, true, 244.1, 244.2, 1},
      {"deeper than four digits", 1000.01, 1000.02, 0, 2000, near, false, 0, 0, 0},
      {"outside the limits", 400, 500, 0, 300, out, false, 0, 0, 0},
      {"no range", 5, 5, 0, 300, out, false, 0, 0, 0},
      {"not a number", NAN, 5, 0, 300, out, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto n = NiceRange(c.lo, c.hi, c.lowest, c.highest, c.rounding);
    ASSERT_EQ(n.has_value(), c.some);
    if (!n) continue;
    EXPECT_EQ(n->min, c.min);
    EXPECT_EQ(n->max, c.max);
    EXPECT_EQ(n->intervals, c.n);
    EXPECT_TRUE(Readable(n->min, n->max, n->intervals));
  }
}

struct Zoom : Pan {
  void SetUp() override {
    Pan::SetUp();
    g.dblXminLimit = 0;
    g.dblXmaxLimit = 300;  // the family's Va range
    Redraw(app);
  }
  ::testing::AssertionResult allReadable() {
    for (auto [min, max, n] : {std::tuple{g.dblXmin, g.dblXmax, g.intXmajor},
                               std::tuple{g.dblY1min, g.dblY1max, g.intY1major}}) {
      auto r = Readable(min, max, n);
      if (!r) return r;
    }
    // The boxes show the limits as they are, which are short.
    for (const auto* box : {&f.txtXmin, &f.txtXmax, &f.txtY1min, &f.txtY1max})
      if (box->text.size() > 6) return ::testing::AssertionFailure() << "box shows " << box->text;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(Zoom, WheelInAndOutKeepsLabelsShortAndThePointUnderThePointer) {
  const double x0 = g.dblXmin, x1 = g.dblXmax;
  // Wheel over 123 V at a third of the height, in until it stops, then out.
  const double u = (123 - x0) / (x1 - x0) * 1000;
  int in = 0;
  while (ZoomAbout(app, zoom, u, 333, 0.8)) {
    ++in;
    ASSERT_LT(in, 100) << "the zoom never stops";
    SCOPED_TRACE(in);
    ASSERT_TRUE(allReadable());
    EXPECT_EQ(g.intXScale, 1);
    // The value under the pointer stays within half a step of it, however
    // many notches it took to get here.
    const double step = (g.dblXmax - g.dblXmin) / g.intXmajor;
    EXPECT_NEAR(g.dblXmin + u / 1000 * (g.dblXmax - g.dblXmin), 123, step / 2 + 1e-9);
  }
  EXPECT_GT(in, 10);
  EXPECT_LE(g.dblXmax - g.dblXmin, 0.5) << "it went deep";
  int out = 0;
  while (ZoomAbout(app, zoom, 500, 500, 1.25)) {
    ++out;
    ASSERT_LT(out, 100);
    ASSERT_TRUE(allReadable());
  }
  // Out as far as the limits allow: the whole sweep.
  EXPECT_EQ(g.dblXmin, 0);
  EXPECT_EQ(g.dblXmax, 300);
}

TEST_F(Zoom, RectangleIsWidenedToReadableLimitsAndStaysInView) {
  const double x0 = g.dblXmin, x1 = g.dblXmax, y0 = g.dblY1min, y1 = g.dblY1max;
  struct Rect {
    double ux0, uy0, ux1, uy1;
  };
  for (Rect r : {Rect{123, 456, 789, 901}, Rect{901, 13, 877, 30}, Rect{-50, 0.5, 432.1, 50}}) {
    SCOPED_TRACE(r.ux0);
    ResetZoom(app, zoom);
    ASSERT_TRUE(ZoomToRect(app, zoom, r.ux0, r.uy0, r.ux1, r.uy1));
    EXPECT_TRUE(allReadable());
    auto value = [](double u, double a, double b) { return a + std::clamp(u, 0.0, 1000.0) / 1000 * (b - a); };
    EXPECT_LE(g.dblXmin, value(std::min(r.ux0, r.ux1), x0, x1) + 1e-9);
    EXPECT_GE(g.dblXmax, value(std::max(r.ux0, r.ux1), x0, x1) - 1e-9);
    EXPECT_LE(g.dblY1min, value(std::min(r.uy0, r.uy1), y0, y1) + 1e-9);
    EXPECT_GE(g.dblY1max, value(std::max(r.uy0, r.uy1), y0, y1) - 1e-9);
    EXPECT_EQ(f.txtXmajor.text, FieldText(g.intXmajor));
  }
}

TEST_F(Zoom, SlowDragsAddUpAndPannedLabelsStayShort) {
  ASSERT_TRUE(ZoomAbout(app, zoom, 400, 400, 0.5));
  const double x0 = g.dblXmin, width = g.dblXmax - g.dblXmin;
  const double granule = PanGranule(g.dblXmin, g.dblXmax, g.intXmajor);
  // A hundred moves of a third of a plot unit each: most move nothing on
  // their own, together they move the axis by a thirtieth of its range.
  int moved = 0;
  for (int i = 0; i < 100; ++i) moved += PanBy(app, zoom, 1.0 / 3, 0);
  EXPECT_GT(moved, 0);
  EXPECT_LT(moved, 100);
  EXPECT_NEAR(g.dblXmin - x0, width / 30, granule / 2 + 1e-9);
  EXPECT_NEAR(g.dblXmax - g.dblXmin, width, 1e-9);
  for (int i = 0; i <= g.intXmajor; ++i) EXPECT_LE(LabelDigits(TickValue(g.dblXmin, g.dblXmax, g.intXmajor, i)), 4);
  EXPECT_LE(f.txtXmin.text.size(), 6u) << f.txtXmin.text;
  // A value typed meanwhile is where the next pan starts from.
  g.dblXmin = 100;
  g.dblXmax = 100 + width;
  ASSERT_TRUE(PanBy(app, zoom, 100, 0));
  EXPECT_NEAR(g.dblXmin, 100 + width / 10, granule / 2 + 1e-9);
}

TEST_F(Zoom, CursorMarkStaysOnItsPointThroughZoomAndPan) {
  // On the Vg = -2 curve at 100 V.
  const double u = (100 - g.dblXmin) / (g.dblXmax - g.dblXmin) * 1000;
  const double ia = test::TubeIa(test::Family{}, 100, -2);
  const double v = (ia - g.dblY1min) / (g.dblY1max - g.dblY1min) * 1000;
  app.st.cursor = {static_cast<int>(std::lround(u)), static_cast<int>(std::lround(v)), true};
  Redraw(app);
  auto mark = [&]() -> std::optional<std::pair<double, double>> {
    // The mark is the last circle drawn, of radius 8.
    std::optional<std::pair<double, double>> at;
    for (auto& o : t.canvas.of(test::RecordingCanvas::Kind::Circle))
      if (o.r == 8) at = {g.dblXmin + o.x1 / 1000 * (g.dblXmax - g.dblXmin),
                          g.dblY1min + o.y1 / 1000 * (g.dblY1max - g.dblY1min)};
    return at;
  };
  auto first = mark();
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->second, ia, (g.dblY1max - g.dblY1min) / 1000);
  const double firstHalfUnit = (g.dblY1max - g.dblY1min) / 2000;
  // Each near the mark, so that it stays in view.
  const auto& cur = app.st.cursor;
  const std::pair<const char*, std::function<bool()>> moves[] = {
      {"wheel in", [&] { return ZoomAbout(app, zoom, cur.intCursorX + 50, cur.intCursorY + 50, 0.5); }},
      {"wheel in again", [&] { return ZoomAbout(app, zoom, cur.intCursorX - 80, cur.intCursorY + 20, 0.7); }},
      {"pan", [&] { return PanBy(app, zoom, -150, -60); }},
      {"rectangle",
       [&] { return ZoomToRect(app, zoom, cur.intCursorX - 300, cur.intCursorY - 300, cur.intCursorX + 200, 900); }},
      {"reset", [&] { return ResetZoom(app, zoom); }},
  };
  for (const auto& [what, move] : moves) {
    SCOPED_TRACE(what);
    t.canvas.ops.clear();
    ASSERT_TRUE(move());
    auto now = mark();
    ASSERT_TRUE(now) << "the point is still in view";
    // Where it was, within half a plot unit of the axes as they are now.
    EXPECT_NEAR(now->first, first->first, (g.dblXmax - g.dblXmin) / 2000 + 1e-9);
    EXPECT_NEAR(now->second, first->second, firstHalfUnit + (g.dblY1max - g.dblY1min) / 2000 + 1e-9);
  }
  // A point carried out of view is not drawn, but the cursor is kept.
  t.canvas.ops.clear();
  ASSERT_TRUE(ZoomAbout(app, zoom, 1000, 1000, 0.2));
  EXPECT_FALSE(mark());
  EXPECT_TRUE(app.st.cursor.blnCursor);
}

}  // namespace
}  // namespace kelvaro
