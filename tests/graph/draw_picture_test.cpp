// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "common/number_text.h"
#include "graph/draw_picture.h"
#include "graph/picture_fixture.h"
#include "windows/startup.h"
#include "support/family_fixture.h"
#include "support/fakes.h"
#include "windows/graph_window_logic.h"

namespace kelvaro {
namespace {

using Kind = test::RecordingCanvas::Kind;

// Checks the whole picture that RedrawPlot makes from the form's controls, the graph settings and
// the measured family. A test changes controls or settings, redraws, and then looks both at the
// operations the canvas recorded and at what was written back to the axis limits and text fields.
// Recorded operations pile up over redraws, so a test that draws again empties them first when it
// wants to see the last picture alone. The two helpers find texts by content or by their X
// position, which tells the label columns apart.
struct PictureFixture : test::PictureFixtureBase {
  bool hasText(const std::string& s) const {
    for (auto& o : t.canvas.of(Kind::Text))
      if (o.text == s) return true;
    return false;
  }
  std::vector<test::RecordingCanvas::Op> textsAt(double x) const {
    std::vector<test::RecordingCanvas::Op> r;
    for (auto& o : t.canvas.of(Kind::Text))
      if (o.x1 == x) r.push_back(o);
    return r;
  }
};

TEST_F(PictureFixture, AutoScaledSlopeAxisShowsTheUsefulRangeNotTheCutOff) {
  // Curves 5 V apart: the lowest two stay cut off all the way, where the
  // fit is flat and dV/dIa runs to 1e8 kohm.
  test::Family fam;
  // Five curves with this step run from 0 down to -20 V.
  fam.vgStep = -5;
  test::FillFamily(app, fam);
  f.cboY2Var.listIndex = 5;
  f.cboY2Scale.listIndex = 0;
  RedrawPlot(app);
  RedrawPlot(app);  // the fit runs over the X range the first one set
  EXPECT_LT(g.dblY2max, 10000) << "the axis follows the conducting part of the curves";
  EXPECT_GT(g.dblY2max, 1);
  // With the anode voltage as X, column 3 of the derived rows is the reciprocal slope; the walk
  // stops at the first marker below 1, the end of the block.
  double highest = 0;
  for (int r = MeasurementMatrix::kDerived; app.st.mx.marker(r) >= 1; ++r) highest = std::max(highest, app.st.mx(r, 3));
  EXPECT_GT(highest, 1e6) << "the fixture has the cut-off that misled the plain rule";
}

TEST_F(PictureFixture, NothingBeforeStartUpHasFinished) {
  app.st.blnFormReady = false;
  f.window.visible = false;
  // A value no redraw would write, so any update of the field shows.
  f.txtXmax.text = "unchanged";
  RedrawPlot(app);
  EXPECT_TRUE(t.canvas.ops.empty());
  EXPECT_FALSE(f.window.visible);
  EXPECT_EQ(f.txtXmax.text, "unchanged");
}

TEST_F(PictureFixture, StartUpDrawsThePicture) {
  // A separate application that goes through StartUp itself, so that nothing the fixture has
  // prepared can account for the picture.
  test::TestApp fresh;
  StartUp(fresh.app);
  EXPECT_FALSE(fresh.canvas.of(Kind::Clear).empty());
  EXPECT_TRUE(fresh.app.ui.Form1.window.visible);
}

TEST_F(PictureFixture, FrameAxesLogoAndLegendInTheirPlaces) {
  RedrawPlot(app);
  const auto& ops = t.canvas.ops;
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind, Kind::Clear);
  EXPECT_EQ(ops[0].rgb, kWhite);
  EXPECT_EQ(ops[1].kind, Kind::Scale);
  // Left, top, right and bottom: Y grows upwards, and the plot square of 0 to 1000 keeps margins
  // of 200 on the left, above and below, and 300 on the right for the legend.
  EXPECT_EQ(std::vector<double>({ops[1].x1, ops[1].y1, ops[1].x2, ops[1].y2}),
            std::vector<double>({-200, 1200, 1300, -200}));
  auto logo = std::find_if(ops.begin(), ops.end(), [](auto& o) { return o.text == "Kelvaro V6.1"; });
  ASSERT_NE(logo, ops.end());
  EXPECT_EQ(logo->font.name, "Comic Sans Ms");
  EXPECT_EQ(logo->font.size, 12);
  EXPECT_EQ(logo->rgb, kBlue);
  EXPECT_EQ(logo->x1, 640);
  EXPECT_TRUE(hasText("Anode Voltage (V)"));
  EXPECT_TRUE(hasText("Ia (mA)"));
  EXPECT_FALSE(hasText("Compliance Error"));
  // Track X over 0..300 gives 6 intervals labelled every 50 V.
  EXPECT_EQ(g.intXmajor, 6);
  // Y = -20 is the row of the X labels. Six intervals have seven ends, 0 to 300 V.
  auto xLabels = std::count_if(ops.begin(), ops.end(), [](auto& o) { return o.kind == Kind::Text && o.y1 == -20; });
  EXPECT_EQ(xLabels, 7);
  EXPECT_TRUE(hasText(" 250 "));
  // Y labels are spaced on 980: the top one at 1010.
  auto left = textsAt(-100);
  // The texts come in drawing order, and the Y labels are drawn from the bottom up: the front one
  // is 0, the back one the top.
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left.back().y1, 1010);
  EXPECT_EQ(left.front().text, " 0 ");
  // The legend: stepping variable label and one entry per curve.
  auto legend = textsAt(1175);
  ASSERT_EQ(legend.size(), 1u + 2u + 5u);  // first constant shown (label and value), the label, 5 curves
  EXPECT_EQ(legend[2].text, "Vg");
  EXPECT_EQ(legend[3].text, " 0 ");
  EXPECT_EQ(legend[4].text, "-2 ");
}

