// SPDX-License-Identifier: GPL-3.0-or-later
// "Measure Curve" over curves not saved, and the status bar's account of the
// heater and of what runs, against the simulated instrument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "support/sim_app.h"
#include "windows/main_window_logic.h"

namespace kelvaro {
namespace {

// Notes the status text as each message comes up, as the status bar shows
// it behind the message box.
struct StatusAtMessage : test::MessageRecorder {
  const App* app = nullptr;
  StatusWatch* watch = nullptr;
  std::vector<std::string> status;
  void show(const std::string& text, MsgIcon icon) override {
    status.push_back(StatusStateText(*app, *watch));
    MessageRecorder::show(text, icon);
  }
};

// Va swept 0..200 V in 10 intervals, two curves.
struct Bench : test::SimApp {
  Bench() {
    app.sv.msg = &messages;
    messages.app = &app;
    messages.watch = &watch;
    app.st.blnFormReady = true;
    app.drawPicture = [](App&) {};
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(app);
    auto& m = app.st.meas;
    m.dblVar1Start = 0;
    m.dblVar1Stop = 200;
    m.intVar1Nintv = 10;
    app.ui.Form1.txtVar2.text = "0 -2";
    ProcessVar2String(app);
    // The status bar looks at every round of events.
    pump.every = [this](int) { seen.push_back(StatusStateText(app, watch)); };
    messages.clear();
  }
  bool saw(const std::string& s) const {
    for (const auto& t : seen)
      if (t == s) return true;
    return false;
  }
  StatusAtMessage messages;
  StatusWatch watch;
  std::vector<std::string> seen;
};

TEST(StatusBar, TellsTheHeaterAndCountsAsTheBarDoesAndNamesWhatStopped) {
  Bench b;
  EXPECT_EQ(StatusStateText(b.app, b.watch), "heater off");
  CmdMeasStart_Click(b.app);  // heater on
  ASSERT_EQ(b.app.st.intMeasStat, kReady);
  EXPECT_TRUE(b.saw("heater ramp 50 %"));
  EXPECT_EQ(StatusStateText(b.app, b.watch), "heater on, ready");
  // During the sweep the status counts what the bar's text counts.
  std::vector<std::pair<std::string, std::string>> during;
  b.pump.every = [&](int) {
    const std::string s = StatusStateText(b.app, b.watch);
    if (b.app.st.progress.measuring()) during.push_back({s, b.app.ui.Form1.ProgressBar1.text});
  };
  CmdMeasStart_Click(b.app);
  ASSERT_FALSE(during.empty());
  for (const auto& [status, bar] : during)
    EXPECT_EQ(status.rfind("heater on, sweep " + bar + " points", 0), 0u) << status << " / " << bar;
  EXPECT_EQ(StatusStateText(b.app, b.watch), "heater on, ready");

  // A link fault in the sweep's fifth point: the message names the sweep.
  const int from = static_cast<int>(b.instrument.commands().size());
  b.instrument.injectFault({sim::FaultKind::Silence, from + 5, 3});
  b.messages.status.clear();
  CmdMeasStart_Asked(b.app);  // answered Yes over the curves just measured
  ASSERT_EQ(b.messages.texts().back(), "Fix Connection with Kelvaro and Restart Measurement");
  ASSERT_FALSE(b.messages.status.empty());
  EXPECT_EQ(b.messages.status.back().rfind("sweep stopped at ", 0), 0u) << b.messages.status.back();
  EXPECT_EQ(StatusStateText(b.app, b.watch), "heater off");
}

TEST(MeasureCurve, OverCurvesNotSavedAsksFirst) {
  struct Case {
    const char* what;
    bool heaterOn, unsaved;
    std::vector<bool> answers;
    bool asked, swept;
  } cases[] = {
      {"No keeps the curves", true, true, {false}, true, false},
      {"Yes measures anew", true, true, {true}, true, true},
      {"saved curves: no question", true, false, {}, false, true},
      {"heater off: the ramp keeps the curves, no question", false, true, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    CmdMeasStart_Click(b.app);
    CmdMeasStart_Click(b.app);  // a first sweep
    ASSERT_TRUE(b.app.st.blnCurvesUnsaved);
    if (!c.heaterOn) CmdMeasStop_Click(b.app);
    b.app.st.blnCurvesUnsaved = c.unsaved;
    const double before = b.app.st.mx(5, 1);
    b.app.st.mx(5, 1) = before + 1000;  // marks the old curves
    b.messages.clear();
    b.messages.answers = {c.answers.begin(), c.answers.end()};
    const std::size_t sent = b.instrument.commands().size();
    CmdMeasStart_Asked(b.app);
    const bool asked = !b.messages.shown.empty() && b.messages.shown[0].text == kMeasureOverUnsavedCurves;
    EXPECT_EQ(asked, c.asked);
    if (asked) {
      EXPECT_TRUE(b.messages.shown[0].defaultNo);
    }
    const bool swept = b.app.st.mx(5, 1) != before + 1000;
    EXPECT_EQ(swept, c.swept);
    if (!c.heaterOn) {
      EXPECT_EQ(b.app.st.intMeasStat, kReady) << "the heater came on";
    } else if (!c.swept) {
      EXPECT_EQ(b.instrument.commands().size(), sent) << "nothing went to the instrument";
    }
  }
}

}  // namespace
}  // namespace kelvaro
