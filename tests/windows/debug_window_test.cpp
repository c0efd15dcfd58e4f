// SPDX-License-Identifier: GPL-3.0-or-later
// The debug window's own controls against the simulated instrument.
#include "windows/debug_window_logic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "calib/calibration_file.h"
#include "measure/instrument_link.h"
#include "windows/measure_controls.h"
#include "windows/startup.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

// Starts the whole program against a simulated instrument, port, clock and message box, then calls
// the debug window's click handlers directly and checks labels, opened ports, sent commands and
// the measurement state. SetUp runs the start-up once and then empties the message list, so the
// tests see only messages raised by their own steps. Handlers that run a loop return only when it
// ends, so a click in the middle of one is queued beforehand in the event pump.
struct DebugFixture : ::testing::Test {
  void SetUp() override {
    s.instrument.setSupplyVolts(19.5);
    StartUp(s.app);
    s.msg.clear();
  }
  // Compares whole command strings, so a command that only contains cmd is not counted.
  int Count(const std::string& cmd) const {
    const auto& c = s.instrument.commands();
    return static_cast<int>(std::count(c.begin(), c.end(), cmd));
  }
  test::SimApp s;
  App& app = s.app;
  FrmComControls& f = s.app.ui.frmCom;
};

TEST_F(DebugFixture, LoadedHiddenAtStartWithThePortListAndShownInFront) {
  EXPECT_TRUE(f.window.loaded);
  EXPECT_FALSE(f.window.visible);
  ASSERT_EQ(f.cboComNumber.items.size(), 10u);
  EXPECT_EQ(f.cboComNumber.items.front(), "Com Port 1");
  EXPECT_EQ(f.cboComNumber.items.back(), "Com Port 10");
  EXPECT_EQ(f.cboComNumber.text(), "Com Port 1");
  EXPECT_EQ(f.lblStringSend.caption, "");
  EXPECT_EQ(f.lblStringEcho.caption, "");
  EXPECT_TRUE(f.chkcorrection.value);
  EXPECT_FALSE(f.chkDebug.value);
  ShowDebugWindow(app);
  EXPECT_TRUE(f.window.visible);
  EXPECT_TRUE(f.window.topMost);
  FrmCom_Hide(app);
  EXPECT_FALSE(f.window.visible);
  EXPECT_TRUE(f.window.loaded);  // still written by the link
  EXPECT_TRUE(s.port.openedPorts().empty());  // nothing was sent
}

TEST_F(DebugFixture, PortFromTheCalibrationFileIsSelectedAtStart) {
  test::SimApp other;
  // A second program in the same work folder, because start-up reads the port from the file and
  // the fixture's own start-up has already run.
  other.app.workDir = s.dir.path();
  app.st.cal.intCOMport = 4;
  std::string err;
  ASSERT_TRUE(SaveCalFile(app.st.cal, app.workPath(app.st.cal.strCalibrationFile), err)) << err;
  StartUp(other.app);
  EXPECT_EQ(other.app.ui.frmCom.cboComNumber.text(), "Com Port 4");
}

TEST_F(DebugFixture, PingFillsEveryResultField) {
  CmdPing_Click(app);
  EXPECT_TRUE(s.msg.shown.empty()) << s.msg.texts()[0];
  EXPECT_EQ(s.instrument.commands().back(), kPingCommand);
  // The instrument's outputs did not change, so it answers the same again.
  const std::string r = s.instrument.measure();
  EXPECT_EQ(f.lblStat.caption, r.substr(0, 2));
  // The reply is cut by position: two status characters, then eight four-character values, so k =
  // 1 starts at 2 and k = 8 at 30. The two gain fields follow at 34 and 36.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(f.lblStr[k].caption, r.substr(4 * k - 2, 4)) << k;
    EXPECT_NE(f.lblInt[k].caption, "---") << k;
    EXPECT_NE(f.lblVal[k].caption, "---") << k;
  }
  EXPECT_EQ(f.lblIaRetGainHex.caption, r.substr(34, 2));
  EXPECT_EQ(f.lblIsRetGainHex.caption, r.substr(36, 2));
  EXPECT_NE(f.lblIaRetGainDec.caption, "---");
  EXPECT_NE(f.lblIsRetGainDec.caption, "---");
  EXPECT_NE(f.lblActualAverage.caption, "---");
  EXPECT_EQ(f.lblVal[7].caption, "19.5");  // Vpower
  EXPECT_NEAR(app.st.dblVsup, 19.5, 0.06);
  EXPECT_EQ(app.st.intMeasStat, kIdle);
}

