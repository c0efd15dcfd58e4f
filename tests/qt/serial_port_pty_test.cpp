// SPDX-License-Identifier: GPL-3.0-or-later
// The real serial-port code against the simulated instrument on a
// pseudo-terminal: the same bytes, termios and waits as with the hardware.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "measure/instrument_link.h"
#include "qt/main_window_harness.h"
#include "qt/program.h"
#include "qt/qt_services.h"
#include "qt/serial_port.h"
#include "sim/pty_server.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

class PtyLink : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::test_support::Qapp();  // the port's notifiers want an application object
    std::string error;
    ASSERT_TRUE(server.open(error)) << error;
    ::setenv("KELVARO_PORT_4", server.devicePath().c_str(), 1);
    thread = std::thread([this] { server.serve(stop); });
    app.sv.serial = &port;
    app.sv.clock = &clock;  // real time: the waits block on the device
    auto& cal = app.st.cal;
    for (int k = 1; k <= 10; ++k) cal.gain(k) = 1;
    cal.intCOMport = 4;
    auto& f = app.ui.Form1;
    f.cboIaRange.items = {"0", "1", "2", "3", "4", "5", "6", "7", "Automatic"};
    f.cboIaRange.listIndex = 8;
    f.cboIsRange = f.cboIaRange;
    f.cboAverage.items = {"none", "2X", "4X", "8X", "16X", "32X", "Automatic"};
    f.cboAverage.listIndex = 6;
    f.cboCompliance.items = {"0", "1", "2", "3", "4", "5", "6", "7", "off !"};
    f.cboCompliance.listIndex = 0;
  }
  void TearDown() override {
    port.close();
    stop = true;
    if (thread.joinable()) thread.join();
    ::unsetenv("KELVARO_PORT_4");
  }
  // Settings, then one measured point; the fault flag of the exchange.
  bool MeasurePoint() {
    auto& mx = app.st.mx;
    mx(0, 6) = 250; mx(0, 5) = 100; mx(0, 4) = -1; mx(0, 3) = 6.3;
    bool fault = false;
    SndSettings(app, fault);
    std::string cmd, result;
    ComposeMeasString(app, 0, cmd, "10", fault);
    SndString(app, cmd, fault);
    RecString(app, result, fault);
    DeComposeString(app, 0, result, fault);
    return fault;
  }

  sim::Instrument instrument;
  sim::PtyServer server{instrument};
  std::atomic<bool> stop{false};
  std::thread thread;
  qt::QtSerialPort port;
  qt::QtClock clock;
  test::TestApp t;
  App& app = t.app;
};

TEST_F(PtyLink, FullExchangeThroughTheDevice) {
  app.st.dblVsup = instrument.supplyVolts();
  ASSERT_FALSE(MeasurePoint()) << (t.msg.texts().empty() ? "" : t.msg.texts()[0]);
  EXPECT_TRUE(t.msg.shown.empty());
  EXPECT_NEAR(app.st.mx(0, 1), sim::TriodeCurrent(sim::kSmallTriode, app.st.mx(0, 6), -1), 0.02);
  EXPECT_NEAR(app.st.dblVsupMeas, 19.5, 0.06);
  ASSERT_EQ(instrument.commands().size(), 2u);
  EXPECT_EQ(instrument.commands()[0], "00000000008F400808");
  EXPECT_EQ(instrument.commands()[1].substr(0, 2), "10");
}

// A pseudo-terminal has no low-latency mode: the exchange goes on as before
// and the debug window says so, once, with the command for a USB adapter.
TEST_F(PtyLink, NoLowLatencyModeIsNotedOnceInTheDebugWindow) {
  app.st.dblVsup = instrument.supplyVolts();
  ASSERT_FALSE(MeasurePoint());
  EXPECT_TRUE(t.msg.shown.empty());
  const auto& note = app.ui.frmCom.lblLinkNote;
  EXPECT_TRUE(note.visible);
  EXPECT_EQ(note.caption, port.openNote());
  EXPECT_NE(note.caption.find(server.devicePath() + " is not in low-latency mode"), std::string::npos) << note.caption;
  EXPECT_NE(note.caption.find("latency_timer"), std::string::npos);
  // Reopened: the note is not repeated or replaced.
  port.close();
  app.ui.frmCom.lblLinkNote.caption += " (seen)";
  ASSERT_FALSE(MeasurePoint());
  EXPECT_EQ(note.caption, port.openNote() + " (seen)");
}

TEST_F(PtyLink, WrongEchoIsReportedAndTheNextExchangeWorks) {
  instrument.injectFault({sim::FaultKind::WrongEcho, 1, 3});
  EXPECT_TRUE(MeasurePoint());
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Error, Kelvaro echoed the wrong character"});
  port.close();  // as the ground state does
  t.msg.clear();
  EXPECT_FALSE(MeasurePoint());
  EXPECT_TRUE(t.msg.shown.empty());
}

TEST(QtSerialPort, DeviceNamesAndAPortThatWillNotOpen) {
  ::setenv("KELVARO_PORT_9", "/nonexistent/ttyKelvaro", 1);
  ::unsetenv("KELVARO_PORT_3");
  EXPECT_EQ(qt::DeviceForPort(9), "/nonexistent/ttyKelvaro");
  EXPECT_EQ(qt::DeviceForPort(3), "/dev/ttyUSB2");
  EXPECT_EQ(qt::DeviceForPort(1), "/dev/ttyUSB0");

  qt::QtSerialPort port;
  qt::QtClock clock;
  test::TestApp t;
  t.app.sv.serial = &port;
  t.app.sv.clock = &clock;
  t.app.st.cal.intCOMport = 9;
  bool fault = false;
  SndString(t.app, kPingCommand, fault);
  EXPECT_TRUE(fault);
  EXPECT_FALSE(port.isOpen());
  ASSERT_EQ(t.msg.shown.size(), 1u);
  const std::string& text = t.msg.shown[0].text;
  EXPECT_NE(text.find("/nonexistent/ttyKelvaro"), std::string::npos) << text;
  EXPECT_NE(text.find("Com Port 9"), std::string::npos) << text;
  EXPECT_GT(port.errorText().size(), std::string("/nonexistent/ttyKelvaro (Com Port 9): ").size()) << "a reason";
  ::unsetenv("KELVARO_PORT_9");
}

TEST(SimulatorMode, EveryPortLeadsToTheBuiltInInstrument) {
  qt::test_support::Qapp();
  test::TempDir dir;
  test::MessageRecorder msg;
  qt::ProgramOptions o;
  o.simulator = true;
  o.tube = "pentode";
  o.messages = &msg;
  o.workDir = dir.path();
  qt::Program program(o);
  App& app = program.app;
  ASSERT_NE(app.sv.serial, nullptr);
  for (int k = 1; k <= 10; ++k) app.st.cal.gain(k) = 1;
  app.st.cal.intCOMport = 7;
  bool fault = false;
  SndString(app, kPingCommand, fault);
  std::string result;
  RecString(app, result, fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(result.size(), 38u);
  EXPECT_TRUE(msg.shown.empty());
}

}  // namespace
}  // namespace kelvaro
