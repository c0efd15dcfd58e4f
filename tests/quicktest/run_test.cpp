// SPDX-License-Identifier: GPL-3.0-or-later
// Plans and runs of the quick tests against the simulated instrument.
#include "quicktest/quicktest_run.h"

#include <gtest/gtest.h>

#include "common/number_text.h"
#include "measure/instrument_link.h"
#include "measure/compose_matrix.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_plan.h"
#include "windows/quicktest_window_logic.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

// The simulator with a sweep set-up selected and the heater on (state 4).
struct QuickRig : test::SimApp {
  QuickRig() {
    // The list is filled before an entry is selected, and the click handler then acts on the
    // selection. The ready state is set by hand, so no heating runs and the instrument's command
    // list is still empty when a test begins.
    app.st.blnFormReady = true;
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(app);
    app.st.intMeasStat = kReady;
    // The simulated triode has a mu of about 100: at 250 V it conducts
    // above some -2.5 V of grid.
    app.st.qt.dblQTTVg = -1.5;
    // Tests compare the whole message list, so anything the set-up raised is dropped.
    msg.clear();
  }
  // Counts the commands that begin with code. rfind from position 0 can match only at the start,
  // so the same digits further along a command do not count.
  int count(const std::string& code) const {
    int n = 0;
    for (auto& c : instrument.commands()) n += c.rfind(code, 0) == 0;
    return n;
  }
};

// Volts expected in columns 6, 5 and 4. In a triode plan vs holds the anode voltage of section 2.
struct PlanRow {
  double va, vs, vg;
};

// Checks a plan that has not run yet. Column 0 is the row's marker: -1 planned, 1 measured, 0 the
// end of the block. The heater voltage must be the same in each row.
void ExpectPlan(const MeasurementMatrix& mx, const std::vector<PlanRow>& rows, double vf) {
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(mx(r, 0), -1);
    EXPECT_NEAR(mx(r, 6), rows[r].va, 1e-9);
    EXPECT_NEAR(mx(r, 5), rows[r].vs, 1e-9);
    EXPECT_NEAR(mx(r, 4), rows[r].vg, 1e-9);
    EXPECT_EQ(mx(r, 3), vf);
  }
  // The row after the last one must carry the end marker, or readers of the block would run on
  // into older rows.
  EXPECT_EQ(mx(static_cast<int>(rows.size()), 0), 0);
}

TEST(QuickTestPlan, TriodeRowsAroundTheCentre) {
  QuickRig r;
  auto& q = r.app.st.qt;
  // The swings are left at their defaults, 10 %: 250 gives 225 and 275, 200 gives 180 and 220, and
  // -5 gives -5.5 and -4.5. Both anodes swing together in rows 0 and 4, the grid in rows 1 to 3,
  // with the centre in row 2.
  q.dblQTTVa1 = 250; q.dblQTTVa2 = 200; q.dblQTTVg = -5;
  ComposeQTTMatrix(r.app);
  double vf = FirstPointHeater(r.app);
  // A heater voltage of 0 in both the plan and vf would compare equal and prove nothing.
  EXPECT_GT(vf, 0);
  ExpectPlan(r.app.st.mx, {{225, 180, -5}, {250, 200, -5.5}, {250, 200, -5}, {250, 200, -4.5}, {275, 220, -5}}, vf);
}

TEST(QuickTestPlan, PentodeRowsAroundTheCentre) {
  QuickRig r;
  auto& q = r.app.st.qt;
  // Here the centre is row 1. Rows 0 to 2 swing the grid by 0.2 V, rows 3 and 4 the anode by 25 V,
  // rows 5 and 6 the screen by 15 V.
  q.dblQTPVa = 250; q.dblQTPVs = 150; q.dblQTPVg = -2;
  ComposeQTPMatrix(r.app);
  ExpectPlan(r.app.st.mx,
             {{250, 150, -2.2}, {250, 150, -2}, {250, 150, -1.8}, {225, 150, -2}, {275, 150, -2}, {250, 135, -2},
              {250, 165, -2}},
             FirstPointHeater(r.app));
}

TEST(QuickTestPlan, GridStepIsAnAbsoluteValue) {
  MeasurementMatrix mx;
  QuickTestSettings q;
  // 10 % of 2 is 0.2, so the lower grid voltage, 1.8, comes first, just as -5.5 comes before -4.5
  // for a centre of -5. A step that took the sign of the centre would swap the two rows for one of
  // the signs.
  q.dblQTTVg = 2;
  q.dblQTPVg = 2;
  WriteQTTPlan(mx, q, 6.3);
  EXPECT_NEAR(mx(1, 4), 1.8, 1e-12);
  EXPECT_NEAR(mx(3, 4), 2.2, 1e-12);
  WriteQTPPlan(mx, q, 6.3);
  EXPECT_NEAR(mx(0, 4), 1.8, 1e-12);
  EXPECT_NEAR(mx(2, 4), 2.2, 1e-12);
}

