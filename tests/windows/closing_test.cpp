// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window, idle and in the middle of a sweep, and the guard of
// every window event, without any window system.
#include "windows/closing.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "measure/instrument_link.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "support/sim_app.h"
#include "windows/debug_window_logic.h"

namespace kelvaro {
namespace {

struct Closing : test::SimApp {
  Closing() {
    app.st.blnFormReady = true;
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(app);
    ShowDebugWindow(app);
    app.ui.frmCal.window = {"Calibration", true, true};
    msg.clear();
  }
  MainWindowClose close;
};

TEST(MainWindowClose, IdleClosesThePortAndUnloadsAtOnce) {
  Closing c;
  bool fault = false;
  ASSERT_TRUE(OpenLink(c.app, fault));
  EXPECT_FALSE(c.close.begin(c.app));
  EXPECT_FALSE(c.port.isOpen());
  EXPECT_FALSE(c.app.ui.Form1.window.visible);
  EXPECT_TRUE(c.app.ui.frmCom.window.loaded);  // hidden, not yet unloaded
  EXPECT_FALSE(c.app.ui.frmCom.window.visible);
  EXPECT_TRUE(c.close.finishWhenIdle(c.app));
  EXPECT_TRUE(c.close.finished());
  c.app.ui.visitWindows([](const char* name, const WindowState& w) {
    EXPECT_FALSE(w.loaded) << name;
    EXPECT_FALSE(w.visible) << name;
  });
  EXPECT_TRUE(c.instrument.commands().empty());  // nothing said to the instrument
  EXPECT_TRUE(c.msg.shown.empty());
}

TEST(MainWindowClose, DuringASweepTheLoopEndsSilentlyBeforeTheUnload) {
  Closing c;
  CmdMeasStart_Click(c.app);  // ping and heater ramp
  ASSERT_EQ(c.app.st.intMeasStat, kReady);
  c.msg.clear();
  std::size_t sentAtClose = 0;
  bool waited = false, finishedInsideLoop = true, loadedInsideLoop = false;
  c.pump.actions[c.pump.count + 3] = [&] {
    sentAtClose = c.instrument.commands().size();
    waited = c.close.begin(c.app);
    // A second close event changes nothing.
    c.close.begin(c.app);
    finishedInsideLoop = c.close.finishWhenIdle(c.app);
    loadedInsideLoop = c.app.ui.frmCom.window.loaded;
  };
  CmdMeasStart_Click(c.app);  // the sweep, closed at its third pump
  EXPECT_TRUE(waited);
  EXPECT_FALSE(finishedInsideLoop);
  EXPECT_TRUE(loadedInsideLoop);  // no window is unloaded under the running loop
  // Nothing reaches the instrument after the heater's switch-off.
  ASSERT_EQ(c.instrument.commands().size(), sentAtClose + 1);
  EXPECT_EQ(c.instrument.commands().back().substr(0, 2), "40");
  EXPECT_EQ(c.instrument.commands().back().substr(2, 12), "000000000000");
  EXPECT_EQ(c.app.st.intMeasStat, kIdle);
  EXPECT_TRUE(c.msg.shown.empty());  // the loop's fault messages went nowhere
  EXPECT_FALSE(InMeasurementLoop(c.app));
  EXPECT_TRUE(c.close.finishWhenIdle(c.app));
  c.app.ui.visitWindows([](const char* name, const WindowState& w) { EXPECT_FALSE(w.loaded) << name; });
}

TEST(RunWindowOperation, AnExceptionBecomesOneWarning) {
  test::TestApp t;
  RunWindowOperation(t.app, [] { throw std::runtime_error("the disk is full"); });
  RunWindowOperation(t.app, [] { throw 42; });
  bool ran = false;
  RunWindowOperation(t.app, [&] { ran = true; });
  EXPECT_TRUE(ran);
  ASSERT_EQ(t.msg.shown.size(), 2u);
  EXPECT_EQ(t.msg.shown[0].text, "The operation could not be completed: the disk is full");
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(t.msg.shown[1].text, "The operation could not be completed.");
}

TEST(MeasurementLoopScope, CountsNestedLoopsAndUnwindsOnAnException) {
  test::TestApp t;
  EXPECT_FALSE(InMeasurementLoop(t.app));
  try {
    MeasurementLoopScope outer(t.app);
    {
      MeasurementLoopScope inner(t.app);
      EXPECT_EQ(t.app.st.intLoopsRunning, 2);
    }
    EXPECT_TRUE(InMeasurementLoop(t.app));
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(InMeasurementLoop(t.app));
}

}  // namespace
}  // namespace kelvaro
