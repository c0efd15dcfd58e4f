// SPDX-License-Identifier: GPL-3.0-or-later
// The engine with no window behind it: no traffic view, no drawing, no view
// to repaint. A heater ramp, a sweep and a quick test run on plain data alone
// and send and store exactly what they do with the debug window following.
#include <gtest/gtest.h>

#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "windows/quicktest_window_logic.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

struct Session {
  std::vector<std::string> commands;
  MeasurementMatrix sweep, quickTest;
  std::vector<std::string> messages;
};

// Heater on, a 3 x 11 point sweep, heater still on, then a triode quick test.
Session RunSession(test::SimApp& s) {
  auto& app = s.app;
  app.st.blnFormReady = true;
  FillMeasTypeList(app);
  app.ui.Form1.cboMeasType.select(kTypeVaVg);
  CboMeasType_Click(app);
  app.st.meas.dblVar1Start = 0;
  app.st.meas.dblVar1Stop = 200;
  app.st.meas.intVar1Nintv = 10;
  app.ui.Form1.txtVar2.text = "-1 -2 -3";
  ProcessVar2String(app);
  app.st.qt.dblQTTVg = -1.5;

  Session out;
  CmdMeasStart_Click(app);  // ping and heater ramp
  EXPECT_EQ(app.st.intMeasStat, kReady);
  CmdMeasStart_Click(app);  // the sweep
  EXPECT_EQ(app.st.intMeasStat, kReady);
  out.sweep = app.st.mx;
  QTTCmdTest_Click(app);
  out.quickTest = app.st.mx;
  out.commands = s.instrument.commands();
  out.messages = s.msg.texts();
  return out;
}

void ExpectSameBlock(const MeasurementMatrix& a, const MeasurementMatrix& b, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < MeasurementMatrix::kCols; ++c) ASSERT_EQ(a(r, c), b(r, c)) << "row " << r << " column " << c;
}

TEST(EngineAlone, RampSweepAndQuickTestWithoutAnyWindow) {
  test::SimApp bare;
  bare.app.sv.traffic = nullptr;
  bare.app.sv.view = nullptr;
  const FrmComControls untouched;
  const Session alone = RunSession(bare);

  EXPECT_TRUE(alone.messages.empty()) << alone.messages.front();
  // 33 sweep points and the five quick-test points were measured.
  for (int r = 0; r < 33; ++r) ASSERT_EQ(alone.sweep.marker(r), (r / 11) + 1) << r;
  EXPECT_EQ(alone.sweep.marker(33), 0);
  EXPECT_GT(alone.sweep(32, 1), alone.sweep(22, 1));  // the tube conducts more at 200 V than at 0 V
  for (int r = 0; r < 5; ++r) EXPECT_EQ(alone.quickTest.marker(r), 1) << r;
  EXPECT_NE(bare.app.ui.frmQTtriode.lblMu1.caption, "N.A.");
  // Nothing reached the debug window: it was never loaded and shows its design state.
  const auto& f = bare.app.ui.frmCom;
  EXPECT_FALSE(f.window.loaded);
  EXPECT_EQ(f.lblStringSend.caption, untouched.lblStringSend.caption);
  EXPECT_EQ(f.lblValueVa.caption, untouched.lblValueVa.caption);
  EXPECT_EQ(f.lblIaGain.caption, untouched.lblIaGain.caption);
  EXPECT_EQ(f.lblStat.caption, untouched.lblStat.caption);
  EXPECT_EQ(f.lblVal[7].caption, untouched.lblVal[7].caption);

  // With the debug window following the traffic, the same bytes go out and
  // the same points are stored.
  test::SimApp watched;
  const Session shown = RunSession(watched);
  EXPECT_TRUE(watched.app.ui.frmCom.window.loaded);
  EXPECT_EQ(watched.app.ui.frmCom.lblStringSend.caption, kEndCommand);
  EXPECT_EQ(shown.commands, alone.commands);
  ExpectSameBlock(shown.sweep, alone.sweep, 34);
  ExpectSameBlock(shown.quickTest, alone.quickTest, 6);
}

}  // namespace
}  // namespace kelvaro