TEST_F(PictureFixture, TrackXStartsAnodeSweepsAtZeroButKeepsGridSweeps) {
  app.st.meas.dblVar1Start = 1;
  RedrawPlot(app);
  // The sweep starts at 1 V, yet the axis begins at 0; the grid sweep below keeps its own start of
  // -10.
  EXPECT_EQ(g.dblXmin, 0);
  EXPECT_EQ(g.dblXmax, 300);
  EXPECT_EQ(f.txtXmin.text, "0");
  app.st.meas.intMeasType = 0;  // Vg swept
  app.st.meas.dblVar1Start = -10;
  app.st.meas.dblVar1Stop = 0;
  RedrawPlot(app);
  EXPECT_EQ(g.dblXmin, -10);
  EXPECT_EQ(g.intXmajor, 10);
  // Manual keeps a typed range.
  f.cboXScale.listIndex = 1;
  // Set in the settings directly; tracking would put it back to the sweep's start of -10.
  g.dblXmin = -3;
  RedrawPlot(app);
  EXPECT_EQ(g.dblXmin, -3);
}

TEST_F(PictureFixture, YScalingModes) {
  // Auto: the largest Ia of the family rounded up.
  RedrawPlot(app);
  // The family's largest current flows at its highest anode voltage, 300 V, and its highest grid
  // voltage, 0 V. The rounded maximum must cover it without doubling it.
  double largest = test::TubeIa(test::Family{}, 300, 0);
  EXPECT_GE(g.dblY1max, largest);
  EXPECT_LT(g.dblY1max, 2 * largest);
  EXPECT_EQ(g.dblY1min, 0);
  EXPECT_EQ(f.txtY1max.text, FieldText(g.dblY1max));
  // Track follows the current-range list; "Automatic" keeps the maximum.
  f.cboY1Scale.listIndex = 2;
  // The order of the rows matters: the last one expects the maximum of 1 and the 10 ticks that the
  // row before it left behind.
  const struct {
    int range;
    double max;
    int ticks;
  } track[] = {{0, 200, 10}, {1, 100, 10}, {2, 40, 8}, {3, 20, 8}, {4, 10, 10}, {5, 5, 5}, {6, 2, 8}, {7, 1, 10}, {8, 1, 10}};
  for (auto c : track) {
    f.cboIaRange.listIndex = c.range;
    RedrawPlot(app);
    EXPECT_EQ(g.dblY1max, c.max) << c.range;
    EXPECT_EQ(g.intY1major, c.ticks) << c.range;
  }
  // Copy takes the Y1 axis as it stands after Y1 scaling.
  f.cboY2Var.listIndex = 2;
  f.cboY2Scale.listIndex = 3;
  f.cboIaRange.listIndex = 2;
  // One redraw has to scale Y1 first and copy it afterwards. Y1 still stands at 1 from the loop,
  // so a copy taken too early would give 1 and not 40.
  RedrawPlot(app);
  EXPECT_EQ(g.dblY2max, 40);
  EXPECT_EQ(g.intY2major, 8);
  EXPECT_EQ(f.txtY2max.text, "40");
}

