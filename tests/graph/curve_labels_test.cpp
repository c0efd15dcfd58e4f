// SPDX-License-Identifier: GPL-3.0-or-later
// The stepping values at the curves' ends: placed inside the plot, apart
// from each other and from the title, and drawn in the curves' colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graph/curve_labels.h"
#include "graph/curves.h"
#include "graph/draw_picture.h"
#include "graph/picture_fixture.h"
#include "windows/graph_window_logic.h"

namespace kelvaro {
namespace {

using Kind = test::RecordingCanvas::Kind;

// Labels 60 x 50 plot units wide and high ending at (1000, y) for each y.
std::vector<CurveLabel> EndingAt(std::initializer_list<double> ys, double x = 1000) {
  std::vector<CurveLabel> out;
  for (double y : ys) {
    CurveLabel l;
    l.text = std::to_string(out.size());
    l.endX = x;
    l.endY = y;
    l.width = 60;
    l.height = 50;
    out.push_back(l);
  }
  return out;
}

void ExpectApartAndInside(const std::vector<CurveLabel>& labels, const std::vector<PlotBox>& keepClear = {}) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i].placed) continue;
    const PlotBox b = labels[i].box();
    EXPECT_GE(b.left, 0) << i;
    EXPECT_LE(b.right, 1000) << i;
    EXPECT_GE(b.bottom, 0) << i;
    EXPECT_LE(b.top, 1000) << i;
    // Near its own curve's end, not beside another's.
    EXPECT_LE(std::fabs(b.bottom - labels[i].endY), 5 * (b.top - b.bottom)) << i;
    for (const PlotBox& k : keepClear) {
      EXPECT_FALSE(b.overlaps(k)) << i;
    }
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      if (!labels[j].placed) continue;
      const PlotBox o = labels[j].box();
      EXPECT_FALSE(b.overlaps(o)) << i << " and " << j;
      // One above the other: in the order of their curves' ends.
      if (b.left < o.right && o.left < b.right && labels[i].endY != labels[j].endY) {
        EXPECT_EQ(labels[i].endY > labels[j].endY, b.top > o.top) << i << " and " << j;
      }
    }
  }
}

TEST(PlaceCurveLabels, LabelsStayApartInsideThePlot) {
  struct Case {
    const char* what;
    std::vector<CurveLabel> labels;
    std::vector<PlotBox> keepClear;
    int placedAtLeast;
  };
  const Case cases[] = {
      {"ends far apart", EndingAt({900, 600, 300}), {}, 3},
      {"twelve ends within 110 units", EndingAt({110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}), {}, 5},
      {"twenty ends in one point", EndingAt(std::initializer_list<double>(
                                         {500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500,
                                          500, 500, 500, 500, 500})),
       {}, 5},
      {"ends along the top edge", EndingAt({1000, 1000, 995, 990}), {}, 3},
      {"a box over the place wanted", EndingAt({500}), {{900, 1000, 520, 600}}, 1},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    PlaceCurveLabels(c.labels, c.keepClear, 8, 8);
    ExpectApartAndInside(c.labels, c.keepClear);
    EXPECT_GE(std::count_if(c.labels.begin(), c.labels.end(), [](auto& l) { return l.placed; }), c.placedAtLeast);
  }
}

TEST(PlaceCurveLabels, ALabelAloneSitsAboveAndLeftOfItsEndOrRightOfItAtTheLeftEdge) {
  auto labels = EndingAt({400});
  PlaceCurveLabels(labels, {}, 8, 8);
  ASSERT_TRUE(labels[0].placed);
  EXPECT_EQ(labels[0].box().right, 992);
  EXPECT_EQ(labels[0].box().bottom, 408);
  labels = EndingAt({400}, 30);
  PlaceCurveLabels(labels, {}, 8, 8);
  ASSERT_TRUE(labels[0].placed);
  EXPECT_EQ(labels[0].box().left, 38);
  // A curve leaving through the top: beside its end on the right.
  labels = EndingAt({1000}, 600);
  PlaceCurveLabels(labels, {}, 8, 8);
  ASSERT_TRUE(labels[0].placed);
  EXPECT_EQ(labels[0].box().left, 608);
  EXPECT_LE(labels[0].box().top, 1000);
  // Where nothing else is in the way nothing moves.
  labels = EndingAt({900, 500, 100});
  PlaceCurveLabels(labels, {}, 8, 8);
  for (const auto& l : labels) EXPECT_EQ(l.box().bottom, l.endY + 8);
}

