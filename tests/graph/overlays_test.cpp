// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "common/number_text.h"
#include "graph/draw_picture.h"
#include "graph/picture_fixture.h"
#include "graph/overlays.h"
#include "measure/resets.h"
#include "windows/main_window_logic.h"
#include "windows/startup.h"
#include "support/family_fixture.h"
#include "support/fakes.h"
#include "windows/graph_window_logic.h"

namespace kelvaro {
namespace {

using Kind = test::RecordingCanvas::Kind;
using Op = test::RecordingCanvas::Op;

struct OverlayFixture : test::PictureFixtureBase {
  std::vector<Op> linesOf(std::uint32_t rgb) const {
    std::vector<Op> r;
    for (auto& o : t.canvas.of(Kind::Line))
      if (o.rgb == rgb) r.push_back(o);
    return r;
  }
  const Op* text(const std::string& s) const {
    for (auto& o : t.canvas.ops)
      if (o.kind == Kind::Text && o.text == s) return &o;
    return nullptr;
  }
};

TEST_F(OverlayFixture, NoHyperbolaForPmaxZero) {
  PlotPmax(app, 0, 300, 0, 200);
  EXPECT_TRUE(t.canvas.ops.empty());
}

TEST_F(OverlayFixture, OneWattHyperbolaEntersAtTheTopEdge) {
  g.dblPmax = 1;
  g.context.strPmax = "1.0";
  PlotPmax(app, 0, 300, 0, 200);
  auto lines = linesOf(kRed);
  ASSERT_GE(lines.size(), 90u);
  // 1000 mW / 200 mA = 5 V: the first segment starts on the frame's top edge.
  EXPECT_EQ(lines.front().x1, RoundToInt(5.0 / 300 * 1000));
  EXPECT_EQ(lines.front().y1, 1000);
  // The last segment starts below 300 V; each is 3 V long.
  EXPECT_LT(lines.back().x1, 1000);
  EXPECT_GT(lines.back().x2, 1000);
  ASSERT_NE(text("Pmax (W):"), nullptr);
  EXPECT_EQ(text("Pmax (W):")->x1, 1150);
  ASSERT_NE(text("1.0"), nullptr);  // the field as typed
  EXPECT_EQ(text("1.0")->y1, 120);
  EXPECT_EQ(text("1.0")->rgb, kRed);
}

TEST_F(OverlayFixture, LoadLineOnlyWhileTheDistortionWindowIsOpen) {
  app.dist.dblDistVsupply = 300;
  app.dist.dblDistRload = 1.5;
  PlotRload2(app, 0, 300, 0, 200);
  EXPECT_TRUE(t.canvas.ops.empty());
  g.context.blnDistShown = true;
  app.dist.dblDistVaMin = 100;
  app.dist.dblDistVaMax = 200;
  PlotRload2(app, 0, 300, 0, 200);
  auto green = linesOf(kGreen), black = linesOf(kBlack);
  // The segment at 0 V (I = 200 mA, the axis maximum) is skipped.
  ASSERT_FALSE(green.empty());
  EXPECT_EQ(green.front().x1, 10);
  EXPECT_EQ(green.front().y1, 990);
  EXPECT_EQ(green.size() + black.size(), 99u);
  EXPECT_EQ(black.size(), 33u);  // 102, 105, ..., 198 V lie in the swing
  ASSERT_NE(text("Rload (k):"), nullptr);
  ASSERT_NE(text(" 1.5 "), nullptr);
  EXPECT_EQ(text(" 1.5 ")->y1, -20);
  // After a failed analysis all of it is green.
  app.dist.blnError = true;
  t.canvas.ops.clear();
  PlotRload2(app, 0, 300, 0, 200);
  EXPECT_EQ(linesOf(kGreen).size(), 99u);
}

TEST_F(OverlayFixture, OverlaysOnlyWithMeasuredY1AndAnodeOrScreenAsX) {
  g.dblPmax = 1;
  f.txtPmax.text = "1";
  app.ui.frmDist.window.loaded = true;
  RedrawPlot(app);
  EXPECT_NE(text("Pmax (W):"), nullptr);
  EXPECT_NE(text("Rload (k):"), nullptr);
  f.cboY1Var.listIndex = 6;  // stored Ia
  t.canvas.ops.clear();
  RedrawPlot(app);
  EXPECT_EQ(text("Pmax (W):"), nullptr);
  f.cboY1Var.listIndex = 1;
  g.intXcol = 4;
  t.canvas.ops.clear();
  RedrawPlot(app);
  EXPECT_EQ(text("Pmax (W):"), nullptr);
  EXPECT_EQ(text("Rload (k):"), nullptr);
}

TEST_F(OverlayFixture, CursorReadsTheNearestCurveAtTheClickedX) {
  f.cboXScale.listIndex = 1;
  f.cboY1Scale.listIndex = 1;
  g.dblXmin = 0;
  g.dblXmax = 200;
  g.dblY1min = 0;
  g.dblY1max = 40;
  // At 100 V the curves of Vg = 0, -2 and -4 carry 3.35, 1.56 and 0.3 mA,
  // that is 84, 39 and 8 plot units: a click at 45 is nearest to Vg = -2.
  app.st.cursor = {500, 45, true};
  RedrawPlot(app);
  test::Family fam;
  double y = test::TubeIa(fam, 100, -2);
  std::optional<Op> readOut;
  for (auto& o : t.canvas.of(Kind::Text))
    if (o.text.rfind("X= ", 0) == 0) readOut = o;
  ASSERT_TRUE(readOut);
  EXPECT_EQ(readOut->text, "X=  100   Y1=" + PrintText(Decimals(y, 1)));
  EXPECT_EQ(readOut->x1, 950);
  EXPECT_EQ(readOut->y1, -125);
  auto dots = t.canvas.of(Kind::Circle);
  ASSERT_FALSE(dots.empty());
  const Op dot = dots.back();
  EXPECT_EQ(dot.x1, 500);
  EXPECT_EQ(dot.y1, RoundHalfEven(y * 1000 / 40));
  EXPECT_EQ(dot.r, 8);
  EXPECT_EQ(dot.fill, kRed);
  EXPECT_EQ(dot.rgb, kBlack);
  auto cursorLine = std::find_if(t.canvas.ops.begin(), t.canvas.ops.end(), [](const Op& o) {
    return o.kind == Kind::Line && o.style == LineStyle::Dot && o.x1 == 500 && o.x2 == 500;
  });
  ASSERT_NE(cursorLine, t.canvas.ops.end());
  EXPECT_EQ(cursorLine->rgb, kRed) << "not the grid's green";
  // Beside the mark: the curve and both values with units, to the axes'
  // resolution (X on 0..200 V to 0.1 V, Ia on 0..40 mA to 0.01 mA).
  char ia[16];
  std::snprintf(ia, sizeof ia, "%.2f", y);
  const Op* tip = text(std::string("Vg -2 V: Va 100.0 V, Ia ") + ia + " mA");
  ASSERT_NE(tip, nullptr);
  EXPECT_GT(tip->x1, 500);
  EXPECT_GT(tip->y1, dot.y1);
}

// The arrow keys on the plot: the first press puts the mark on the first
// point of the first curve, Left and Right walk the points of its curve and
// stop at its ends, Up and Down go to the curve above or below at the same
// point. The read-out the picture shows is kept for the window's label.
TEST_F(OverlayFixture, ArrowKeysWalkThePointsAndTheCurves) {
  f.cboXScale.listIndex = 1;
  f.cboY1Scale.listIndex = 1;
  g.dblXmin = 0;
  g.dblXmax = 300;
  g.dblY1min = 0;
  g.dblY1max = 40;
  RedrawPlot(app);
  const test::Family fam;
  struct Step {
    int points, curves;
    int row;  // where the mark is then: curve k's point i is row 31 k + i
    double vg;
  };
  const Step steps[] = {
      {1, 0, 0, 0},      // placed, not moved
      {3, 0, 3, 0},      // along the curve
      {-10, 0, 0, 0},    // not past its start
      {20, 0, 20, 0},    // Va 200 V
      {0, -1, 51, -2},   // the curve below at the same point
      {0, -1, 82, -4},
      {0, 1, 51, -2},    // and back up
      {0, 1, 20, 0},
      {0, 1, 20, 0},     // none above the top curve
      {100, 0, 30, 0},   // not past its end: the last point has its mark too
  };
  for (const Step& st : steps) {
    SCOPED_TRACE("to row " + std::to_string(st.row));
    t.canvas.ops.clear();
    ASSERT_TRUE(StepPlotCursor(app, st.points, st.curves));
    RedrawPlot(app);
    const auto& cur = app.st.cursor;
    ASSERT_TRUE(cur.blnCursor);
    EXPECT_EQ(cur.intKeyRow, st.row);
    const double va = 10.0 * (st.row % 31);
    EXPECT_DOUBLE_EQ(cur.dblCursorV, va);
    char expected[80];
    std::snprintf(expected, sizeof expected, "Vg %g V: Va %.1f V, Ia %.2f mA", st.vg, va, test::TubeIa(fam, va, st.vg));
    EXPECT_EQ(cur.strTip, expected);
    EXPECT_NE(text(expected), nullptr) << "the picture shows the same read-out";
  }
  // A click puts the mark anew; the next key starts from the point nearest it.
  app.st.cursor = {500, static_cast<int>(RoundHalfEven(test::TubeIa(fam, 150, -4) * 1000 / 40)), true};
  RedrawPlot(app);
  ASSERT_TRUE(StepPlotCursor(app, 0, 0));
  EXPECT_EQ(app.st.cursor.intKeyRow, 31 * 2 + 15);
  // No curve on either axis: nothing to walk.
  ClearMeasData(app);
  app.st.cursor = {};
  RedrawPlot(app);
  EXPECT_FALSE(StepPlotCursor(app, 1, 0));
  EXPECT_FALSE(app.st.cursor.blnCursor);
  EXPECT_TRUE(app.st.cursor.strTip.empty());
}

TEST_F(OverlayFixture, CursorLooksAtY2WhenItIsCloser) {
  f.cboXScale.listIndex = 1;
  f.cboY1Scale.listIndex = 1;
  f.cboY2Scale.listIndex = 1;
  f.cboY2Var.listIndex = 2;  // Is, a fifth of Ia
  g.dblXmin = 0;
  g.dblXmax = 200;
  g.dblY1min = 0;
  g.dblY1max = 200;
  g.dblY2min = 0;
  g.dblY2max = 2;
  // Vg = -4 curve at 100 V: Ia 0.3 mA; Is 0.06 mA is 30 plot units up on Y2.
  app.st.cursor = {500, 30, true};
  RedrawPlot(app);
  bool y2 = false;
  for (auto& o : t.canvas.of(Kind::Text)) y2 |= o.text.find("  Y2=") != std::string::npos;
  EXPECT_TRUE(y2);
}

TEST_F(OverlayFixture, NoReadOutWhereNoCurvePasses) {
  f.cboXScale.listIndex = 1;
  g.dblXmin = 0;
  g.dblXmax = 1000;
  g.dblXmaxLimit = 1000;
  app.st.cursor = {900, 300, true};  // 900 V, beyond the 300 V sweep
  RedrawPlot(app);
  EXPECT_TRUE(t.canvas.of(Kind::Circle).size() == 5u * 31u);  // only the markers
  for (auto& o : t.canvas.of(Kind::Text)) EXPECT_NE(o.text.rfind("X= ", 0), 0u);
}

TEST_F(OverlayFixture, ClickInsideSetsTheCursorAndOutsideClearsIt) {
  g.dblXmaxLimit = 1000;  // the family sweeps Va, the start-up type Vg
  RedrawPlot(app);       // the fields show the axes in use
  f.cboXScale.listIndex = 1;
  int redraws = 0;
  app.drawPicture = [&](App& a) {
    ++redraws;
    RedrawPlot(a);
  };
  PicScreen_MouseDown(app, 499.5, 250.5);
  EXPECT_EQ(app.st.cursor.intCursorX, 500);  // halves to even
  EXPECT_EQ(app.st.cursor.intCursorY, 250);
  EXPECT_TRUE(app.st.cursor.blnCursor);
  EXPECT_GE(redraws, 1);
  for (auto [x, y] : {std::pair{-60.0, 500.0}, {500.0, -20.0}, {1000.6, 10.0}, {30.0, 1100.0}}) {
    PicScreen_MouseDown(app, 400, 400);
    ASSERT_TRUE(app.st.cursor.blnCursor);
    PicScreen_MouseDown(app, x, y);
    EXPECT_FALSE(app.st.cursor.blnCursor) << x << "," << y;
  }
  PicScreen_MouseDown(app, 1000.4, 0);
  EXPECT_TRUE(app.st.cursor.blnCursor);
  EXPECT_TRUE(t.msg.texts().empty()) << t.msg.texts().front();
}

}  // namespace
}  // namespace kelvaro