TEST(QuickTestRun, TriodeRunMeasuresFivePointsAndAnalyses) {
  QuickRig r;
  r.app.ui.Form1.chkBeep.value = true;
  std::string captionDuringRun;
  int stateDuringRun = -1;
  // Runs while the test is servicing events. Caption and state are both set back at the end, so
  // they can be seen only from inside the run.
  r.pump.actions[1] = [&] {
    captionDuringRun = r.app.ui.frmQTtriode.cmdTest.caption;
    stateDuringRun = r.app.st.intMeasStat;
  };
  QTTCmdTest_Click(r.app);
  EXPECT_EQ(captionDuringRun, "Wait!");
  EXPECT_EQ(stateDuringRun, kMeasuring);
  auto& cmds = r.instrument.commands();
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds.front().substr(0, 2), "00");
  EXPECT_EQ(r.count("10"), 5);
  EXPECT_EQ(r.count("20"), 0);  // no delay, no settling command
  EXPECT_EQ(cmds.back(), kEndCommand);
  EXPECT_EQ(r.app.st.intMeasStat, kReady);
  // A finished run leaves the port open; a link fault closes it.
  EXPECT_TRUE(r.port.isOpen());
  EXPECT_TRUE(r.msg.shown.empty());
  EXPECT_EQ(r.tone.beeps.size(), 2u);
  auto& mx = r.app.st.mx;
  // Each measured row has gone from -1 to 1, and the end marker is still in place behind them.
  for (int row = 0; row < 5; ++row) EXPECT_EQ(mx(row, 0), 1) << row;
  EXPECT_EQ(mx(5, 0), 0);
  auto& w = r.app.ui.frmQTtriode;
  EXPECT_EQ(w.cmdTest.caption, "Test");
  EXPECT_GT(mx(2, 1), 0);
  // The currents shown are those of the centre point, row 2, rounded to two decimals.
  EXPECT_EQ(w.lblIa1.caption, FieldText(Decimals(mx(2, 1), 2)));
  EXPECT_EQ(w.lblIa2.caption, FieldText(Decimals(mx(2, 2), 2)));
  // A twin triode has a finite Ra and gm, so mu is a number.
  EXPECT_NE(w.lblMu1.caption, "N.A.");
  EXPECT_NE(w.lblMu2.caption, "N.A.");
  EXPECT_NE(w.lblVa1Ia1.caption, "- - -");
}

TEST(QuickTestRun, PentodeRunMeasuresSevenPoints) {
  QuickRig r;
  r.instrument.setTube("pentode");
  QTPCmdTest_Click(r.app);
  EXPECT_EQ(r.count("10"), 7);
  EXPECT_EQ(r.instrument.commands().back(), kEndCommand);
  EXPECT_TRUE(r.msg.shown.empty());
  EXPECT_TRUE(r.tone.beeps.empty());  // "Beep" not ticked
  auto& w = r.app.ui.frmQTpentode;
  EXPECT_EQ(w.cmdTest.caption, "Test");
  // The pentode's centre is row 1, and column 2 holds the screen current.
  EXPECT_EQ(w.lblIs.caption, FieldText(Decimals(r.app.st.mx(1, 2), 2)));
  EXPECT_NE(w.lblMu1.caption, "- - -");
  EXPECT_NE(w.lblIaVg.caption, "> 200");
}

TEST(QuickTestRun, FaultDuringTheSettingsMeasuresNothing) {
  QuickRig r;
  // The fault hits command 0, the settings, so no point is ever sent.
  r.instrument.injectFault({sim::FaultKind::Silence, 0, 1});
  QTTCmdTest_Click(r.app);
  EXPECT_EQ(r.count("10"), 0);
  EXPECT_EQ(r.count("30"), 0);
  ASSERT_FALSE(r.msg.shown.empty());
  // Only the last message is checked, as the link may report the fault itself first.
  EXPECT_EQ(r.msg.texts().back(), "Fix Connection with Kelvaro and Restart Measurement");
  EXPECT_EQ(r.app.st.intMeasStat, kIdle);
  EXPECT_FALSE(r.port.isOpen());
  auto& w = r.app.ui.frmQTtriode;
  EXPECT_EQ(w.cmdTest.caption, "Test");
  EXPECT_EQ(w.lblIa1.caption, "- - -");  // no analysis
  EXPECT_EQ(w.lblMu1.caption, "- - -");
}

