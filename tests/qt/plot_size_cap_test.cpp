// SPDX-License-Identifier: GPL-3.0-or-later
// "Save Plot" refuses a picture larger than any export draws.
#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>

#include "main_window_harness.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

TEST(SavePlotSize, APictureOverTheCapIsRefusedWithTheLimits) {
  Harness h;
  // Each case breaks the limits differently: the first breaks both; 16384 x 4097 has its side
  // exactly at the limit but 67,125,248 pixels, so only the area refuses it; 16385 x 16 is just
  // 262,160 pixels, so only the side does.
  const std::pair<const char*, const char*> cases[] = {{"20000", "20000"}, {"16384", "4097"}, {"16385", "16"}};
  for (auto [wide, high] : cases) {
    SCOPED_TRACE(std::string(wide) + " x " + high);
    h.program->buttonAction("cmdSavePlot")();
    Pump();
    QWidget* w = h.program->window("frmSavePlot");
    ASSERT_TRUE(w);
    h.app().ui.frmSavePlot.txtPlotWidth.text = wide;
    h.app().ui.frmSavePlot.txtPlotHeight.text = high;
    const auto png = h.dir.path() / "big.png";
    h.dialog.paths.push_back(png.string());
    // The harness is shared by all three cases, so messages left from an earlier one would upset
    // the count of one below.
    h.msg.clear();
    w->findChild<QPushButton*>("cmdSavePlot1")->click();
    Pump();
    // Must stop the test here, since the next check indexes the first message.
    ASSERT_EQ(h.msg.shown.size(), 1u);
    EXPECT_NE(h.msg.shown[0].text.find("16384 pixels a side and at most 64 megapixels"), std::string::npos)
        << h.msg.shown[0].text;
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_NE(h.program->window("frmSavePlot"), nullptr) << "the window stays for another try";
  }
}

}  // namespace
}  // namespace kelvaro::qt