TEST_F(DebugFixture, PingWithoutInstrumentReportsAndReturnsToIdle) {
  s.instrument.setConnected(false);
  CmdPing_Click(app);
  EXPECT_EQ(s.msg.texts(), (std::vector<std::string>{"Error, Kelvaro failed to echo character in reasonable time",
                                                      "Fix Connection with Kelvaro and Restart Measurement"}));
  EXPECT_EQ(app.st.intMeasStat, kIdle);
  EXPECT_EQ(app.ui.Form1.cmdMeasStart.caption, "Heater on!");
  EXPECT_FALSE(s.port.isOpen());
}

TEST_F(DebugFixture, ChosenPortTakesEffectAtTheNextOpening) {
  CmdPing_Click(app);
  ASSERT_TRUE(s.port.isOpen());
  // Index 2 is the third entry, port 3. The setting changes at once, but the open port stays in
  // use: the next ping adds nothing to the list of openings until the port has been closed.
  f.cboComNumber.select(2);
  CboComNumber_Click(app);
  EXPECT_EQ(app.st.cal.intCOMport, 3);
  CmdPing_Click(app);
  EXPECT_EQ(s.port.openedPorts(), std::vector<int>{1});
  CmdCloseCom_Click(app);
  EXPECT_FALSE(s.port.isOpen());
  CmdCloseCom_Click(app);  // already closed: nothing happens
  CmdPing_Click(app);
  EXPECT_EQ(s.port.openedPorts(), (std::vector<int>{1, 3}));
  EXPECT_TRUE(s.msg.shown.empty());
}

TEST_F(DebugFixture, NoEntrySelectedKeepsThePortInUse) {
  app.st.cal.intCOMport = 6;
  SelectComPortEntry(app);
  f.cboComNumber.listIndex = -1;
  CboComNumber_Click(app);
  EXPECT_EQ(app.st.cal.intCOMport, 6);
  EXPECT_EQ(f.cboComNumber.text(), "Com Port 6");
}

TEST_F(DebugFixture, SendEscDuringHeatingReturnsTheStartButton) {
  // "Send esc" clicked while the heater ramp services events.
  s.pump.actions[15] = [&] { CmdEsc_Click(app); };
  CmdMeasStart_Click(app);
  EXPECT_EQ(app.st.intMeasStat, kIdle);
  EXPECT_EQ(app.ui.Form1.cmdMeasStart.caption, "Heater on!");
  EXPECT_EQ(Count("'"), 1);
  EXPECT_LT(app.ui.Form1.ProgressBar1.value, 100);
}

TEST_F(DebugFixture, PingIsRefusedWhileALoopOwnsTheLine) {
  s.pump.actions[5] = [&] { CmdPing_Click(app); };
  CmdMeasStart_Click(app);  // ping, then the full heater ramp
  // The one ping is the start's own; the refused click adds none.
  EXPECT_EQ(Count(kPingCommand), 1);
  ASSERT_EQ(s.msg.shown.size(), 1u);
  EXPECT_NE(s.msg.shown[0].text.find("measurement is running"), std::string::npos);
  EXPECT_EQ(app.st.intMeasStat, kReady);
}

TEST_F(DebugFixture, DebugPausesThreeSecondsAfterEveryMeasureCommand) {
  // Setting kReady makes the click start a sweep instead of the heater; the result is the
  // simulated time it took.
  auto sweep = [&](bool debug) {
    app.st.meas.intVar1Nintv = 30;
    app.st.meas.intVar2Count = 1;
    app.st.meas.dblDelay = 0;
    f.chkDebug.value = debug;
    app.st.intMeasStat = kReady;
    double start = s.clock.seconds();
    CmdMeasStart_Click(app);
    EXPECT_EQ(app.st.intMeasStat, kReady);
    return s.clock.seconds() - start;
  };
  int before = Count(kEndCommand);
  double plain = sweep(false);
  double slow = sweep(true);
  EXPECT_EQ(Count(kEndCommand), before + 2);
  int measured = 0;
  // Column 0 is above zero in used rows, so the first other value ends the count.
  for (int r = 0; app.st.mx(r, 0) > 0; ++r) ++measured;
  EXPECT_EQ(measured, 31);
  // 30 intervals give 31 points, and 31 pauses of 3 s make 93 s; the rest of the sweep time
  // cancels in the difference.
  EXPECT_NEAR(slow - plain, 93.0, 0.01);
  EXPECT_TRUE(s.msg.shown.empty());
}

}  // namespace
}  // namespace kelvaro
