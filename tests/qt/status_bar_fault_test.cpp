// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar while a link fault's messages are up: it names the
// operation that failed.
#include <gtest/gtest.h>

#include <QLabel>

#include "main_window_harness.h"
#include "measure/measurement_run.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;

// Takes note of the status bar's text whenever a message is shown.
class StatusAtMessage : public IMessages {
 public:
  explicit StatusAtMessage(Harness& h) : h_(h) {}
  void show(const std::string& text, MsgIcon) override {
    h_.program->pushAll();
    seen.push_back(text + " | " + h_.find<QLabel>("lblStatusState")->text().toStdString());
    h_.screenshot(("status-at-message-" + std::to_string(seen.size()) + ".png").c_str());
  }
  bool askYesNo(const std::string&) override { return true; }
  bool askYesNoDefaultNo(const std::string&) override { return false; }
  std::vector<std::string> seen;

 private:
  Harness& h_;
};

TEST(StatusBar, ALinkFaultNamesTheOperationThatFailed) {
  struct Case {
    const char* name;
    bool rampFirst;     // the ramp runs before the fault is set up
    int afterCommands;  // the fault hits this many commands later
    const char* status;
  };
  const Case cases[] = {
      {"sweep", true, 4, "sweep stopped at "},
      {"heater ramp", false, 4, "heater ramp stopped at "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    StatusAtMessage spy(h);
    h.app().sv.msg = &spy;
    if (c.rampFirst) {
      h.click("cmdMeasStart");
      ASSERT_EQ(h.app().st.intMeasStat, kReady);
    }
    const int at = static_cast<int>(h.instrument.commands().size()) + c.afterCommands;
    h.instrument.injectFault({sim::FaultKind::WrongEcho, at, 1});
    h.click("cmdMeasStart");
    ASSERT_FALSE(spy.seen.empty());
    const std::string last = spy.seen.back();
    const std::string expected = "Fix Connection with Kelvaro and Restart Measurement | " + std::string(c.status);
    EXPECT_EQ(last.substr(0, expected.size()), expected);
    EXPECT_EQ(last.find("quick test"), std::string::npos) << last;
    EXPECT_EQ(h.find<QLabel>("lblStatusState")->text().toStdString(), "heater off");
  }
}

}  // namespace
}  // namespace kelvaro::qt
