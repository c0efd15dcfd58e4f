// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/startup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "calib/calibration_file.h"
#include "windows/measure_controls.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// Runs program start and the two reset routines, then reads the main form's lists, the settings
// and the messages. Each test has its own TestApp with a directory: a calibration file saved there
// before StartUp decides the version, and with it the lists and start voltages, while an empty
// directory makes StartUp create a file and report it. Column 0 of rows 0, 1000 and 2000 in mx
// holds -1 when the block starting there is cleared.
TEST(StartUp, FreshDirectoryGivesVersion2Lists) {
  test::TestApp t;
  StartUp(t.app);
  auto& f = t.app.ui.Form1;
  EXPECT_EQ(t.app.st.cal.intVersion, 2);
  ASSERT_EQ(f.cboIaRange.items.size(), 9u);
  EXPECT_EQ(f.cboIaRange.items[0], "0 - 766 mA");  // 18 / 4.7 x 200 = 765.96
  EXPECT_EQ(f.cboIaRange.items[8], "Automatic");
  EXPECT_EQ(f.cboIaRange.listIndex, 8);
  EXPECT_EQ(f.cboCompliance.items.size(), 9u);
  EXPECT_EQ(f.cboCompliance.items[8], "off !");
  EXPECT_EQ(f.cboCompliance.listIndex, 0);
  EXPECT_EQ(f.cboAverage.text(), "Automatic");
  EXPECT_EQ(f.cboY1Var.text(), "  Ia");
  EXPECT_EQ(f.cboY2Var.text(), "  none");
  EXPECT_EQ(f.cboY2Scale.items.back(), " Copy");
  EXPECT_DOUBLE_EQ(t.app.st.qt.dblQTTVa1, 250);
  EXPECT_TRUE(t.app.st.blnFormReady);
  EXPECT_DOUBLE_EQ(t.app.st.dblVsup, 19.0);
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"A new calibration file has been created"});
  for (int row : {0, 1000, 2000}) EXPECT_EQ(t.app.st.mx(row, 0), -1);
}

TEST(StartUp, Version3File) {
  test::TestApp t;
  CalibrationRecord c;
  for (int k = 1; k <= 10; ++k) c.gain(k) = 1;
  c.intVersion = 3;
  c.dblV3Ra = 10;
  c.dblV3Rs = 20;
  std::string err;
  // Without this file StartUp would create one and continue as version 2, so a failed save has to
  // end the test here.
  ASSERT_TRUE(SaveCalFile(c, t.dir.path() / "Kelvaro_6p1.cal", err));
  StartUp(t.app);
  auto& f = t.app.ui.Form1;
  EXPECT_DOUBLE_EQ(t.app.st.qt.dblQTTVa1, 12);
  EXPECT_DOUBLE_EQ(t.app.st.qt.dblQTPVs, 12);
  ASSERT_EQ(f.cboCompliance.items.size(), 7u);
  // Version 3 starts with the last entry, "off !", selected, whereas version 2 starts with the
  // first.
  EXPECT_EQ(f.cboCompliance.listIndex, 6);
  EXPECT_EQ(f.cboCompliance.text(), "off !");
  EXPECT_EQ(f.cboCompliance.items[0], "350 mA");  // 100 / 10 x 35
  EXPECT_EQ(f.cboIaRange.items[0], "0 - 500 mA");  // 100 / 10 x 50
  EXPECT_EQ(f.cboIsRange.items[0], "0 - 250 mA");  // 100 / 20 x 50
  EXPECT_TRUE(t.msg.shown.empty());
}

// The range is found by dividing by the sense resistor, so 0 ohm has no result and the list shows
// a question mark in its place. One message covers the whole start.
TEST(StartUp, ZeroSenseResistorWarnsInsteadOfDividing) {
  test::TestApp t;
  CalibrationRecord c;
  for (int k = 1; k <= 10; ++k) c.gain(k) = 1;
  c.intVersion = 1;  // version 1 resistors default to 0 ohm
  std::string err;
  ASSERT_TRUE(SaveCalFile(c, t.dir.path() / "Kelvaro_6p1.cal", err));
  StartUp(t.app);
  EXPECT_EQ(t.app.ui.Form1.cboIaRange.items[0], "0 - ? mA");
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
}

TEST(Resets, StoredBlockSurvivesClearButNotGroundState) {
  test::TestApp t;
  StartUp(t.app);
  auto& mx = t.app.st.mx;
  // Any value other than -1 would do; it makes the clearing of each block visible.
  mx(0, 0) = 1;
  mx(1000, 0) = 1;
  mx(2000, 0) = 1;
  t.app.st.blnCompliance = true;
  t.app.st.cursor.blnCursor = true;
  // This runs before GotoGroundState, which also empties the stored block at row 1000 and would
  // hide the difference.
  ClearMeasData(t.app);
  EXPECT_EQ(mx(0, 0), -1);
  EXPECT_EQ(mx(1000, 0), 1);
  EXPECT_EQ(mx(2000, 0), -1);
  EXPECT_FALSE(t.app.st.blnCompliance);
  EXPECT_FALSE(t.app.st.cursor.blnCursor);
  // Status and progress are moved off their idle values so that the checks below prove a reset.
  t.app.st.intMeasStat = kReady;
  t.app.ui.Form1.ProgressBar1.value = 100;
  GotoGroundState(t.app);
  EXPECT_EQ(mx(1000, 0), -1);
  EXPECT_EQ(t.app.st.intMeasStat, kIdle);
  EXPECT_EQ(t.app.ui.Form1.ProgressBar1.value, 0);
  EXPECT_EQ(t.app.ui.Form1.cmdMeasStart.caption, "Heater on!");
}

}  // namespace
}  // namespace kelvaro
