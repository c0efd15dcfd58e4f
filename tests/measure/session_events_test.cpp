// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on a bare MeasurementSession, with no window's controls at all:
// the heater ramp and the sweep run from the set-up and the settings records
// and tell their listener every change of state and progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/measurement_run.h"
#include "measure/measurement_setup.h"
#include "measure/measurement_types.h"
#include "sim/instrument.h"
#include "sim/sim_serial_port.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

struct Bare {
  Bare() : instrument(2), port(instrument, clock) {
    s.sv.serial = &port;
    s.sv.clock = &clock;
    s.sv.msg = &msg;
    auto& cal = s.st.cal;
    for (int k = 1; k <= 10; ++k) cal.gain(k) = 1;
    cal.intVersion = 2;
    cal.dblV1Ra = cal.dblV1Rs = 18;
    cal.dblV3Ra = cal.dblV3Rs = 10;
    s.st.instrument = {8, 8, 6, 0, true, false, false};
    s.st.meas.intMeasType = kTypeVaVg;
    SetMeasDefaults(s);
    auto& m = s.st.meas;
    m.dblVar1Start = 0;
    m.dblVar1Stop = 200;
    m.intVar1Nintv = 2;
    m.dblVar2[0] = -1;
    m.dblVar2[1] = -2;
    m.intVar2Count = 2;
  }
  test::VirtualClock clock;
  test::MessageRecorder msg;
  sim::Instrument instrument;
  sim::SimSerialPort port;
  MeasurementSession s;
};

// What the windows follow: intMeasStat at each change, the progress at each
// change (heater percent, or points done while a sweep runs).
struct Follower : SweepEvents {
  void stateChanged(MeasurementSession& s) override { states.push_back(s.st.intMeasStat); }
  void progressChanged(MeasurementSession& s) override {
    const SweepProgress& p = s.st.progress;
    progress.push_back(p.measuring() ? "point " + std::to_string(p.pointsDone) + " of " + std::to_string(p.pointsTotal)
                                     : "heater " + std::to_string(p.heaterPercent));
  }
  void pointMeasured(MeasurementSession&, int row) override { rows.push_back(row); }
  std::vector<int> states;
  std::vector<std::string> progress;
  std::vector<int> rows;
};

TEST(SessionEvents, RampAndSweepReportEveryStateAndProgress) {
  Bare b;
  Follower f;
  HeaterOn(b.s, f);
  ASSERT_EQ(b.s.st.intMeasStat, kReady);
  // Heating after the ping, at every step, ready at the top.
  const std::vector<int> ramp = {kHeating, kHeating, kHeating, kHeating, kHeating, kHeating,
                                 kHeating, kHeating, kHeating, kHeating, kReady};
  EXPECT_EQ(f.states, ramp);
  ASSERT_EQ(f.progress.size(), 10u);
  EXPECT_EQ(f.progress.front(), "heater 10");
  EXPECT_EQ(f.progress.back(), "heater 100");

  f = Follower{};
  StartSweep(b.s, f);
  EXPECT_EQ(b.s.st.intMeasStat, kReady);
  // Measuring, ready again when the points are over (the finished run's
  // stop), and once more as StartSweep returns.
  EXPECT_EQ(f.states, (std::vector<int>{kMeasuring, kReady, kReady}));
  EXPECT_EQ(f.progress, (std::vector<std::string>{"point 0 of 6", "point 1 of 6", "point 2 of 6", "point 3 of 6",
                                                  "point 4 of 6", "point 5 of 6", "point 6 of 6", "heater 100"}));
  EXPECT_EQ(f.rows, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  for (int r = 0; r < 6; ++r) EXPECT_EQ(b.s.st.mx.marker(r), r / 3 + 1) << r;
  EXPECT_TRUE(b.msg.shown.empty());

  f = Follower{};
  StopMeasurement(b.s, f);
  EXPECT_EQ(b.s.st.intMeasStat, kIdle);
  EXPECT_EQ(f.progress, (std::vector<std::string>{"heater 0"}));
}

// The settings records are what the run goes by: the "00" command carries
// the list entries, the log spacing of st.run shapes the plan, and without
// voltage correction the set-points stay in the block (with it, the
// voltages read back replace them).
TEST(SessionEvents, SettingsComeFromTheRecords) {
  Bare b;
  b.s.st.instrument.average = 3;
  b.s.st.instrument.compliance = 8;
  b.s.st.instrument.voltageCorrection = false;
  b.s.st.run.logSpacing = true;
  b.s.st.meas.dblVar1Stop = 99;
  Follower f;
  HeaterOn(b.s, f);
  StartSweep(b.s, f);
  ASSERT_FALSE(b.instrument.commands().empty());
  EXPECT_EQ(b.instrument.commands()[0], "0000000000" "00" "08" "08" "08");
  EXPECT_NEAR(b.s.st.mx(1, 6), 9, 1e-9);  // 0, 9, 99 on a log scale

  Bare corrected;
  HeaterOn(corrected.s, f);
  StartSweep(corrected.s, f);
  EXPECT_NE(corrected.s.st.mx(1, 6), 100);  // the anode voltage read back
}

// A link fault puts the session at rest and says so to the listener.
TEST(SessionEvents, ALinkFaultEndsAtRestAndIsReported) {
  Bare b;
  b.instrument.injectFault({sim::FaultKind::Silence, 1, 1});
  Follower f;
  HeaterOn(b.s, f);
  EXPECT_EQ(b.s.st.intMeasStat, kIdle);
  ASSERT_FALSE(f.states.empty());
  EXPECT_EQ(f.states.back(), kIdle);
  ASSERT_FALSE(f.progress.empty());
  EXPECT_EQ(f.progress.back(), "heater 0");
  ASSERT_FALSE(b.msg.shown.empty());
  EXPECT_EQ(b.msg.shown.back().text, "Fix Connection with Kelvaro and Restart Measurement");
}

}  // namespace
}  // namespace kelvaro
