// SPDX-License-Identifier: GPL-3.0-or-later
// Ping, heater ramp and sweep against the simulated instrument on the
// virtual clock, with the buttons clicked from inside the loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "measure/instrument_link.h"
#include "measure/compose_matrix.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

using sim::Fault;
using sim::FaultKind;

constexpr const char* kFix = "Fix Connection with Kelvaro and Restart Measurement";

struct Bench : test::SimApp {
  explicit Bench(int type = kTypeVaVg) {
    app.st.blnFormReady = true;
    app.drawPicture = [this](App&) { ++draws; };
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(type);
    CboMeasType_Click(app);
    msg.clear();
    draws = 0;
  }
  // Sweep of `nintv` intervals from start to stop, one curve per stepping value.
  void Sweep(double start, double stop, int nintv, const std::string& steps, double delay = 0) {
    auto& m = app.st.meas;
    m.dblVar1Start = start;
    m.dblVar1Stop = stop;
    m.intVar1Nintv = nintv;
    m.dblDelay = delay;
    app.ui.Form1.txtVar2.text = steps;
    ProcessVar2String(app);
  }
  // Two-character codes of the commands received from index `from` on.
  std::vector<std::string> codes(std::size_t from = 0) const {
    std::vector<std::string> out;
    const auto& c = instrument.commands();
    for (std::size_t i = from; i < c.size(); ++i) out.push_back(c[i].substr(0, 2));
    return out;
  }
  std::size_t sent() const { return instrument.commands().size(); }
  // Heater on and wait for the ramp to finish.
  void HeatUp() {
    CmdMeasStart_Click(app);
    ASSERT_EQ(app.st.intMeasStat, kReady);
  }
  // Runs `action` at the n-th event pump from now.
  void AtPump(int n, std::function<void()> action) { pump.actions[pump.count + n] = std::move(action); }
  int draws = 0;
};

std::vector<std::string> Repeat(std::vector<std::string> v, const std::vector<std::string>& more, int times) {
  for (int i = 0; i < times; ++i) v.insert(v.end(), more.begin(), more.end());
  return v;
}

TEST(Heater, FullRampOneStepASecond) {
  Bench b;
  b.instrument.setSupplyVolts(19.5);
  std::vector<std::string> captions;
  b.pump.every = [&](int) {
    if (captions.empty() || captions.back() != b.app.ui.Form1.cmdMeasStart.caption)
      captions.push_back(b.app.ui.Form1.cmdMeasStart.caption);
  };
  b.HeatUp();
  const auto& cmds = b.instrument.commands();
  ASSERT_EQ(b.codes(), Repeat({"00", "50"}, {"40"}, 10));
  // The heater field steps through 10 % .. 100 % of the 6.3 V set-point.
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(cmds[1 + k], "40" "0000" "0000" "0000" + HexField(HeaterCode(HeaterSourceOf(b.app), 10.0 * k * 6.3 / 100).value));
  }
  EXPECT_NEAR(b.instrument.outputs().vf, 6.3, 0.05);
  EXPECT_NEAR(b.clock.now_, 10.0, 0.01);
  EXPECT_EQ(b.pump.count, 100);  // ten passes of 100 ms in each one-second wait
  EXPECT_EQ(captions, std::vector<std::string>{"Heating ..."});
  EXPECT_EQ(b.app.ui.Form1.cmdMeasStart.caption, "Measure Curve");
  EXPECT_EQ(b.app.ui.Form1.ProgressBar1.value, 100);
  EXPECT_TRUE(b.msg.shown.empty());
}

