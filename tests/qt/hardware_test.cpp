// SPDX-License-Identifier: GPL-3.0-or-later
// Talks to a real instrument; skipped unless KELVARO_TEST_PORT names the port
// number it is attached to (the device follows KELVARO_PORT_<n> as usual).
#include <gtest/gtest.h>

#include <cstdlib>

#include "windows/measure_controls.h"
#include "qt/qt_app.h"
#include "qt/qt_services.h"
#include "qt/serial_port.h"
#include "windows/startup.h"
#include "support/fakes.h"

namespace kelvaro::qt {
namespace {

TEST(RealInstrument, PingAnswersWithASupplyInRange) {
  const char* port = std::getenv("KELVARO_TEST_PORT");
  if (!port || !*port) GTEST_SKIP() << "set KELVARO_TEST_PORT=<n> to test against a connected instrument";
  test_support::Qapp();
  test::TestApp t;
  QtSerialPort serial;
  QtClock clock;
  t.app.sv.serial = &serial;
  t.app.sv.clock = &clock;
  StartUp(t.app);
  t.app.st.cal.intCOMport = std::atoi(port);
  t.msg.clear();
  DoPing(t.app);
  EXPECT_TRUE(t.msg.shown.empty()) << t.msg.shown.front().text;
  EXPECT_GE(t.app.st.dblVsupMeas, 17.0);
  EXPECT_LE(t.app.st.dblVsupMeas, 22.0);
  serial.close();
}

}  // namespace
}  // namespace kelvaro::qt
