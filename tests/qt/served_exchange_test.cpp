// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange on a thread of its own while the program's thread serves the
// windows: through the real serial-port code and the event pump of the
// program, against the simulated instrument on a pseudo-terminal paced like
// the 9600-baud wire (an exchange takes about 80 ms).
#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "link/command_strings.h"
#include "link/serial_link.h"
#include "qt/qt_app.h"
#include "qt/qt_services.h"
#include "qt/serial_port.h"
#include "sim/pty_server.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// The traffic as the debug window would see it, with the thread it was told on.
class TrafficLog : public ILinkObserver {
 public:
  void commandStarted() override { note('+', 0); }
  void charSent(char c) override { note('s', c); }
  void charEchoed(char c) override { note('e', c); }
  void setpointsEncoded(const Setpoints&, const SetpointCodes&) override {}
  void settingsEncoded(const SettingsFields&) override {}
  void resultDecoded(const std::string&, const DecodedResult&) override {}

  std::string sent, echoed;
  int starts = 0;
  bool allOnMainThread = true;

 private:
  void note(char kind, char c) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) allOnMainThread = false;
    if (kind == '+') ++starts;
    if (kind == 's') sent += c;
    if (kind == 'e') echoed += c;
  }
};

class ServedExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    qt::test_support::Qapp();
    std::string error;
    ASSERT_TRUE(server.open(error)) << error;
    server.setPaced(true);
    ::setenv("KELVARO_PORT_7", server.devicePath().c_str(), 1);
    thread = std::thread([this] { server.serve(stop); });
    link = {&port, &clock, &msg, 7, &traffic, &pump, &ahead};
  }
  void TearDown() override {
    port.close();
    stop = true;
    if (thread.joinable()) thread.join();
    ::unsetenv("KELVARO_PORT_7");
  }
  // A ping and its result; the fault flag.
  bool Ping(std::string& result) {
    bool fault = false;
    SndString(link, kPingCommand, fault);
    RecString(link, result, fault);
    return fault;
  }

  sim::Instrument instrument;
  sim::PtyServer server{instrument};
  std::atomic<bool> stop{false};
  std::thread thread;
  qt::QtSerialPort port;
  qt::QtClock clock;
  test::MessageRecorder msg;
  qt::QtEventPump pump{nullptr, true};
  TrafficLog traffic;
  LinkAhead ahead;
  LinkPort link;
};

TEST_F(ServedExchange, TimersRunWhileTheCharactersTravelAndTheTrafficIsToldOnTheProgramsThread) {
  int ticks = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  std::string result;
  const bool fault = Ping(result);
  timer.stop();
  ASSERT_FALSE(fault) << (msg.texts().empty() ? "" : msg.texts()[0]);
  EXPECT_EQ(result.size(), static_cast<size_t>(kResultLength));
  ASSERT_EQ(instrument.commands().size(), 1u);
  EXPECT_EQ(instrument.commands()[0], kPingCommand);
  // About 80 ms of wire: a blocked thread would have served none of them.
  EXPECT_GE(ticks, 1);
  EXPECT_EQ(traffic.sent, kPingCommand);
  EXPECT_EQ(traffic.echoed, kPingCommand);
  EXPECT_EQ(traffic.starts, 1);
  EXPECT_TRUE(traffic.allOnMainThread);
}

// What a click may do to the link in the middle of a point (the debug
// window's escape and close buttons, the heater switched off as the main
// window closes) waits until the point's command and its result are through:
// nothing gets between a character and its echo, or between a command and
// its result.
TEST_F(ServedExchange, WhatAnEventServedMeanwhileSendsWaitsForTheCommandAndItsResult) {
  const std::string heaterOff = "40" "0000" "0000" "0000" "0000";
  struct Case {
    const char* name;
    std::function<void(const LinkPort&)> act;
    std::vector<std::string> commands;  // what reaches the instrument, in order
    bool openAfter;
  };
  const std::vector<Case> cases = {
      {"escape", [](const LinkPort& l) { SndEsc(l); }, {kPingCommand, "'"}, true},
      {"close", [](const LinkPort& l) { CloseLink(l); }, {kPingCommand}, false},
      {"heater off",
       [&heaterOff](const LinkPort& l) {
         bool fault = false;
         SndString(l, heaterOff, fault);
         EXPECT_FALSE(fault);
       },
       {kPingCommand, heaterOff}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msg.shown.clear();
    traffic.sent.clear();
    const size_t before = instrument.commands().size();
    bool acted = false;
    // 20 ms in, the ping's characters are still on the wire.
    QTimer::singleShot(20, [&] {
      c.act(link);
      acted = true;
    });
    std::string result;
    const bool fault = Ping(result);
    EXPECT_TRUE(acted);
    EXPECT_FALSE(fault) << (msg.texts().empty() ? "" : msg.texts()[0]);
    EXPECT_EQ(result.size(), static_cast<size_t>(kResultLength));
    EXPECT_EQ(port.isOpen(), c.openAfter);
    // One more ping: once its result is in, the instrument has seen all
    // that went before it (an escape is not echoed).
    std::string last;
    EXPECT_FALSE(Ping(last));
    std::vector<std::string> expected = c.commands;
    expected.push_back(kPingCommand);
    const std::vector<std::string> added(instrument.commands().begin() + static_cast<long>(before),
                                         instrument.commands().end());
    EXPECT_EQ(added, expected);
    port.close();
  }
}

}  // namespace
}  // namespace kelvaro