// Waits serve events as they come: a pump that wakes after 30 ms for an
// event is called again at once, never asked to wait past the deadline, and
// the ramp's steps stay one second apart.
TEST(Heater, WaitsWakeForEventsAndKeepTheirTiming) {
  struct EarlyPump : IEventPump {
    explicit EarlyPump(test::VirtualClock& c) : clock(c) {}
    void processEvents() override { ++served; }
    void serveEventsFor(IClock&, int ms) override {
      longest = std::max(longest, ms);
      clock.advance(std::min(ms, 30) / 1000.0);  // an event arrived after 30 ms
      ++served;
      if (onServe) onServe();
    }
    test::VirtualClock& clock;
    int served = 0, longest = 0;
    std::function<void()> onServe;
  };
  Bench b;
  EarlyPump pump(b.clock);
  b.app.sv.pump = &pump;
  std::vector<double> steps;
  double last = -1;
  pump.onServe = [&] {
    if (b.app.ui.Form1.ProgressBar1.value != last) last = b.app.ui.Form1.ProgressBar1.value, steps.push_back(b.clock.now_);
  };
  const double t0 = b.clock.now_;
  b.HeatUp();
  EXPECT_LE(pump.longest, 100);
  EXPECT_GE(pump.served, 10 * 34);  // about every 30 ms through ten seconds
  ASSERT_EQ(steps.size(), 10u);  // 0 %, then 10 % .. 90 % (100 % ends the loop)
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], 1.0, 0.031) << i;
  EXPECT_NEAR(b.clock.now_ - t0, 10.0, 0.05);
}

TEST(Heater, HeaterSweepTargetsItsFirstPoint) {
  Bench b(kTypeVhVa);  // Vh swept from 0
  b.HeatUp();
  for (std::size_t i = 2; i < b.sent(); ++i) EXPECT_EQ(b.instrument.commands()[i], "40" "0000" "0000" "0000" "0000");
  EXPECT_EQ(b.sent(), 12u);
}

