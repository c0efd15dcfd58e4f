// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "graph/curves.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using test::RecordingCanvas;
using Kind = RecordingCanvas::Kind;

// One curve (or more) in columns 6 (X) and 1 (Y) on axes 0..100 x 0..100.
struct CurveFixture : ::testing::Test {
  test::TestApp t;
  App& app = t.app;
  void SetUp() override {
    app.st.mx(0, 0) = -1;
    app.st.graph.context.blnConst2Shown = false;
    app.st.graph.context.strVar2Name = "Va";
    // The colours and markers these tests name are the classic ones.
    app.st.graph.blnClassicColors = true;
  }
  // Points (x, y, compliance flag) of curve `n` from row `row`; returns the next row.
  int add(int row, int n, std::initializer_list<std::array<double, 3>> pts) {
    for (auto& p : pts) {
      app.st.mx(row, 0) = n;
      app.st.mx(row, 6) = p[0];
      app.st.mx(row, 1) = p[1];
      app.st.mx(row, 7) = p[2];
      ++row;
    }
    app.st.mx(row, 0) = 0;
    return row;
  }
  void draw(int row = 0, int marker = 4, int line = 1) {
    drawcurve(app, row, 6, 1, 0, 100, 0, 100, marker, line, 1);
  }
  // Cross markers are two lines, segments one: returns the centres of the
  // markers and the segments in drawing order as "m x" / "s x1-x2".
  std::vector<std::string> trace() const {
    std::vector<std::string> out;
    const auto& ops = t.canvas.ops;
    for (size_t i = 0; i < ops.size(); ++i) {
      const auto& o = ops[i];
      if (o.kind != Kind::Line) continue;
      if (o.x2 - o.x1 == 14 && std::abs(o.y2 - o.y1) == 20 && i + 1 < ops.size()) {
        out.push_back("m " + std::to_string(int(o.x1 + 7)));
        ++i;  // the second stroke of the cross
      } else {
        out.push_back("s " + std::to_string(int(o.x1)) + "-" + std::to_string(int(o.x2)));
      }
    }
    return out;
  }
};

TEST_F(CurveFixture, EmptyBlockDrawsNothing) {
  draw();
  EXPECT_TRUE(t.canvas.ops.empty());
  DrawLegend(app);
  EXPECT_EQ(t.canvas.of(Kind::Text).size(), 1u);  // only the stepping variable's name
}

TEST_F(CurveFixture, MarkerBeforeTheSegmentThatEndsInIt) {
  add(0, 1, {{{10, 10, 1}}, {{20, 20, 1}}, {{30, 30, 1}}});
  draw();
  EXPECT_EQ(trace(), (std::vector<std::string>{"m 100", "m 200", "s 100-200", "m 300", "s 200-300"}));
}

TEST_F(CurveFixture, PointBeyondTheRangeBreaksTheChainOnBothSides) {
  // Point 3 lies 2 % above the Y maximum: it is skipped, point 4 loses its
  // marker and segment, point 5 is drawn with a segment from point 4.
  add(0, 1, {{{10, 10, 1}}, {{20, 20, 1}}, {{30, 102, 1}}, {{40, 40, 1}}, {{50, 50, 1}}});
  draw();
  EXPECT_EQ(trace(), (std::vector<std::string>{"m 100", "m 200", "s 100-200", "m 500", "s 400-500"}));
}

TEST_F(CurveFixture, PointInTheMarginIsStillDrawn) {
  add(0, 1, {{{10, 10, 1}}, {{20, 100.5, 1}}});
  draw();
  ASSERT_EQ(trace().size(), 3u);
  EXPECT_EQ(t.canvas.ops.back().y2, 1005);
}

TEST_F(CurveFixture, CompliancePointIsNotDrawnNorTheMarkerAfterIt) {
  add(0, 1, {{{10, 10, 1}}, {{20, 20, -1}}, {{30, 30, 1}}, {{40, 40, 1}}});
  draw();
  EXPECT_EQ(trace(), (std::vector<std::string>{"m 100", "m 400", "s 300-400"}));
}