TEST(PlaceCurveLabels, NoRoomLeavesALabelOut) {
  // The whole square is taken: nothing is placed over it.
  auto labels = EndingAt({500, 200});
  PlaceCurveLabels(labels, {{0, 1000, 0, 1000}}, 8, 8);
  EXPECT_FALSE(labels[0].placed);
  EXPECT_FALSE(labels[1].placed);
}

// Text measured as 20 plot units a character, as a real canvas would.
struct MeasuringCanvas : test::RecordingCanvas {
  double textWidth(const std::string& s, const PlotFont&) override { return 20.0 * s.size(); }
};

struct LabelFixture : test::PictureFixtureBase {
  MeasuringCanvas canvas;
  void SetUp() override {
    test::PictureFixtureBase::SetUp();
    app.sv.canvas = &canvas;
    g.blnClassicColors = false;
  }
  std::vector<test::RecordingCanvas::Op> labelsDrawn() const {
    std::vector<test::RecordingCanvas::Op> out;
    for (const auto& o : canvas.of(Kind::Text))
      if (o.text.size() > 2 && o.text.substr(o.text.size() - 2) == " V" && o.x1 < 1000) out.push_back(o);
    return out;
  }
};

TEST_F(LabelFixture, EachCurveEndsInItsSteppingValueInItsColour) {
  RedrawPlot(app);
  const auto drawn = labelsDrawn();
  ASSERT_EQ(drawn.size(), 5u);
  const char* values[] = {"0 V", "-2 V", "-4 V", "-6 V", "-8 V"};
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    auto it = std::find_if(drawn.begin(), drawn.end(), [&](auto& o) { return o.text == values[n - 1]; });
    ASSERT_NE(it, drawn.end());
    EXPECT_EQ(it->rgb, CurveColor(g, n));
    EXPECT_GE(it->x1, 0);
    EXPECT_LE(it->x1 + 20.0 * it->text.size(), 1000);
    EXPECT_LE(it->y1, 1000);
  }
  // Black and white: black labels.
  f.chkColor.value = false;
  canvas.ops.clear();
  RedrawPlot(app);
  for (const auto& o : labelsDrawn()) EXPECT_EQ(o.rgb, kBlack);
}

TEST_F(LabelFixture, NoneWithClassicColoursOrWhileMeasuring) {
  g.blnClassicColors = true;
  RedrawPlot(app);
  EXPECT_TRUE(labelsDrawn().empty());
  g.blnClassicColors = false;
  app.st.intMeasStat = kMeasuring;
  canvas.ops.clear();
  RedrawPlot(app);
  EXPECT_TRUE(labelsDrawn().empty());
  app.st.intMeasStat = kReady;
  canvas.ops.clear();
  RedrawPlot(app);
  EXPECT_EQ(labelsDrawn().size(), 5u);
}

TEST_F(LabelFixture, ACrowdedFamilyGetsLabelsThatDoNotOverlap) {
  // Sixteen curves a quarter volt apart end within a narrow band at the right
  // edge; the title sits inside the graph.
  test::Family fam;
  fam.curves = 16;
  fam.vgStep = -0.25;
  fam.vgFirst = -8;
  test::FillFamily(app, fam);
  f.optTitleOff.value = false;
  f.optTitleGraph.value = true;
  f.txtTitle.text = "A crowded family";
  canvas.ops.clear();
  RedrawPlot(app);
  const auto labels = CurveEndLabels(app);
  ASSERT_EQ(labels.size(), 16u);
  ExpectApartAndInside(labels, {{45, 45 + 20.0 * 16, 960 - 65, 960}});
  const auto placed = std::count_if(labels.begin(), labels.end(), [](auto& l) { return l.placed; });
  EXPECT_GE(placed, 6);
  EXPECT_EQ(labelsDrawn().size(), static_cast<std::size_t>(placed));
  // The ends lie closer together than a label is high, so some had to move.
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](auto& l) { return l.placed && l.box().bottom != l.endY + 8; }));
}

}  // namespace
}  // namespace kelvaro
