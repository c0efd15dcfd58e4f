// SPDX-License-Identifier: GPL-3.0-or-later
// A long title stays within the plot: cut short before the banner at the top,
// before the frame's right edge inside the graph.
#include <gtest/gtest.h>

#include "graph/axes.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// Every character (byte) is 10 x units wide.
class MeasuringCanvas : public test::RecordingCanvas {
 public:
  double textWidth(const std::string& s, const PlotFont&) override { return 10.0 * s.size(); }
};

TEST(Title, LongTitlesAreCutShortWithinThePlot) {
  struct Case {
    int pos;
    std::string title;
    std::string drawn;
  };
  const std::string longTitle(120, 'T');
  const Case cases[] = {
      {kTitleTop, "ECC83 run 2", "ECC83 run 2"},
      {kTitleTop, longTitle, std::string(54, 'T') + "..."},    // 50 .. 620: 57 characters
      {kTitleGraph, longTitle, std::string(90, 'T') + "..."},  // 45 .. 980: 93 characters
      {kTitleOff, longTitle, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    test::TestApp t;
    MeasuringCanvas canvas;
    t.app.sv.canvas = &canvas;
    t.app.st.graph.intTitlePos = c.pos;
    t.app.st.graph.strTitle = c.title;
    DrawTitle(t.app);
    auto texts = canvas.of(test::RecordingCanvas::Kind::Text);
    if (c.drawn.empty()) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.drawn);
  }
}

TEST(Title, CutNeverSplitsACharacterAndUnmeasuredTextStaysWhole) {
  MeasuringCanvas canvas;
  const PlotFont font;
  // "ä" is two bytes, 20 units; 85 units would hold half a third "ä"
  // before the "...", which a cut at a character boundary leaves out.
  EXPECT_EQ(ElidedToWidth(canvas, "ääääää", font, 85), "ää...");
  EXPECT_EQ(ElidedToWidth(canvas, "ääää", font, 80), "ääää");
  test::RecordingCanvas blind;  // cannot measure
  EXPECT_EQ(ElidedToWidth(blind, std::string(500, 'x'), font, 10), std::string(500, 'x'));
}

}  // namespace
}  // namespace kelvaro