TEST(QuickTestRun, FaultOnAPointStopsTheRun) {
  QuickRig r;
  // Command 0 is the settings, 1 the first point, 2 the second.
  r.instrument.injectFault({sim::FaultKind::BadHex, 2, 5});
  QTPCmdTest_Click(r.app);
  // The second point had already been sent when its reply proved bad; the third is not sent.
  // Unlike an abort, a fault skips the analysis, although one point was good.
  EXPECT_EQ(r.count("10"), 2);
  EXPECT_EQ(r.count("30"), 0);
  EXPECT_EQ(r.msg.texts().back(), "Fix Connection with Kelvaro and Restart Measurement");
  EXPECT_EQ(r.app.st.intMeasStat, kIdle);
  EXPECT_EQ(r.app.ui.frmQTpentode.cmdTest.caption, "Test");
  EXPECT_EQ(r.app.ui.frmQTpentode.lblIa.caption, "- - -");
}

TEST(QuickTestRun, AbortAfterTwoPointsStillEndsAndAnalyses) {
  QuickRig r;
  r.app.ui.Form1.chkBeep.value = true;
  // Each point services events once before it is sent: abort while the
  // second point is starting; that point is still measured.
  r.pump.actions[2] = [&] { CmdMeasStop_Click(r.app); };
  QTTCmdTest_Click(r.app);
  EXPECT_EQ(r.count("10"), 2);
  EXPECT_EQ(r.instrument.commands().back(), kEndCommand);
  EXPECT_EQ(r.app.st.intMeasStat, kReady);
  // "Beep" is ticked, but an aborted run stays silent.
  EXPECT_TRUE(r.tone.beeps.empty());
  EXPECT_TRUE(r.msg.shown.empty());
  auto& mx = r.app.st.mx;
  EXPECT_EQ(mx(0, 0), 1);
  EXPECT_EQ(mx(1, 0), 1);
  // The third point keeps its planned marker. The analysis still runs over the whole plan, so the
  // captions below come from a centre row that was not measured.
  EXPECT_EQ(mx(2, 0), -1);
  auto& w = r.app.ui.frmQTtriode;
  EXPECT_EQ(w.cmdTest.caption, "Test");
  EXPECT_EQ(w.lblIa1.caption, FieldText(Decimals(mx(2, 1), 2)));
  EXPECT_NE(w.lblVa1Ia1.caption, "- - -");
}

// A measured family is back in the live block after a quick test, whether
// the test finished or the link failed, and the plot shows it again.
TEST(QuickTestRun, MeasuredFamilySurvivesTheTest) {
  struct Case {
    const char* name;
    bool pentode;
    bool fault;
  };
  for (const Case& c : {Case{"triode", false, false}, Case{"pentode", true, false}, Case{"link fault", false, true}}) {
    SCOPED_TRACE(c.name);
    QuickRig r;
    int draws = 0;
    r.app.drawPicture = [&](App&) { ++draws; };
    // Five anode curves, measured.
    r.app.ui.Form1.txtVar2.text = "-1 -2 -3 -4 -5";
    // The text has to be parsed into the sweep before the start, which measures from the result.
    ProcessVar2String(r.app);
    CmdMeasStart_Click(r.app);
    auto& mx = r.app.st.mx;
    ASSERT_EQ(mx.marker(0), 1);
    // A copy, since mx refers to the live block that the quick test writes its own points into.
    const MeasurementMatrix family = mx;
    int rows = 0;
    while (mx.marker(rows) > 0) ++rows;
    // The family must be longer than either plan, 5 or 7 rows, so that a row left over from the
    // test would show up in the comparison.
    ASSERT_GT(rows, 10);
    r.msg.clear();
    // The number of commands so far is the index of the next one, the settings. Two further on is
    // the second point, so the link fails with one point already in the block.
    if (c.fault)
      r.instrument.injectFault({sim::FaultKind::Silence, static_cast<int>(r.instrument.commands().size()) + 2, 19});
    const std::size_t before = r.instrument.commands().size();
    // Drawing done by the family's own sweep must not count.
    draws = 0;
    c.pentode ? QTPCmdTest_Click(r.app) : QTTCmdTest_Click(r.app);
    // One command more would be the settings alone; beyond that at least one point was sent.
    ASSERT_GT(r.instrument.commands().size(), before + 1);  // the test did measure
    // Goes up to and including row rows, so the family's end marker is compared too.
    for (int row = 0; row <= rows; ++row)
      for (int col = 0; col < MeasurementMatrix::kCols; ++col)
        ASSERT_EQ(mx(row, col), family(row, col)) << row << "," << col;
    EXPECT_GE(draws, 1);
    EXPECT_EQ(r.app.st.intMeasStat, c.fault ? kIdle : kReady);
    if (!c.fault) {
      // The analysis saw the test's points at 250 V, not the family's.
      const std::string& va = c.pentode ? r.app.ui.frmQTpentode.lblVa.caption : r.app.ui.frmQTtriode.lblVa1.caption;
      EXPECT_NEAR(std::stod(va), 250, 10);
    }
  }
}

