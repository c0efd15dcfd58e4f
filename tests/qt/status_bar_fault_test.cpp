// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar: what assistive tools read and are told of it, and what it
// says while a link fault's messages are up.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

#ifdef KELVARO_HAVE_QPA_ACCESSIBILITY
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#endif

#include "main_window_harness.h"
#include "windows/measure_controls.h"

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

// What an assistive tool is told of the state label while it is switched on:
// the texts alerted, and how many description changes there were.
std::vector<std::string> g_alerts;
int g_stateDescriptions = 0;
void RecordStateEvents(QAccessibleEvent* e) {
  auto* label = qobject_cast<QLabel*>(e->object());
  if (!label || label->objectName() != "lblStatusState") return;
  if (e->type() == QAccessible::Alert) g_alerts.push_back(label->accessibleDescription().toStdString());
  if (e->type() == QAccessible::DescriptionChanged) ++g_stateDescriptions;
}

// Switches the platform's accessibility on for one scope, with the recorder.
class Listening {
 public:
  Listening() {
#ifdef KELVARO_HAVE_QPA_ACCESSIBILITY
    pa_ = QGuiApplicationPrivate::platformIntegration()->accessibility();
#endif
    if (!pa_) return;
    g_alerts.clear();
    g_stateDescriptions = 0;
    QAccessible::installUpdateHandler(RecordStateEvents);
    pa_->setActive(true);
  }
  ~Listening() {
    if (!pa_) return;
    QAccessible::installUpdateHandler(nullptr);
    pa_->setActive(false);
  }
  bool on() const { return pa_ != nullptr; }

 private:
  QPlatformAccessibility* pa_ = nullptr;
};

TEST(StatusBar, LabelsAreNamedForWhatTheyShowWithTheTextAsDescription) {
  Harness h;
  h.click("cmdMeasStart");
  const struct {
    const char* control;
    const char* name;
  } labels[] = {{"lblStatusInstrument", "Instrument"},
                {"lblStatusSupply", "Supply voltage"},
                {"lblStatusState", "State"}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.control);
    auto* label = h.find<QLabel>(l.control);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->accessibleName().toStdString(), l.name);
    EXPECT_FALSE(label->text().isEmpty());
    EXPECT_EQ(label->accessibleDescription(), label->text());
  }
  EXPECT_EQ(h.find<QLabel>("lblStatusState")->accessibleDescription().toStdString(), "heater on, ready");
}

// The heater ready, a sweep's end, a quick test done and a link fault are
// told as they happen; a sweep's points are not alerted one by one, though
// the description follows them.
TEST(StatusBar, TellsAssistiveToolsOfTheChangesAUserWaitsFor) {
  struct Case {
    const char* name;
    bool fault;      // a wrong echo a few commands into the sweep
    bool quickTest;  // a quick test in place of the sweep
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {"sweep", false, false, {"heater on, ready", "heater on, ready"}},
      {"link fault", true, false, {"heater on, ready", "sweep stopped at "}},
      {"quick test", false, true, {"heater on, ready", "heater on, ready"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    StatusAtMessage spy(h);
    h.app().sv.msg = &spy;
    Listening listening;
    if (!listening.on()) GTEST_SKIP() << "no platform accessibility to switch on";
    ASSERT_TRUE(QAccessible::isActive());
    h.click("cmdMeasStart");
    ASSERT_EQ(h.app().st.intMeasStat, kReady);
    if (c.fault) {
      const int at = static_cast<int>(h.instrument.commands().size()) + 4;
      h.instrument.injectFault({sim::FaultKind::WrongEcho, at, 1});
    }
    if (c.quickTest) {
      h.app().st.qt.dblQTTVg = -1.5;  // the simulated triode conducts there
      auto open = h.program->buttonAction("cmdQT");
      ASSERT_TRUE(open);
      open();
      test_support::Pump();
      QWidget* t = h.program->window("frmQTtriode");
      ASSERT_TRUE(t);
      h.click(t->findChild<QPushButton*>("cmdTest"));
    } else {
      h.click("cmdMeasStart");
    }
    h.program->pushAll();
    ASSERT_EQ(g_alerts.size(), c.alerts.size()) << (g_alerts.empty() ? "" : g_alerts.back());
    for (size_t i = 0; i < c.alerts.size(); ++i)
      EXPECT_EQ(g_alerts[i].substr(0, c.alerts[i].size()), c.alerts[i]) << g_alerts[i];
    if (!c.quickTest) {
      EXPECT_GT(g_stateDescriptions, 5);  // the points are still readable
    }
  }
}

}  // namespace
}  // namespace kelvaro::qt