TEST_F(CurveFixture, StoredPointsWithFlagZeroAreGood) {
  int row = 1000;
  for (auto [x, y] : {std::pair{10, 10}, {20, 20}}) {
    app.st.mx(row, 0) = 1;
    app.st.mx(row, 6) = x;
    app.st.mx(row, 1) = y;
    app.st.mx(row, 7) = 0;
    ++row;
  }
  app.st.mx(row, 0) = 0;
  draw(1000);
  EXPECT_EQ(trace(), (std::vector<std::string>{"m 100", "m 200", "s 100-200"}));
}

TEST_F(CurveFixture, CurvesTakeTheirColoursAndTheLegendItsEntries) {
  int row = 0;
  for (int n = 1; n <= 12; ++n) {
    row = add(row, n, {{{10, 10, 1}}, {{20, 20, 1}}});
    app.st.meas.dblVar2[n - 1] = -0.5 * n;
  }
  row = add(row, 13, {{{10, 10, 1}}});  // one point: marker, no legend entry
  draw(0, 0, 1);
  auto lines = t.canvas.of(Kind::Line);
  ASSERT_EQ(lines.size(), 12u);
  const std::uint32_t expected[] = {kBlack, kRed, kGreen, kBlue, kCyan, kMagenta,
                                    kRed,   kGreen, kBlue, kCyan, kBlack, kRed};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lines[i].rgb, expected[i]) << "curve " << i + 1;
  t.canvas.ops.clear();
  DrawLegend(app);
  auto texts = t.canvas.of(Kind::Text);
  ASSERT_EQ(texts.size(), 13u);  // the label and 12 entries
  EXPECT_EQ(texts[0].text, "Va");
  EXPECT_EQ(texts[0].y1, 830);
  EXPECT_EQ(texts[1].text, "-.5 ");
  EXPECT_EQ(texts[1].y1, 760);
  EXPECT_EQ(texts[12].text, "-6 ");
  EXPECT_EQ(texts[12].y1, 820 - 60 * 12);
  EXPECT_EQ(texts[2].rgb, kRed);
  EXPECT_EQ(CurveColors(21), kBlack);
}

TEST_F(CurveFixture, BlackAndWhiteDrawsEverythingBlack) {
  app.st.graph.blnColor = false;
  int row = add(0, 1, {{{10, 10, 1}}, {{20, 20, 1}}});
  add(row, 2, {{{10, 30, 1}}, {{20, 40, 1}}});
  app.st.meas.dblVar2[0] = 1.234;
  app.st.meas.dblVar2[1] = 2;
  draw(0, 1, 2);
  DrawLegend(app);
  for (const auto& o : t.canvas.ops) {
    EXPECT_EQ(o.rgb, kBlack);
    if (o.kind == Kind::Circle) {
      EXPECT_EQ(o.fill, kWhite);
    }
  }
  auto texts = t.canvas.of(Kind::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].text, " 1.23 ");
  EXPECT_EQ(t.canvas.of(Kind::Line)[0].style, LineStyle::Dot);
}