TEST(QuickTestRun, SecondClickDuringARunOnlyWarns) {
  QuickRig r;
  // This click arrives from inside the triode run. The state is then measuring, not ready, so the
  // pentode test is refused with the heater message, and the running test still takes its five
  // points.
  r.pump.actions[1] = [&] { QTPCmdTest_Click(r.app); };
  QTTCmdTest_Click(r.app);
  EXPECT_EQ(r.msg.texts(), std::vector<std::string>{kQTHeaterMessage});
  EXPECT_EQ(r.count("10"), 5);
  EXPECT_EQ(r.app.ui.frmQTpentode.lblIa.caption, "- - -");
}

TEST(QuickTestRun, TestNeedsTheHeaterOn) {
  for (int state : {kIdle, kHeating, kMeasuring}) {
    QuickRig r;
    r.app.st.intMeasStat = state;
    QTTCmdTest_Click(r.app);
    QTPCmdTest_Click(r.app);
    // One message for each window's click; the state is left as it was and nothing is sent.
    EXPECT_EQ(r.msg.texts(), (std::vector<std::string>{kQTHeaterMessage, kQTHeaterMessage}));
    EXPECT_EQ(r.app.st.intMeasStat, state);
    EXPECT_TRUE(r.instrument.commands().empty());
    EXPECT_EQ(r.app.ui.frmQTtriode.cmdTest.caption, "Test");
  }
}

// The engine's run takes the session alone: it returns the figures and
// touches no window. The window's Test shows the same figures, rounded.
TEST(QuickTestRun, TheSessionAloneGivesTheFiguresTheWindowShows) {
  QuickRig engine;
  // Gives the session the state that a click on the window's Test has during its run.
  engine.app.st.intMeasStat = kMeasuring;
  // Seen as a session only, the argument offers the run no windows.
  MeasurementSession& session = engine.app;
  SweepEvents quiet;
  const QuickTestRun run = RunQuickTest(session, QuickTestKind::Triode, quiet);
  EXPECT_EQ(run.outcome, SweepOutcome::Finished);
  ASSERT_TRUE(run.result.valid);
  EXPECT_EQ(engine.app.st.intMeasStat, kReady);
  EXPECT_FALSE(engine.app.ui.frmQTtriode.window.loaded);
  EXPECT_EQ(engine.app.ui.frmQTtriode.lblIa1.caption, kQTNoValue);
  const QTFigure* ia = run.result.find(1, "Ia");
  const QTFigure* ra = run.result.find(1, "Ra");
  // Both pointers and both values are dereferenced further down, so the test stops here if one is
  // absent.
  ASSERT_TRUE(ia && ia->value && ra && ra->value);
  EXPECT_GT(*ia->value, 0);

  // A second rig with the same settings. The simulator repeats its readings for the same commands,
  // which is why the figures can be compared exactly.
  QuickRig window;
  QTTCmdTest_Click(window.app);
  const auto& w = window.app.ui.frmQTtriode;
  ASSERT_TRUE(w.result.valid);
  // Equal lengths are needed before the loop indexes both lists.
  ASSERT_EQ(w.result.figures.size(), run.result.figures.size());
  for (std::size_t i = 0; i < run.result.figures.size(); ++i) {
    SCOPED_TRACE(run.result.figures[i].name);
    EXPECT_EQ(w.result.figures[i].value, run.result.figures[i].value);
  }
  EXPECT_EQ(w.lblIa1.caption, QTFixed(*ia->value, 2));
  // Value and unit are compared together, because the unit shown is chosen along with the number.
  EXPECT_EQ(w.lblVa1Ia1.caption + " " + w.lblVa1Ia1ohm.caption,
            ShownResistance(ra->value).value + " " + ShownResistance(ra->value).unit);
  EXPECT_EQ(w.cmdTest.caption, "Test");
}

}  // namespace
}  // namespace kelvaro
