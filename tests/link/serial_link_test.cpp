// SPDX-License-Identifier: GPL-3.0-or-later
// The echo protocol's timing and fault rules, against a port whose every
// character arrives when the test says.
#include <gtest/gtest.h>

#include <deque>

#include "measure/instrument_link.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// A port on the virtual clock. Each written character is answered after
// echoDelay with the echo (or nothing when silent); queued characters arrive
// at their given times. waitForInput may wake early without data, as real
// drivers do.
class TimedPort : public ISerialPort {
 public:
  explicit TimedPort(test::VirtualClock& c) : clock(c) {}
  bool open(int n) override {
    opened.push_back(n);
    if (failOpen) return false;
    isOpen_ = true;
    return true;
  }
  std::string errorText() const override { return "/dev/ttyUSB4 (Com Port 5): Permission denied"; }
  bool isOpen() const override { return isOpen_; }
  void close() override { isOpen_ = false; }
  void writeChar(char c) override {
    written += c;
    if (echoDelay >= 0) incoming.push_back({c, clock.now_ + echoDelay});
  }
  int waiting() override {
    int n = 0;
    for (auto& i : incoming) n += i.at <= clock.now_ + 1e-12;
    return n;
  }
  int readChar() override {
    if (!waiting()) return -1;
    char c = incoming.front().c;
    incoming.pop_front();
    return static_cast<unsigned char>(c);
  }
  bool waitForInput(int ms) override {
    waits.push_back(ms);
    double step = ms / 1000.0;
    if (spuriousWake > 0 && spuriousWake < step) step = spuriousWake;
    if (!incoming.empty() && incoming.front().at - clock.now_ < step) step = incoming.front().at - clock.now_;
    if (step > 0) clock.now_ += step;
    return waiting() > 0;
  }
  void queue(const std::string& s, double start, double spacing) {
    for (size_t i = 0; i < s.size(); ++i) incoming.push_back({s[i], start + spacing * static_cast<double>(i + 1)});
  }

  struct In {
    char c;
    double at;
  };
  test::VirtualClock& clock;
  std::deque<In> incoming;
  std::string written;
  std::vector<int> opened, waits;
  double echoDelay = 0.001;
  double spuriousWake = 0;
  bool failOpen = false;
  bool isOpen_ = false;
};

struct LinkFixture : ::testing::Test {
  test::TestApp t;
  TimedPort port{t.clock};
  App& app = t.app;
  void SetUp() override {
    app.sv.serial = &port;
    app.st.cal.intCOMport = 5;
  }
};

TEST_F(LinkFixture, SendsOnlyTheFirst18CharactersAndShowsThemWithTheirEchoes) {
  bool fault = false;
  SndString(app, "10007200000333007099", fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(port.written, "100072000003330070");
  EXPECT_EQ(port.opened, std::vector<int>{5});
  EXPECT_EQ(app.ui.frmCom.lblStringSend.caption, "100072000003330070");
  EXPECT_EQ(app.ui.frmCom.lblStringEcho.caption, "100072000003330070");
  EXPECT_TRUE(t.msg.shown.empty());
  // the captions are cleared and shown once, then each character and echo
  EXPECT_EQ(t.view.repaints["frmCom"], 1 + 2 * 18);
}

TEST_F(LinkFixture, EchoLimitRunsFromEachWriteEvenWhenTheDriverWakesEarly) {
  port.spuriousWake = 0.3;
  port.echoDelay = 1.9;  // slow, but each echo within its own 2 s
  bool fault = false;
  SndString(app, "300000000000000000", fault);
  EXPECT_FALSE(fault);
  EXPECT_NEAR(t.clock.now_, 18 * 1.9, 1e-9);

  // A silent instrument: exactly 2 s after the write, not more, not less.
  port.echoDelay = -1;
  port.waits.clear();
  const double start = t.clock.now_;
  SndString(app, "500000000000000000", fault);
  EXPECT_TRUE(fault);
  EXPECT_NEAR(t.clock.now_ - start, 2.0, 1e-9);
  EXPECT_EQ(port.written.substr(18), "5");  // the rest is not sent
  ASSERT_EQ(t.msg.texts(), std::vector<std::string>{"Error, Kelvaro failed to echo character in reasonable time"});
  // the port is asked for the remaining time, never for more
  ASSERT_FALSE(port.waits.empty());
  EXPECT_EQ(port.waits.front(), 2000);
  for (size_t i = 1; i < port.waits.size(); ++i) EXPECT_LT(port.waits[i], port.waits[i - 1]) << i << " " << port.waits[i];
}

TEST_F(LinkFixture, WrongEchoStopsTheCommand) {
  bool fault = false;
  SndString(app, "10", fault);  // open the port
  port.echoDelay = -1;
  port.queue("10X", t.clock.now_, 0.001);
  SndString(app, "100072000003330070", fault);
  EXPECT_TRUE(fault);
  EXPECT_EQ(port.written, "10100");
  EXPECT_EQ(app.ui.frmCom.lblStringEcho.caption, "10X");
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Error, Kelvaro echoed the wrong character"});
}

TEST_F(LinkFixture, ResultLimitIsTenSecondsPerCharacter) {
  bool fault = false;
  SndString(app, "50", fault);
  ASSERT_FALSE(fault);
  const std::string full = "00000000000000000000130013016B028C0707";
  port.queue(full, t.clock.now_, 9.5);  // every character just inside its limit
  std::string result;
  RecString(app, result, fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(result, full);

  // The line stops after 12 characters: interrupted 10 s after the last one.
  port.queue(full.substr(0, 12), t.clock.now_, 0.5);
  const double start = t.clock.now_;
  RecString(app, result, fault);
  EXPECT_TRUE(fault);
  EXPECT_EQ(result, full.substr(0, 12));
  EXPECT_NEAR(t.clock.now_ - start, 12 * 0.5 + 10.0, 1e-9);
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Error, The result string from the Kelvaro was interrupted"});
}

TEST_F(LinkFixture, FaultOnEntryOpensAndClearsButSendsAndReadsNothing) {
  app.ui.frmCom.lblStringSend.caption = "old";
  app.ui.frmCom.lblStringEcho.caption = "old";
  bool fault = true;
  SndString(app, "500000000000000000", fault);
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.written, "");
  EXPECT_EQ(app.ui.frmCom.lblStringSend.caption, "");
  EXPECT_EQ(app.ui.frmCom.lblStringEcho.caption, "");
  port.queue("0000", 0, 0);
  std::string result = "stale";
  RecString(app, result, fault);
  EXPECT_EQ(result, "");
  EXPECT_EQ(port.waiting(), 4);
  EXPECT_TRUE(t.msg.shown.empty());
}

TEST_F(LinkFixture, PortThatWillNotOpenIsOneClearFault) {
  port.failOpen = true;
  bool fault = false;
  SndString(app, "500000000000000000", fault);
  EXPECT_TRUE(fault);
  EXPECT_EQ(port.written, "");
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_NE(t.msg.shown[0].text.find("/dev/ttyUSB4"), std::string::npos);
  EXPECT_NE(t.msg.shown[0].text.find("Permission denied"), std::string::npos);
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
  SndEsc(app);  // reports, writes nothing
  EXPECT_EQ(port.written, "");
  EXPECT_EQ(t.msg.shown.size(), 2u);
}

TEST_F(LinkFixture, EscapeOpensTheClosedPortAndWaitsForNothing) {
  port.echoDelay = -1;
  SndEsc(app);
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.written, "'");
  EXPECT_TRUE(port.waits.empty());
  EXPECT_EQ(t.clock.now_, 0);
}

}  // namespace
}  // namespace kelvaro