TEST_F(CurveFixture, LegendShowsTheFirstConstantWhenTheSecondIsShown) {
  app.st.graph.context.blnConst2Shown = true;
  app.st.graph.context.strConst1Name = "Vs";
  app.st.meas.dblConst1 = 250.456;
  DrawLegend(app);
  auto texts = t.canvas.of(Kind::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Vs =");
  EXPECT_EQ(texts[1].text, " 250.46 ");
  EXPECT_EQ(texts[1].y1, 930);
  t.canvas.ops.clear();
  app.st.graph.context.blnConst2Shown = false;
  DrawLegend(app);
  EXPECT_EQ(t.canvas.of(Kind::Text).size(), 1u);
}

TEST_F(CurveFixture, MarkerShapesAndNoLineNoMarker) {
  MyMarker(app, 100, 200, 1, kRed);
  MyMarker(app, 100, 200, 2, kRed);
  MyMarker(app, 100, 200, 3, kBlue);
  MyMarker(app, 100, 200, 0, kBlue);
  MyLine(app, 0, 0, 10, 10, 0, kBlue);
  const auto& ops = t.canvas.ops;
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(ops[0].kind, Kind::Circle);
  EXPECT_EQ(ops[0].r, 7);
  EXPECT_EQ(ops[0].fill, kWhite);
  EXPECT_EQ(ops[1].fill, kBlack);
  EXPECT_EQ(ops[1].rgb, kRed);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (int i = 2; i < 6; ++i) {
    minX = std::min({minX, ops[i].x1, ops[i].x2});
    maxX = std::max({maxX, ops[i].x1, ops[i].x2});
    minY = std::min({minY, ops[i].y1, ops[i].y2});
    maxY = std::max({maxY, ops[i].y1, ops[i].y2});
  }
  EXPECT_EQ(minX, 93);
  EXPECT_EQ(maxX, 107);
  EXPECT_EQ(minY, 190);
  EXPECT_EQ(maxY, 210);
}

TEST_F(CurveFixture, NothingForAxisShowingNone) {
  add(0, 1, {{{10, 10, 1}}, {{20, 20, 1}}});
  drawcurve(app, 0, 6, 1, 0, 100, 0, 100, 1, 1, 0);
  EXPECT_TRUE(t.canvas.ops.empty());
}

// The plot's own palette: every colour stands out against the white page
// (3:1 at least), curves also differ by marker, and the grid is a light grey;
// the classic colours and markers stay as they always were.
double Luminance(std::uint32_t rgb) {
  auto lin = [](int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin((rgb >> 16) & 255) + 0.7152 * lin((rgb >> 8) & 255) + 0.0722 * lin(rgb & 255);
}

TEST(CurvePalette, OwnPaletteStandsOutAndMarkersTellCurvesApart) {
  test::TestApp t;
  App& app = t.app;
  ASSERT_FALSE(app.st.graph.blnClassicColors);  // the default
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const std::uint32_t c = CurveColor(app.st.graph, n);
    EXPECT_GE(1.05 / (Luminance(c) + 0.05), 3.0);
    for (int m = 1; m < n; ++m) EXPECT_NE(CurveColor(app.st.graph, m), c);
  }
  EXPECT_EQ(CurveColor(app.st.graph, 6), CurveColor(app.st.graph, 1));
  // Marker 1 chosen: curves 1..5 get 1, 2, 3, 4, 1; "none" stays none.
  const int markers[] = {1, 2, 3, 4, 1};
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(CurveMarker(app.st.graph, 1, n), markers[n - 1]) << n;
  EXPECT_EQ(CurveMarker(app.st.graph, 0, 3), 0);
  EXPECT_EQ(GridColor(app.st.graph), 0xC8C8C8u);
  EXPECT_GE(1.05 / (Luminance(LoadLineColor(app.st.graph)) + 0.05), 3.0);  // the load line and its legend
  EXPECT_GE(Luminance(GridColor(app.st.graph)), 0.5);  // light, behind the curves

  app.st.graph.blnClassicColors = true;
  for (int n = 1; n <= 21; ++n) EXPECT_EQ(CurveColor(app.st.graph, n), CurveColors(n)) << n;
  EXPECT_EQ(CurveMarker(app.st.graph, 1, 3), 1);
  EXPECT_EQ(GridColor(app.st.graph), kGreen);
  EXPECT_EQ(LoadLineColor(app.st.graph), kGreen);
  app.st.graph.blnColor = false;
  EXPECT_EQ(GridColor(app.st.graph), kBlack);
}

}  // namespace
}  // namespace kelvaro
