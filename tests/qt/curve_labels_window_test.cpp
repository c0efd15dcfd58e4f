// SPDX-License-Identifier: GPL-3.0-or-later
// The curves' stepping values at their ends, in the window: an anode family
// measured on the simulator shows them once the sweep has ended.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "graph/curve_labels.h"
#include "measure/measurement_types.h"
#include "main_window_harness.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

// Pixels of about `rgb` (anti-aliased text) inside a box given in plot units.
int InkIn(const QImage& img, const PlotBox& b, std::uint32_t rgb) {
  // The plot's user scale: -200..1300 across, 1200..-200 down.
  auto px = [&](double x) { return static_cast<int>(std::lround((x + 200) / 1500 * img.width())); };
  // Plot y grows upward while image rows grow downward, so the axis is turned over: 1200 lands on
  // row 0, 500 on half the height and -200 on the full height. Scaling by the image's own size
  // keeps this right at any device pixel ratio.
  auto py = [&](double y) { return static_cast<int>(std::lround((1200 - y) / 1400 * img.height())); };
  const QColor want = QColor::fromRgb(rgb);
  int n = 0;
  // The bounds are cut to the image because a label's box may reach past its edge; a box wholly
  // outside counts 0.
  for (int y = std::max(0, py(b.top)); y < std::min(img.height(), py(b.bottom)); ++y)
    for (int x = std::max(0, px(b.left)); x < std::min(img.width(), px(b.right)); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::abs(c.red() - want.red()) < 60 && std::abs(c.green() - want.green()) < 60 &&
          std::abs(c.blue() - want.blue()) < 60)
        ++n;
    }
  return n;
}

TEST(CurveLabelsWindow, AMeasuredFamilyShowsItsSteppingValuesAfterTheSweep) {
  Harness h;
  auto* type = h.find<QComboBox>("cboMeasType");
  type->setCurrentIndex(kTypeVaVg);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends it
  // itself.
  emit type->activated(kTypeVaVg);
  Pump();
  h.type("txtVar2", "0 -1 -2 -3 -4 -5");
  h.enter("txtVar2");
  ASSERT_EQ(h.app().st.meas.intVar2Count, 6);
  h.click("cmdMeasStart");  // the heater
  ASSERT_EQ(h.app().st.intMeasStat, kReady) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
  h.msg.clear();
  std::vector<int> states;
  auto draw = h.app().drawPicture;
  // The wrapper draws first, then notes the measuring state, so the last entry tells in which
  // state the final picture was drawn.
  h.app().drawPicture = [&](App& a) {
    draw(a);
    states.push_back(a.st.intMeasStat);
  };
  h.click("cmdMeasStart");
  Pump();
  ASSERT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  ASSERT_FALSE(states.empty());
  EXPECT_NE(states.back(), kMeasuring) << "the picture is drawn again once the sweep has ended";
  const auto labels = CurveEndLabels(h.app());
  ASSERT_EQ(labels.size(), 6u);
  const QImage shown = h.window()->plot()->grab().toImage();
  int placed = 0;
  for (const auto& l : labels) {
    // A label may go without a place; at least four of the six must have one, and only those are
    // searched for ink.
    if (!l.placed) continue;
    ++placed;
    EXPECT_GT(InkIn(shown, l.box(), l.rgb), 3) << l.text;
  }
  EXPECT_GE(placed, 4);
  if (const char* dir = std::getenv("KELVARO_SCREENSHOTS")) {
    const double dpr = shown.devicePixelRatio();
    // At ratio 1.5 the name becomes plot_curve_labels_1.5x.png, so pictures of different scales do
    // not overwrite each other.
    const QString name = dpr == 1 ? "plot_curve_labels.png" : QString("plot_curve_labels_%1x.png").arg(dpr);
    shown.save(QString(dir) + "/" + name);
  }
}

}  // namespace
}  // namespace kelvaro::qt
