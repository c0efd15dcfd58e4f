// SPDX-License-Identifier: GPL-3.0-or-later
// Panning the plot: how far the ranges move, where they stop, and the
// scaling that "Reset zoom" brings back.
#include "graph/plot_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/number_text.h"
#include "graph/draw_picture.h"
#include "picture_fixture.h"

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
  EXPECT_NEAR(g.dblY1max, y1max * 1.1, 1e-9);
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

}  // namespace
}  // namespace kelvaro