TEST_F(PictureFixture, AxisShowingNoneIsGreyedAndNotDrawn) {
  f.cboY2Var.listIndex = 2;
  RedrawPlot(app);
  EXPECT_TRUE(f.txtY2max.enabled);
  EXPECT_EQ(f.lblY2Unit.caption, "mA");
  EXPECT_TRUE(hasText("Is (ma)"));
  f.cboY2Var.listIndex = 0;
  // Without this the Y2 labels of the first picture, at X = 1020, would still be found below.
  t.canvas.ops.clear();
  RedrawPlot(app);
  for (const Control* c : std::initializer_list<const Control*>{&f.cboY2Marker, &f.cboY2Line, &f.cboY2Scale,
                                                                &f.txtY2min, &f.txtY2max, &f.txtY2major})
    EXPECT_FALSE(c->enabled);
  EXPECT_EQ(f.lblY2Unit.caption, "");
  EXPECT_TRUE(textsAt(1020).empty());
  EXPECT_TRUE(f.cboY1Marker.enabled);
}

TEST_F(PictureFixture, KeepPlotDrawsOverTheOldPicture) {
  f.chkKeepPlot.value = true;
  RedrawPlot(app);
  EXPECT_TRUE(t.canvas.of(Kind::Clear).empty());
  // The old picture is not wiped, but the coordinate system is still set before anything is drawn.
  EXPECT_EQ(t.canvas.ops[0].kind, Kind::Scale);
}

TEST_F(PictureFixture, GridFollowsTheTickCountsAndTheColourSwitch) {
  f.cboY1Scale.listIndex = 1;
  // Y1 scaling is on manual, so this count survives the redraw.
  g.intY1major = 4;
  RedrawPlot(app);
  // Full-length lines strictly inside the frame: those at 0 and 1000 belong to the frame and are
  // left out. Colour is not looked at here, so the same test serves for the black grid.
  auto gridLine = [](const test::RecordingCanvas::Op& o) {
    return o.kind == Kind::Line && ((o.x1 == o.x2 && o.y1 == 0 && o.y2 == 1000 && o.x1 > 0 && o.x1 < 1000) ||
                                    (o.y1 == o.y2 && o.x1 == 0 && o.x2 == 1000 && o.y1 > 0 && o.y1 < 1000));
  };
  auto green = std::count_if(t.canvas.ops.begin(), t.canvas.ops.end(),
                             [&](auto& o) { return gridLine(o) && o.rgb == kGreen; });
  // n intervals have n - 1 inner lines: 6 on X give 5 and 4 on Y1 give 3, together 8.
  EXPECT_EQ(green, (6 - 1) + (4 - 1));
  f.chkColor.value = false;
  t.canvas.ops.clear();
  RedrawPlot(app);
  for (auto& o : t.canvas.ops) {
    if (o.kind == Kind::Line || o.kind == Kind::Text) {
      EXPECT_EQ(o.rgb, kBlack);
    }
  }
  f.chkGrid.value = false;
  t.canvas.ops.clear();
  RedrawPlot(app);
  EXPECT_EQ(std::count_if(t.canvas.ops.begin(), t.canvas.ops.end(), gridLine), 0);
}

