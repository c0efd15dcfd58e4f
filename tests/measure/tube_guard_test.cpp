// SPDX-License-Identifier: GPL-3.0-or-later
// The tube guard: its prediction as a table of curves, the limits it takes
// from types and typed values, and a guarded sweep and quick test on the
// simulated power pentode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quicktest/quicktest_analysis.h"
#include "windows/files_window_logic.h"
#include "measure/compose_matrix.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "measure/tube_guard.h"
#include "quicktest/quicktest_run.h"
#include "support/sim_app.h"
#include "windows/quicktest_window_logic.h"

namespace kelvaro {
namespace {

// Points of curve `curve` along Va at `vs`, with anode currents `ia` (mA) and
// screen currents `is`, index 0, 1, ...
std::vector<GuardMeasured> Curve(int curve, std::vector<double> va, std::vector<double> ia, double vs = 0,
                                 std::vector<double> is = {}) {
  std::vector<GuardMeasured> out;
  for (std::size_t k = 0; k < va.size(); ++k)
    out.push_back({curve, static_cast<int>(k), 6.3, 0, vs, va[k], ia[k], is.empty() ? 0 : is[k]});
  return out;
}

std::vector<GuardMeasured> Join(std::vector<GuardMeasured> a, const std::vector<GuardMeasured>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TubeLimits Limits(double pa, double pg2 = 0, double ik = 0) {
  TubeLimits l;
  l.paMax = pa;
  l.pg2Max = pg2;
  l.ikMax = ik;
  return l;
}

struct GuardCase {
  const char* what;
  std::vector<GuardMeasured> measured;
  GuardPlanned next;
  TubeLimits limits;
  bool predicted;
  LimitKind over;
  bool restOfCurve;
};

TEST(TubeGuard, PredictionTable) {
  const GuardCase cases[] = {
      // Rising: 100, 150 mA at 100, 110 V; next at 120 V about 200 mA (24 W),
      // predicted 250 mA (30 W) over 25 W; the rest of the curve goes.
      {"rising over", Curve(1, {100, 110}, {100, 150}), {1, 2, 6.3, 0, 0, 120}, Limits(25), true, LimitKind::Anode,
       true},
      // The same curve well under: 40 mA predicted at 120 V is 4.8 W.
      {"rising under", Curve(1, {100, 110}, {20, 30}), {1, 2, 6.3, 0, 0, 120}, Limits(25), true, LimitKind::None,
       false},
      // Falling currents predict no more than the last one: 200 mA at 120 V.
      {"falling", Curve(1, {100, 110}, {250, 200}), {1, 2, 6.3, 0, 0, 120}, Limits(25), true, LimitKind::None, false},
      // Flat at 200 mA: 26 W at 130 V is over; 24 W at 120 V is not.
      {"flat over", Curve(1, {100, 110}, {200, 200}), {1, 2, 6.3, 0, 0, 130}, Limits(25), true, LimitKind::Anode,
       true},
      {"flat under", Curve(1, {100, 110}, {200, 200}), {1, 2, 6.3, 0, 0, 120}, Limits(25), true, LimitKind::None,
       false},
      // Noisy but flat at 100 mA: 12 W at 120 V stays well under 25 W.
      {"noisy", Curve(1, {90, 100, 110}, {101, 98, 102}), {1, 3, 6.3, 0, 0, 120}, Limits(25), true,
       LimitKind::None, false},
      // The first point of the first curve: nothing to predict from.
      {"first of all", {}, {1, 0, 6.3, 0, 0, 400}, Limits(25), false, LimitKind::None, false},
      // The second point with only one before it and no curve before: measured.
      {"second of all", Curve(1, {0}, {0}), {1, 1, 6.3, 0, 0, 400}, Limits(25), false, LimitKind::None, false},
      // First point of curve 2 from the same point of curve 1, with room:
      // 100 mA there, 150 mA at 200 V is 30 W; alone, not the whole curve.
      {"first of a curve over", Curve(1, {200, 250}, {100, 100}), {2, 0, 6.3, 0, 0, 200}, Limits(25), true,
       LimitKind::Anode, false},
      {"first of a curve under", Curve(1, {200, 250}, {50, 50}), {2, 0, 6.3, 0, 0, 200}, Limits(25), true,
       LimitKind::None, false},
      // Curve 1 ended after its first point (a grid sweep falling from 0 V):
      // curve 2's later points are judged by that point, with room, rather
      // than measured blind.
      {"beyond the previous curve", Curve(1, {200}, {150}), {2, 5, 6.3, 0, 0, 200}, Limits(25), true,
       LimitKind::Anode, false},
      {"beyond the previous curve, small", Curve(1, {200}, {20}), {2, 5, 6.3, 0, 0, 200}, Limits(25), true,
       LimitKind::None, false},
      // Curve 2 runs at half the current of curve 1 at its first point, so
      // its next point is expected at about half too.
      {"second of a curve", Join(Curve(1, {0, 100}, {80, 240}), Curve(2, {0}, {40})), {2, 1, 6.3, 0, 0, 100},
       Limits(25), true, LimitKind::None, false},
      {"second of a curve over", Join(Curve(1, {0, 100}, {80, 240}), Curve(2, {0}, {100})), {2, 1, 6.3, 0, 0, 100},
       Limits(25), true, LimitKind::Anode, true},
      // The screen: 20 mA at 300 V flat is 6 W; at 450 V 9 W, over 8 W.
      {"screen", Curve(1, {100, 110}, {50, 50}, 450, {20, 20}), {1, 2, 6.3, 0, 450, 120}, Limits(25, 8), true,
       LimitKind::Screen, true},
      {"screen under", Curve(1, {100, 110}, {50, 50}, 300, {20, 20}), {1, 2, 6.3, 0, 300, 120}, Limits(25, 8), true,
       LimitKind::None, false},
      // The cathode: 100 + 20 mA rising by 10 each step passes 125 mA.
      {"cathode", Curve(1, {100, 110}, {90, 100}, 100, {20, 20}), {1, 2, 6.3, 0, 100, 120}, Limits(0, 0, 125), true,
       LimitKind::Cathode, true},
      // No point limits at all: never refused.
      {"no limits", Curve(1, {100, 110}, {100, 1000}), {1, 2, 6.3, 0, 0, 120}, Limits(0), false, LimitKind::None,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GuardVerdict v = GuardNextPoint(c.next, c.measured, c.limits);
    EXPECT_EQ(v.predicted, c.predicted);
    EXPECT_EQ(v.over, c.over);
    EXPECT_EQ(v.restOfCurve, c.restOfCurve);
  }
}

// Points off a line (a quick test around one place): the highest current so
// far with room, and never the rest of the "curve".
TEST(TubeGuard, PointsAroundOnePlace) {
  const std::vector<GuardMeasured> m = {{1, 0, 6.3, -10, 250, 250, 100, 10}, {1, 1, 6.3, -12, 250, 260, 80, 8}};
  GuardVerdict v = GuardNextPoint({1, 2, 6.3, -10, 250, 260}, m, Limits(25));
  EXPECT_TRUE(v.predicted);
  EXPECT_NEAR(v.load.pa, 260 * 150 / 1000.0, 1e-9);
  EXPECT_EQ(v.over, LimitKind::Anode);
  EXPECT_FALSE(v.restOfCurve);
  EXPECT_EQ(GuardNextPoint({1, 2, 6.3, -10, 250, 260}, m, Limits(50)).over, LimitKind::None);
}

TEST(TubeGuard, LimitsFromTypesTypedValuesAndPmax) {
  ProtectionSettings s;
  s.tubeType = "6CA7";  // the alias of the EL34
  TubeLimits l = LimitsInForce(s, kTypeVaVg, 0);
  EXPECT_EQ(l.paMax, 25);
  EXPECT_EQ(l.pg2Max, 8);
  EXPECT_EQ(l.paFrom, "EL34");
  EXPECT_EQ(l.ikMax, 0) << "the cathode current only as typed";
  EXPECT_NEAR(l.heaterMax, 6.93, 1e-9);
  // Typed values win.
  s.paMax = 20;
  s.ikMax = 120;
  l = LimitsInForce(s, kTypeVaVg, 0);
  EXPECT_EQ(l.paMax, 20);
  EXPECT_EQ(l.paFrom, "typed");
  EXPECT_EQ(l.ikMax, 120);
  EXPECT_EQ(l.pg2Max, 8);
  // In the +Vg types the screen channel drives the grid.
  EXPECT_EQ(LimitsInForce(s, kTypeVaPosVg, 0).pg2Max, 0);
  // A double triode: section 2 on the screen channel, series heater allowed.
  ProtectionSettings t;
  t.tubeType = "ecc83";
  l = LimitsInForce(t, kTypeVaVg, 0);
  EXPECT_EQ(l.paMax, 1);
  EXPECT_EQ(l.pg2Max, 1);
  EXPECT_NEAR(l.heaterMax, 1.1 * 12.6, 1e-9);
  // "Pmax:" only where the front end says so and nothing else gives a limit.
  ProtectionSettings none;
  EXPECT_FALSE(LimitsInForce(none, kTypeVaVg, 12).any());
  EXPECT_NE(UnprotectedNotice(LimitsInForce(none, kTypeVaVg, 12), none), "");
  none.pmaxIsLimit = true;
  l = LimitsInForce(none, kTypeVaVg, 12);
  EXPECT_EQ(l.paMax, 12);
  EXPECT_EQ(l.paFrom, "Pmax");
  EXPECT_EQ(LimitsInForce(s, kTypeVaVg, 12).paMax, 20);
  // Off: nothing, and nothing said about it here.
  s.enabled = false;
  EXPECT_FALSE(LimitsInForce(s, kTypeVaVg, 12).any());
  EXPECT_EQ(UnprotectedNotice(LimitsInForce(s, kTypeVaVg, 12), s), "");
}

TEST(TubeGuard, HeaterAndNotices) {
  ProtectionSettings s;
  s.tubeType = "EL34";
  const TubeLimits l = LimitsInForce(s, kTypeVaVg, 0);
  EXPECT_EQ(HeaterRefusal(6.9, l), "");
  EXPECT_EQ(HeaterRefusal(19.5, l),
            "Heater voltage 19.5 V is above 110 % of the rated heater voltage, 6.93 V (EL34). Nothing was switched on.");
  MeasurementSetup m;
  m.intMeasType = kTypeVhVa;
  m.dblVar1Start = 0;
  m.dblVar1Stop = 19.5;
  EXPECT_EQ(HighestHeater(m), 19.5);
  m.intMeasType = kTypeVaVg;
  m.dblConst2 = 6.3;
  EXPECT_EQ(HighestHeater(m), 6.3);
  EXPECT_EQ(SkippedNotice({0, 14, 0, 0}, l), "14 points not measured: anode dissipation would exceed 25 W (EL34)");
  EXPECT_EQ(SkippedNotice({0, 1, 2, 0}, l),
            "1 point not measured: anode dissipation would exceed 25 W (EL34)\n"
            "2 points not measured: screen dissipation would exceed 8 W (EL34)");
  EXPECT_EQ(SkippedNotice({}, l), "");
}

// A guarded sweep on the simulated power pentode: the points left out are
// gone from the live block as if never planned, a point over the limit ends
// its curve and the next command is the next curve's first point.
struct GuardedSweep : test::SimApp {
  GuardedSweep() {
    instrument.setTube("pentode");
    app.st.blnFormReady = true;
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(app);
    auto& m = app.st.meas;
    m.dblVar1Start = 0;
    m.dblVar1Stop = 400;
    m.intVar1Nintv = 8;
    m.dblConst1 = 250;
    m.dblConst2 = 6.3;
    m.dblDelay = 0;
    app.ui.Form1.txtVar2.text = "-10 0";
    ProcessVar2String(app);
    app.st.protect.tubeType = "EL34";
    msg.clear();
    CmdMeasStart_Click(app);  // heater on
    EXPECT_EQ(app.st.intMeasStat, kReady);
  }
};

TEST(GuardedRun, SweepLeavesPointsOutOfTheBlock) {
  GuardedSweep b;
  const std::size_t before = b.instrument.commands().size();
  CmdMeasStart_Click(b.app);
  EXPECT_EQ(b.app.st.intMeasStat, kReady);
  const auto& mx = b.app.st.mx;
  // Measured rows without gaps, curve 1 then curve 2, ending in a 0 row.
  int rows = 0, curve1 = 0;
  while (mx.marker(rows) > 0) {
    if (mx.marker(rows) == 1) ++curve1;
    EXPECT_LE(mx(rows, 6) * mx(rows, 1) / 1000, 1.25 * 25) << "row " << rows;
    ++rows;
  }
  EXPECT_EQ(mx.marker(rows), 0);
  EXPECT_GE(curve1, 2);
  EXPECT_LT(rows, 18);
  EXPECT_GT(rows, curve1);
  // One "10" per measured point, then "30": nothing for the points left out.
  std::vector<std::string> codes;
  for (std::size_t i = before; i < b.instrument.commands().size(); ++i)
    codes.push_back(b.instrument.commands()[i].substr(0, 2));
  ASSERT_EQ(codes.size(), static_cast<std::size_t>(rows + 2));
  EXPECT_EQ(codes.front(), "00");
  EXPECT_EQ(codes.back(), "30");
  const int skipped = b.app.st.protect.skipped[1];
  EXPECT_EQ(skipped, 18 - rows);
  EXPECT_EQ(b.app.st.progress.pointsTotal, rows);
  ASSERT_EQ(b.msg.shown.size(), 1u);
  EXPECT_EQ(b.msg.shown[0].text, std::to_string(skipped) + " points not measured: anode dissipation would exceed 25 W (EL34)");
}

// A measured point over the limit ends its curve at once: the next "10" is
// the next curve's first point. With 2.5 W typed, curve 1 (-20 V) passes it
// at its second point (about 2.9 W, measured: nothing to predict it from),
// curve 2 (0 V) at its first (about 12 W, predicted near 2 W from curve 1).
TEST(GuardedRun, MeasuredPointOverTheLimitEndsItsCurve) {
  GuardedSweep b;
  b.app.st.protect.paMax = 2.5;
  b.app.st.meas.dblVar1Start = 50;
  b.app.ui.Form1.txtVar2.text = "-20 0";
  ProcessVar2String(b.app);
  const std::size_t before = b.instrument.commands().size();
  CmdMeasStart_Click(b.app);
  const auto& mx = b.app.st.mx;
  EXPECT_EQ(mx.marker(0), 1);
  EXPECT_EQ(mx.marker(1), 1);
  EXPECT_EQ(mx.marker(2), 2);
  EXPECT_EQ(mx.marker(3), 0);
  EXPECT_GT(mx(1, 6) * mx(1, 1) / 1000, 2.5);
  EXPECT_GT(mx(2, 6) * mx(2, 1) / 1000, 2.5);
  EXPECT_EQ(b.app.st.protect.skipped[1], 7 + 8);
  // Settings, the three points, the end command.
  EXPECT_EQ(b.instrument.commands().size() - before, 5u);
}

// The quick test keeps its rows where the analysis reads them: a point left
// out stays pending, with no currents. Its first point has nothing to be
// predicted from; when it is over the limit, the test ends there.
TEST(GuardedRun, QuickTestKeepsItsRows) {
  struct Case {
    double vg;
    int measuredAtMost, measuredAtLeast;
  } cases[] = {{-14, 6, 2}, {-2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vg);
    GuardedSweep b;
    auto& q = b.app.st.qt;
    q.dblQTPVa = 250;
    q.dblQTPVs = 250;
    q.dblQTPVg = c.vg;
    q.dblQTPVaProc = q.dblQTPVsProc = q.dblQTPVgProc = 10;
    q.dblQTPIaNom = 40;  // graded: a test with points left out cannot pass
    b.app.st.intMeasStat = kMeasuring;
    DoQTPMeasurement(b.app);
    const auto& mx = b.app.st.mx;
    int measured = 0, pending = 0;
    for (int r = 0; r < 7; ++r) {
      if (mx.marker(r) > 0) {
        ++measured;
        if (c.vg < -10) {
          EXPECT_LE(mx(r, 6) * mx(r, 1) / 1000, 1.25 * 25) << "row " << r;
        }
      } else {
        ++pending;
        EXPECT_EQ(mx(r, 1), 0);
      }
    }
    EXPECT_EQ(mx.marker(7), 0);
    EXPECT_LE(measured, c.measuredAtMost);
    EXPECT_GE(measured, c.measuredAtLeast);
    EXPECT_EQ(b.app.st.protect.skipped[1] + b.app.st.protect.skipped[2], pending);
    EXPECT_EQ(b.app.st.intMeasStat, kReady);
    // The figures were not measured: the verdict fails and says why.
    const auto& w = b.app.ui.frmQTpentode;
    if (pending > 0) {
      EXPECT_EQ(w.lblVerdict.caption, "FAIL");
      const auto v = PentodeVerdict(w);
      ASSERT_FALSE(v.reasons.empty());
      EXPECT_NE(v.reasons[0].find("not measured: points left out to protect the tube"), std::string::npos)
          << v.reasons[0];
    }
  }
}

// A heater over the limit: refused with the message before anything is
// sent, and the state stays as it was.
TEST(GuardedRun, HeaterOverTheLimitIsRefused) {
  GuardedSweep b;
  const std::size_t before = b.instrument.commands().size();
  b.app.st.meas.dblConst2 = 19.5;
  CmdMeasStart_Click(b.app);
  EXPECT_EQ(b.instrument.commands().size(), before);
  EXPECT_EQ(b.app.st.intMeasStat, kReady);
  EXPECT_TRUE(b.app.st.protect.heaterRefused);
  ASSERT_EQ(b.msg.shown.size(), 1u);
  EXPECT_NE(b.msg.shown[0].text.find("Nothing was switched on."), std::string::npos);
}

// A curve the guard left out entirely: the curves after it keep their own
// stepping values in the export (the legend reads them the same way).
TEST(GuardedRun, CurveLeftOutEntirelyShiftsNoCaption) {
  test::TestApp t;
  auto& mx = t.app.st.mx;
  t.app.st.meas.dblVar2 = {};
  t.app.st.meas.dblVar2[0] = -1;
  t.app.st.meas.dblVar2[1] = -2;
  t.app.st.meas.dblVar2[2] = -3;
  t.app.st.meas.intVar2Count = 3;
  const int curves[] = {2, 2, 3, 3};
  for (int r = 0; r < 4; ++r) {
    mx(r, 0) = curves[r];
    mx(r, 6) = 100.0 * (r % 2);
    mx(r, 1) = r;
  }
  mx(4, 0) = 0;
  t.app.st.graph.intXcol = 6;
  t.app.ui.Form1.lblNameVar2.caption = "Vg";
  t.app.ui.frmSaveData.Option1[0].value = true;
  t.app.ui.frmSaveData.chkAddText.value = true;
  std::string list;
  ASSERT_TRUE(DataListText(t.app, list));
  EXPECT_NE(list.find("Vg = -2  V"), std::string::npos) << list;
  EXPECT_NE(list.find("Vg = -3  V"), std::string::npos) << list;
  EXPECT_EQ(list.find("Vg = -1  V"), std::string::npos) << list;
}

}  // namespace
}  // namespace kelvaro
