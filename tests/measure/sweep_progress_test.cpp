// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of the heater ramp and the sweep as the front ends read it.
#include <gtest/gtest.h>

#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "measure/sweep_progress.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

TEST(SweepProgress, RemainingTimeFromTheMeanPaceSoFar) {
  SweepProgress p;
  StartSweepProgress(p, 10, 100.0);
  EXPECT_TRUE(p.measuring());
  EXPECT_LT(p.remaining, 0);  // nothing to estimate from yet
  EXPECT_EQ(RemainingText(p.remaining), "");
  SweepPointDone(p, 102.0);
  SweepPointDone(p, 106.0);
  EXPECT_EQ(p.pointsDone, 2);
  EXPECT_DOUBLE_EQ(p.elapsed, 6.0);
  EXPECT_DOUBLE_EQ(p.remaining, 24.0);  // 3 s a point, 8 to go
  for (int i = 0; i < 8; ++i) SweepPointDone(p, 130.0);
  EXPECT_DOUBLE_EQ(p.remaining, 0.0);
  // A point more than planned does not count past the total.
  SweepPointDone(p, 131.0);
  EXPECT_EQ(p.pointsDone, 10);
  EndSweepProgress(p);
  EXPECT_FALSE(p.measuring());
  EXPECT_EQ(p.pointsDone, 10);
  // An empty plan never divides by zero.
  StartSweepProgress(p, 0, 0);
  SweepPointDone(p, 1);
  EXPECT_LT(p.remaining, 0);
}

TEST(SweepProgress, RemainingText) {
  const std::pair<double, const char*> cases[] = {
      {-1, ""},           {0, "0:00 left"},         {0.2, "0:01 left"},        {59.5, "1:00 left"},
      {61, "1:01 left"},  {725, "12:05 left"},      {3723, "1:02:03 left"},
  };
  for (auto [s, text] : cases) EXPECT_EQ(RemainingText(s), text) << s;
}

struct Rig : test::SimApp {
  Rig() {
    app.st.blnFormReady = true;
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(app);
    auto& m = app.st.meas;
    m.dblVar1Start = 0;
    m.dblVar1Stop = 200;
    m.intVar1Nintv = 1;
    m.dblDelay = 2;  // every point takes 2 s on the virtual clock
    app.ui.Form1.txtVar2.text = "-1 -2";
    ProcessVar2String(app);
    msg.clear();
  }
};

TEST(SweepProgress, BarShowsTheHeaterThenThePointsOfTheSweep) {
  Rig r;
  std::vector<int> heater;
  r.pump.every = [&](int) {
    if (heater.empty() || heater.back() != r.app.st.progress.heaterPercent)
      heater.push_back(r.app.st.progress.heaterPercent);
  };
  CmdMeasStart_Click(r.app);
  ASSERT_EQ(r.app.st.intMeasStat, kReady);
  EXPECT_EQ(heater, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_EQ(r.app.st.progress.heaterPercent, 100);

  // What the main window shows at each point's event pump (the first pump of
  // each point, before its settling wait).
  struct Seen {
    double value, max;
    std::string text, left;
    bool leftShown;
  };
  std::vector<Seen> seen;
  int lastDone = -1;
  r.pump.every = [&](int) {
    const auto& f = r.app.ui.Form1;
    if (r.app.st.progress.pointsDone == lastDone) return;
    lastDone = r.app.st.progress.pointsDone;
    seen.push_back({f.ProgressBar1.value, f.ProgressBar1.max, f.ProgressBar1.text, f.lblRemaining.caption,
                    f.lblRemaining.visible});
  };
  CmdMeasStart_Click(r.app);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].text, "0 of 4");
  EXPECT_EQ(seen[0].left, "");
  EXPECT_EQ(seen[1].text, "1 of 4");
  EXPECT_EQ(seen[1].left, "0:06 left");  // 2 s a point, 3 to go
  EXPECT_EQ(seen[3].text, "3 of 4");
  EXPECT_EQ(seen[3].left, "0:02 left");
  for (auto& s : seen) {
    EXPECT_EQ(s.max, 4);
    EXPECT_TRUE(s.leftShown);
  }
  EXPECT_EQ(seen[2].value, 2);
  // Afterwards the bar is the heater's again, still full.
  const auto& f = r.app.ui.Form1;
  EXPECT_EQ(f.ProgressBar1.max, 100);
  EXPECT_EQ(f.ProgressBar1.value, 100);
  EXPECT_EQ(f.ProgressBar1.text, "");
  EXPECT_FALSE(f.lblRemaining.visible);
  EXPECT_EQ(r.app.st.progress.pointsDone, 4);
  EXPECT_FALSE(r.app.st.progress.measuring());
}

TEST(SweepProgress, LinkFaultLeavesAnEmptyBar) {
  Rig r;
  r.app.st.meas.dblDelay = 0;
  CmdMeasStart_Click(r.app);
  const int before = static_cast<int>(r.instrument.commands().size());
  r.instrument.injectFault({sim::FaultKind::Silence, before + 3, 19});
  CmdMeasStart_Click(r.app);
  ASSERT_EQ(r.app.st.intMeasStat, kIdle);
  const auto& f = r.app.ui.Form1;
  EXPECT_EQ(f.ProgressBar1.max, 100);
  EXPECT_EQ(f.ProgressBar1.value, 0);
  EXPECT_FALSE(f.lblRemaining.visible);
  EXPECT_EQ(r.app.st.progress.heaterPercent, 0);
  EXPECT_FALSE(r.app.st.progress.measuring());
}

// The ramp tells its listener each level the instrument took: a "40" that
// fails is no level reached, and the ramp ends there.
TEST(SweepProgress, HeaterRampReportsEachLevelTheInstrumentTook) {
  struct Levels : SweepEvents {
    void heaterLevel(MeasurementSession&, const SweepProgress& p) override { seen.push_back(p.heaterPercent); }
    std::vector<int> seen;
  };
  {
    Rig r;
    Levels levels;
    HeaterOn(r.app, levels);
    ASSERT_EQ(r.app.st.intMeasStat, kReady);
    EXPECT_EQ(levels.seen, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  }
  {
    Rig r;
    Levels levels;
    // Settings and ping come first; the fifth "40" (50 %) gets no echo.
    r.instrument.injectFault({sim::FaultKind::Silence, 6, 5});
    HeaterOn(r.app, levels);
    EXPECT_EQ(r.app.st.intMeasStat, kIdle);
    EXPECT_EQ(levels.seen, (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(r.instrument.commands()[6].substr(0, 2), "40");
  }
}

}  // namespace
}  // namespace kelvaro