TEST_F(PictureFixture, ComplianceNoticeAndTitle) {
  app.st.blnCompliance = true;
  f.optTitleOff.value = false;
  f.optTitleTop.value = true;
  f.txtTitle.text = "EL84 triode";
  f.chkColor.value = false;
  RedrawPlot(app);
  auto ops = t.canvas.of(Kind::Text);
  auto notice = std::find_if(ops.begin(), ops.end(), [](auto& o) { return o.text == "Compliance Error"; });
  ASSERT_NE(notice, ops.end());
  EXPECT_EQ(notice->rgb, kRed);  // red even in black and white
  EXPECT_EQ(notice->font.size, 12);
  auto title = std::find_if(ops.begin(), ops.end(), [](auto& o) { return o.text == "EL84 triode"; });
  ASSERT_NE(title, ops.end());
  // Above the frame, whose top edge is at 1000; the title inside the graph sits at 960, below that
  // edge.
  EXPECT_EQ(title->x1, 50);
  EXPECT_EQ(title->y1, 1110);
  EXPECT_TRUE(title->font.bold);
  EXPECT_EQ(title->font.size, 11);
  f.optTitleTop.value = false;
  f.optTitleGraph.value = true;
  t.canvas.ops.clear();
  RedrawPlot(app);
  ops = t.canvas.of(Kind::Text);
  // The old iterator pointed into the list just replaced, so the title has to be looked up again.
  title = std::find_if(ops.begin(), ops.end(), [](auto& o) { return o.text == "EL84 triode"; });
  ASSERT_NE(title, ops.end());
  EXPECT_EQ(title->x1, 45);
  EXPECT_EQ(title->y1, 960);
}

TEST_F(PictureFixture, FitIsComputedOnlyWhenShownAndNotDuringASweep) {
  // An empty derived block: as long as this marker stays -1, no fit has been run.
  app.st.mx(2000, 0) = -1;
  RedrawPlot(app);
  EXPECT_EQ(app.st.mx(2000, 0), -1);
  f.cboY2Var.listIndex = 3;
  // The fit is now chosen for Y2, but a running sweep must hold it back; only the return to ready
  // lets it run.
  app.st.intMeasStat = kMeasuring;
  RedrawPlot(app);
  EXPECT_EQ(app.st.mx(2000, 0), -1);
  app.st.intMeasStat = kReady;
  f.cboXScale.listIndex = 1;
  g.dblXmin = 0;
  // A manual range of 250 gives steps of 2.5, so the first curve's last row, 2099, lies at 99 *
  // 2.5 = 247.5.
  g.dblXmax = 250;
  RedrawPlot(app);
  EXPECT_EQ(app.st.mx(2000, 0), 1);
  EXPECT_EQ(app.st.mx(2500, 0), -1);
  EXPECT_NEAR(app.st.mx(2099, 6), 247.5, 1e-9);
  // The fitted traces are drawn on Y2 with its marker (a cross: two lines).
  EXPECT_TRUE(hasText("Ia fit (mA)"));
  // After Clear the fit stays and is still drawn; Ia shows nothing.
  app.st.mx(0, 0) = -1;
  t.canvas.ops.clear();
  RedrawPlot(app);
  EXPECT_EQ(app.st.mx(2000, 0), 1);
  // Five traces of 100 points have 5 * 99 = 495 gaps between neighbours, far more lines than
  // frame, ticks and grid supply.
  EXPECT_GT(t.canvas.of(Kind::Line).size(), 400u);
  // Circles are the markers of the measured Ia on Y1, whose live block is now empty.
  EXPECT_TRUE(t.canvas.of(Kind::Circle).empty());
}

}  // namespace
}  // namespace kelvaro