TEST(Heater, ButtonsDuringTheRamp) {
  struct Case {
    const char* name;
    void (*click)(App&);
    int endState;
    double lastVolts;  // of the third and last "40"
    const char* caption;
  };
  const Case cases[] = {
      {"start jumps to 100 %", CmdMeasStart_Click, kReady, 6.3, "Measure Curve"},
      {"abort switches off", CmdMeasStop_Click, kIdle, 0, "Heater on!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.AtPump(25, [&] { c.click(b.app); });  // during the third one-second wait
    CmdMeasStart_Click(b.app);
    EXPECT_EQ(b.codes(), (std::vector<std::string>{"00", "50", "40", "40", "40"}));
    EXPECT_EQ(b.instrument.commands().back(), "40" "0000" "0000" "0000" + HexField(HeaterCode(HeaterSourceOf(b.app), c.lastVolts).value));
    EXPECT_NEAR(b.clock.now_, 2.5, 0.01);  // the wait ended at the click
    EXPECT_EQ(b.app.st.intMeasStat, c.endState);
    EXPECT_EQ(b.app.ui.Form1.cmdMeasStart.caption, c.caption);
    EXPECT_EQ(b.app.ui.Form1.ProgressBar1.value, c.lastVolts > 0 ? 100 : 0);
    EXPECT_TRUE(b.port.isOpen());
  }
}

TEST(Heater, AbortWhenReadySwitchesOffAtOnceAndKeepsTheSweep) {
  Bench b;
  b.Sweep(0, 200, 2, "-1");
  b.HeatUp();
  CmdMeasStart_Click(b.app);
  const std::size_t before = b.sent();
  const double t = b.clock.now_;
  CmdMeasStop_Click(b.app);
  EXPECT_EQ(b.codes(before), std::vector<std::string>{"40"});
  EXPECT_EQ(b.instrument.commands().back(), "40" "0000" "0000" "0000" "0000");
  EXPECT_NEAR(b.clock.now_, t, 0.01);
  EXPECT_EQ(b.app.st.intMeasStat, kIdle);
  EXPECT_EQ(b.app.ui.Form1.cmdMeasStart.caption, "Heater on!");
  // The measured curve is still there to be saved.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(b.app.st.mx(r, 0), 1);
  EXPECT_EQ(b.app.st.mx(3, 0), 0);
}

TEST(Ping, SupplyReadingDecidesTheSupplyInUse) {
  struct Case {
    double volts;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {16.9, "Supply voltage too low, Vsup set to default 19.0 V"},
      {17.0, nullptr},
      {22.0, nullptr},
      {22.1, "Supply voltage too high, Vsup set to default 19.0 V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volts);
    Bench b;
    b.instrument.setSupplyVolts(c.volts);
    // Trim the supply gain so the reading comes out at exactly c.volts.
    const double code = std::nearbyint(c.volts * 1024.0 / 55.0);
    b.app.st.cal.dblCalVar5 = c.volts / (code * 5.0 / 1024.0 * 11000.0 / 1000.0);
    b.app.st.mx(999, 1) = 42;  // a measured point in the row the ping passes through
    b.app.st.mx(999, 0) = 3;
    b.HeatUp();
    if (c.message) {
      ASSERT_DOUBLE_EQ(b.app.st.dblVsupMeas, c.volts);
    } else {
      ASSERT_EQ(b.app.st.dblVsupMeas, c.volts);  // exactly on the limit
    }
    if (c.message) {
      EXPECT_EQ(b.msg.texts(), std::vector<std::string>{c.message});
      EXPECT_EQ(b.app.st.dblVsup, 19.0);
    } else {
      EXPECT_TRUE(b.msg.shown.empty());
      EXPECT_EQ(b.app.st.dblVsup, c.volts);
    }
    EXPECT_EQ(b.codes().size(), 12u);  // heating goes on either way
    EXPECT_EQ(b.app.st.mx(999, 1), 42);
    EXPECT_EQ(b.app.st.mx(999, 0), 3);
  }
}

TEST(Ping, LinkFaultsEndInTheGroundState) {
  struct Case {
    const char* name;
    bool connected;
    Fault fault;
    const char* linkMessage;  // nullptr: the decoder's own
  };
  const Case cases[] = {
      {"silent instrument", false, {FaultKind::Silence, -1, 1},
       "Error, Kelvaro failed to echo character in reasonable time"},
      {"ping not echoed", true, {FaultKind::Silence, 1, 1}, "Error, Kelvaro failed to echo character in reasonable time"},
      {"no ping result", true, {FaultKind::Silence, 1, 19}, "Error, The result string from the Kelvaro was interrupted"},
      {"garbled ping result", true, {FaultKind::BadHex, 1, 5}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.instrument.setConnected(c.connected);
    b.instrument.injectFault(c.fault);
    b.app.st.mx(1000, 0) = 1;
    CmdMeasStart_Click(b.app);
    auto texts = b.msg.texts();
    ASSERT_EQ(texts.size(), 2u);
    if (c.linkMessage) {
      EXPECT_EQ(texts[0], c.linkMessage);
    }
    EXPECT_EQ(texts[1], kFix);
    EXPECT_EQ(b.app.st.intMeasStat, kIdle);
    EXPECT_EQ(b.app.ui.Form1.cmdMeasStart.caption, "Heater on!");
    EXPECT_EQ(b.app.ui.Form1.ProgressBar1.value, 0);
    EXPECT_FALSE(b.port.isOpen());
    EXPECT_EQ(b.app.st.mx(1000, 0), -1);
    for (const auto& code : b.codes()) EXPECT_NE(code, "40");  // the heater loop did not run
    EXPECT_EQ(b.pump.count, 0);
  }
}

TEST(Sweep, TwoCurvesPointByPointThenEndAndBeeps) {
  Bench b;
  b.Sweep(0, 200, 2, "-1 -2");
  b.app.ui.Form1.chkBeep.value = true;
  b.HeatUp();
  const std::size_t before = b.sent();
  // The set-points of each row as the sweep will send them (voltage
  // correction replaces Va and Vs in the store by the measured values).
  ComposeMatrix(b.app);
  std::vector<std::string> points(6);
  bool fault = false;
  for (int r = 0; r < 6; ++r) ComposeMeasString(b.app, r, points[r], "10", fault);
  ASSERT_FALSE(fault);
  // At each pump: the caption, and how many points were measured by then.
  std::vector<std::string> captions;
  std::vector<int> measured;
  int shownMeasuring = 0;
  b.pump.every = [&](int) {
    const auto& f = b.app.ui.Form1;
    captions.push_back(f.cmdMeasStart.caption);
    if (f.lblInProgress.visible && !f.cmdMeasStart.visible && !f.cmdMeasStart.enabled) ++shownMeasuring;
    int n = 0;
    while (n < 6 && b.app.st.mx(n, 0) > 0) ++n;
    measured.push_back(n);
  };
  CmdMeasStart_Click(b.app);

  std::vector<std::string> expected = Repeat({"00"}, {"10"}, 6);
  expected.push_back("30");
  ASSERT_EQ(b.codes(before), expected);
  // Each "10" carries the set-points of its row.
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(b.instrument.commands()[before + 1 + r], points[r]);
    EXPECT_EQ(b.app.st.mx(r, 0), r < 3 ? 1 : 2);
    EXPECT_EQ(b.app.st.mx(r, 4), r < 3 ? -1 : -2);
  }
  EXPECT_EQ(b.app.st.mx(6, 0), 0);
  EXPECT_GT(b.app.st.mx(2, 1), b.app.st.mx(1, 1));  // more anode current at 200 V than at 100 V
  EXPECT_GT(b.app.st.mx(1, 1), 0);
  EXPECT_EQ(measured, (std::vector<int>{0, 1, 2, 3, 4, 5}));  // events serviced once before each point
  EXPECT_EQ(captions, std::vector<std::string>(6, "In Progress ..."));
  EXPECT_EQ(shownMeasuring, 6);  // "Measuring!" in place of the hidden button
  EXPECT_FALSE(b.app.ui.Form1.lblInProgress.visible);
  // One redraw per point, and the whole picture once at the end (the curve
  // labels of the plot's own palette need the whole family).
  EXPECT_EQ(b.draws, 6 + 1);
  EXPECT_EQ(b.app.st.intMeasStat, kReady);
  EXPECT_EQ(b.app.ui.Form1.cmdMeasStart.caption, "Measure Curve");
  EXPECT_TRUE(b.app.ui.Form1.cmdMeasStart.visible);
  ASSERT_EQ(b.tone.beeps.size(), 2u);
  for (const auto& beep : b.tone.beeps) {
    EXPECT_EQ(beep.hz, 2000);
    EXPECT_EQ(beep.ms, 150);
  }
  EXPECT_NEAR(b.tone.beeps[1].at - b.tone.beeps[0].at, 0.165, 1e-9);
  EXPECT_TRUE(b.msg.shown.empty());
}

TEST(Sweep, NoBeepUnlessTicked) {
  Bench b;
  b.Sweep(0, 200, 1, "-1");
  b.HeatUp();
  CmdMeasStart_Click(b.app);
  EXPECT_EQ(b.app.st.intMeasStat, kReady);
  EXPECT_TRUE(b.tone.beeps.empty());
}

TEST(Sweep, DelayAndDebugPacing) {
  struct Case {
    const char* name;
    double delay;
    bool debug;
    std::vector<std::string> perPoint;
    double seconds;  // for the sweep of 3 points
  };
  const Case cases[] = {
      {"no delay", 0, false, {"10"}, 0},
      {"below one second", 0.9, false, {"10"}, 0},
      {"two seconds", 2, false, {"20", "10"}, 6},
      {"whole seconds only", 1.7, false, {"20", "10"}, 3},
      {"debug pause", 0, true, {"10"}, 9},
      {"both", 1, true, {"20", "10"}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.Sweep(0, 200, 2, "-1", c.delay);
    b.app.ui.frmCom.chkDebug.value = c.debug;
    b.HeatUp();
    const std::size_t before = b.sent();
    const double t0 = b.clock.now_;
    CmdMeasStart_Click(b.app);
    std::vector<std::string> expected = Repeat({"00"}, c.perPoint, 3);
    expected.push_back("30");
    EXPECT_EQ(b.codes(before), expected);
    EXPECT_NEAR(b.clock.now_ - t0, c.seconds, 0.01);
    EXPECT_EQ(b.app.st.intMeasStat, kReady);
  }
}

TEST(Sweep, AbortDuringALongDelayMeasuresThePointAndEnds) {
  Bench b;
  b.Sweep(0, 200, 1, "-1", 30);
  b.app.ui.Form1.chkBeep.value = true;
  b.HeatUp();
  const std::size_t before = b.sent();
  double abortAt = -1;
  b.AtPump(50, [&] {  // five seconds into the first delay
    abortAt = b.clock.now_;
    CmdMeasStop_Click(b.app);
  });
  CmdMeasStart_Click(b.app);
  ASSERT_GE(abortAt, 0);
  EXPECT_EQ(b.codes(before), (std::vector<std::string>{"00", "20", "10", "30"}));
  EXPECT_LT(b.clock.now_ - abortAt, 0.1);
  EXPECT_EQ(b.app.st.mx(0, 0), 1);   // measured
  EXPECT_EQ(b.app.st.mx(1, 0), -1);  // never reached
  EXPECT_EQ(b.app.st.intMeasStat, kReady);
  EXPECT_EQ(b.app.ui.Form1.cmdMeasStart.caption, "Measure Curve");
  EXPECT_TRUE(b.tone.beeps.empty());
  EXPECT_TRUE(b.port.isOpen());
}

TEST(Sweep, MoreThanThousandPointsStopAfterRow999) {
  Bench b;
  b.Sweep(0, 200, 100, "-1 -2 -3 -4 -5 -6 -7 -8 -9 -10 -11");
  b.HeatUp();
  const std::size_t before = b.sent();
  CmdMeasStart_Click(b.app);
  std::vector<std::string> expected = Repeat({"00"}, {"10"}, 1000);
  expected.push_back("30");
  EXPECT_EQ(b.codes(before), expected);
  EXPECT_EQ(b.app.st.mx(999, 0), 10);
  EXPECT_EQ(b.app.st.intMeasStat, kReady);
  EXPECT_EQ(b.draws, 1000 + 1);
}

TEST(Sweep, LinkFaultMidSweepSendsNothingMore) {
  Bench b;
  b.Sweep(0, 200, 4, "-1");
  b.HeatUp();
  const std::size_t before = b.sent();
  // The third point's result never comes.
  b.instrument.injectFault({FaultKind::Silence, static_cast<int>(before) + 3, 19});
  CmdMeasStart_Click(b.app);
  EXPECT_EQ(b.codes(before), (std::vector<std::string>{"00", "10", "10", "10"}));
  EXPECT_EQ(b.msg.texts(),
            (std::vector<std::string>{"Error, The result string from the Kelvaro was interrupted", kFix}));
  EXPECT_EQ(b.app.st.intMeasStat, kIdle);
  EXPECT_EQ(b.app.ui.Form1.cmdMeasStart.caption, "Heater on!");
  EXPECT_FALSE(b.port.isOpen());
  for (int row : {0, 1000, 2000}) EXPECT_EQ(b.app.st.mx(row, 0), -1);
  EXPECT_TRUE(b.tone.beeps.empty());
}

TEST(Sweep, ClicksQueuedInOnePumpNeverStartASecondLoop) {
  struct Case {
    const char* name;
    void (*second)(App&);
  };
  const Case cases[] = {{"abort then start", CmdMeasStart_Click}, {"abort twice", CmdMeasStop_Click}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.Sweep(0, 200, 4, "-1", 2);
    b.HeatUp();
    const std::size_t before = b.sent();
    b.AtPump(5, [&] {
      CmdMeasStop_Click(b.app);
      c.second(b.app);
    });
    CmdMeasStart_Click(b.app);
    EXPECT_EQ(b.codes(before), (std::vector<std::string>{"00", "20", "10", "30"}));
    EXPECT_EQ(b.app.st.intMeasStat, kReady);
    EXPECT_EQ(b.app.ui.Form1.cmdMeasStart.caption, "Measure Curve");
    // Once the loop has ended the buttons work again.
    EXPECT_FALSE(InMeasurementLoop(b.app));
    CmdMeasStop_Click(b.app);
    EXPECT_EQ(b.app.st.intMeasStat, kIdle);
  }
}

TEST(Buttons, IgnoredInTheStatesWithoutATransition) {
  for (int state : {kFullHeat, kHeaterOff, kMeasuring}) {
    Bench b;
    b.app.st.intMeasStat = state;
    CmdMeasStart_Click(b.app);
    EXPECT_EQ(b.app.st.intMeasStat, state);
    EXPECT_EQ(b.sent(), 0u);
  }
  for (int state : {kIdle, kFullHeat, kHeaterOff}) {
    Bench b;
    b.app.st.intMeasStat = state;
    CmdMeasStop_Click(b.app);
    EXPECT_EQ(b.app.st.intMeasStat, state);
    EXPECT_EQ(b.sent(), 0u);
  }
}

}  // namespace
}  // namespace kelvaro
