// SPDX-License-Identifier: GPL-3.0-or-later
// The command line run in this process, on an instrument the test watches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "cli/cli_rig.h"
#include "link/command_strings.h"

namespace kelvaro::clitest {
namespace {

// The simulated instrument behind the front end's serial port; `onWrite`
// sees every character before it goes out.
class WatchedPort : public ISerialPort {
 public:
  explicit WatchedPort(sim::SimSerialPort& p) : p_(p) {}
  bool open(int n) override { return p_.open(n); }
  std::string errorText() const override { return p_.errorText(); }
  bool isOpen() const override { return p_.isOpen(); }
  void close() override { p_.close(); }
  void writeChar(char c) override {
    if (onWrite) onWrite(c);
    p_.writeChar(c);
  }
  int waiting() override { return p_.waiting(); }
  int readChar() override { return p_.readChar(); }
  bool waitForInput(int ms) override { return p_.waitForInput(ms); }
  std::function<void(char)> onWrite;

 private:
  sim::SimSerialPort& p_;
};

struct InProcess : ::testing::Test {
  test::TempDir dir;
  test::VirtualClock clock;
  sim::Instrument instrument;
  sim::SimSerialPort port{instrument, clock};
  std::function<void(char)> onWrite;
  cli::Frontend frontend;
  InProcess() {
    frontend.serialPort = [this](const std::string&) {
      auto p = std::make_unique<WatchedPort>(port);
      p->onWrite = onWrite;
      return p;
    };
  }
  int run(std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), {"--device", "watched"});
    std::string out, e;
    int rc = RunCliInProcess(frontend, dir.path(), std::move(args), out, e);
    if (err) *err = e;
    return rc;
  }
};

// Ctrl-C in the middle of a sweep acts as Abort: the point whose turn has come
// is measured, then the end command goes out and the port is closed.
TEST_F(InProcess, InterruptFinishesThePointAndSendsTheEndCommand) {
  WriteAnodeSetup(dir.path() / "anode.kvs");
  onWrite = [this](char) {
    // During the third point's command.
    if (instrument.commands().size() == 6) cli::gInterrupted = 1;
  };
  std::string err;
  EXPECT_EQ(run({"sweep", "--setup", (dir.path() / "anode.kvs").string(), "--heater-already-on"}, &err), 130);
  cli::gInterrupted = 0;
  const auto& sent = instrument.commands();
  ASSERT_GE(sent.size(), 8u);
  EXPECT_EQ(sent[5].substr(0, 2), "10");
  EXPECT_EQ(sent[6].substr(0, 2), "10") << "the next point is still measured, as after Abort";
  EXPECT_EQ(sent.back(), kEndCommand);
  EXPECT_EQ(sent.size(), 8u);
  EXPECT_FALSE(port.isOpen());
  EXPECT_THAT(err, testing::HasSubstr("interrupted"));
}

// Ctrl-C during the heater ramp: the heater goes back to 0 V, nothing is
// measured.
TEST_F(InProcess, InterruptDuringTheRampSwitchesTheHeaterOff) {
  WriteAnodeSetup(dir.path() / "anode.kvs");
  onWrite = [this](char) {
    if (instrument.outputs().vf > 0) cli::gInterrupted = 1;
  };
  EXPECT_EQ(run({"sweep", "--setup", (dir.path() / "anode.kvs").string()}), 130);
  cli::gInterrupted = 0;
  const auto& sent = instrument.commands();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().substr(0, 2), "40");
  EXPECT_EQ(instrument.outputs().vf, 0);
  for (const auto& c : sent) EXPECT_NE(c.substr(0, 2), "10") << "nothing measured";
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace kelvaro::clitest
