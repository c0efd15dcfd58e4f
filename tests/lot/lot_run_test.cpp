// SPDX-License-Identifier: GPL-3.0-or-later
// A lot on the simulated instrument playing a box of tubes: the answers, the
// empty socket, the labels, the verdicts, the library and the matching.
#include "lot/lot_run.h"

#include <gtest/gtest.h>

#include "library/tube_presets.h"
#include "lot/lot_report.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "sim/lot_play.h"
#include "support/sim_app.h"
#include "windows/library_window_logic.h"

namespace kelvaro {
namespace {

struct LotRig : test::SimApp {
  // A box of 12AX7: the model brought to the type's nominal Ia and gm.
  sim::LotPlay box{instrument, 7, sim::TypeCentre("twin-triode", 250, 250, -2, 6.3, 1.2, 1.6)};
  LotRig() {
    app.st.blnFormReady = true;
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(app);
    msg.clear();
  }
  // A lot with the simulated box behind it.
  LotRun make(LotPlan plan) {
    LotRun lot(app, std::move(plan));
    lot.onInsert = [this] { box.insert(); };
    lot.onRemove = [this] { box.remove(); };
    return lot;
  }
  std::vector<library::Tube> stored(const std::string& type) {
    std::vector<library::Tube> out;
    WithLibrary(app, [&](library::Library& lib) {
      for (const auto& t : lib.Tubes())
        if (t.type == type) out.push_back(t);
    });
    return out;
  }
};

LotPlan Plan(int count, std::string prefix = "BOX7-") {
  LotPlan p;
  p.type = "ECC83";  // the alias finds the preset 12AX7
  p.count = count;
  p.labelPrefix = std::move(prefix);
  return p;
}

struct AnswerCase {
  const char* what;
  int count;
  std::set<int> empty;  // insertions that find no tube
  std::string answers;  // n next, s skip, q finish, x stop
  std::vector<std::string> labels;
  int skipped, emptySockets;
};

TEST(LotRun, AnswersEmptySocketsAndStopKeepWhatWasDone) {
  const AnswerCase cases[] = {
      {"three tubes", 3, {}, "nnn", {"BOX7-1", "BOX7-2", "BOX7-3"}, 0, 0},
      {"an empty socket asks again", 3, {2}, "nnnn", {"BOX7-1", "BOX7-2", "BOX7-3"}, 0, 1},
      {"open-ended, finished after three", 0, {}, "nnnq", {"BOX7-1", "BOX7-2", "BOX7-3"}, 0, 0},
      {"a skipped tube takes no label", 3, {}, "nsn", {"BOX7-1", "BOX7-2"}, 1, 0},
      {"stop after two", 6, {}, "nnx", {"BOX7-1", "BOX7-2"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LotRig r;
    r.box.emptyAt(c.empty);
    LotRun lot = r.make(Plan(c.count));
    ASSERT_TRUE(lot.start());
    EXPECT_EQ(lot.preset().name, "12AX7");
    EXPECT_EQ(lot.prompt(), "Insert tube 1" + std::string(c.count ? " of " + std::to_string(c.count) : "") +
                                " (12AX7) and press Enter; s skips it, q finishes the lot.");
    for (char a : c.answers) {
      ASSERT_FALSE(lot.finished()) << a;
      // The tube just measured comes out first; after an empty socket or a
      // skip there is nothing to take out.
      const bool afterTube = !lot.note().empty() && lot.note().find(": ") != std::string::npos;
      EXPECT_EQ(lot.prompt().rfind("Remove ", 0) == 0, afterTube) << lot.prompt();
      if (a == 'x') lot.stop();
      else lot.answer(a == 'n' ? LotAnswer::Next : a == 's' ? LotAnswer::Skip : LotAnswer::Finish);
    }
    EXPECT_TRUE(lot.finished());
    EXPECT_EQ(lot.prompt(), "");
    EXPECT_EQ(lot.failure(), "");
    std::vector<std::string> labels;
    for (const auto& t : lot.tubes()) labels.push_back(t.label);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(lot.skipped(), c.skipped);
    EXPECT_EQ(lot.emptySockets(), c.emptySockets);
    // Saved, each once; nothing for the empty socket or the skipped tube.
    EXPECT_EQ(r.stored("12AX7").size(), c.labels.size());
    // The heater is off between and after the tubes.
    EXPECT_EQ(r.app.st.intMeasStat, kIdle);
    EXPECT_EQ(r.instrument.outputs().vf, 0);
    EXPECT_TRUE(r.msg.shown.empty()) << r.msg.shown[0].text;
  }
}

TEST(LotRun, EachVerdictFollowsItsFiguresAndTheTolerance) {
  for (double tolerance : {-1.0, 5.0, 60.0}) {
    SCOPED_TRACE(tolerance);
    LotRig r;
    LotPlan p = Plan(8);
    p.tolerance = tolerance;
    LotRun lot = r.make(p);
    ASSERT_TRUE(lot.start());
    for (int i = 0; i < 8; ++i) lot.answer(LotAnswer::Next);
    ASSERT_EQ(lot.tubes().size(), 8u);
    QTTolerances tol;
    if (tolerance >= 0) tol.setAll(tolerance);
    int passed = 0;
    for (const auto& t : lot.tubes()) {
      ASSERT_TRUE(t.verdict.graded);
      // Every graded figure against its nominal, worked out here.
      bool pass = true;
      for (const auto& f : t.result.figures) {
        if (tol.of(f.name) < 0 || f.nominal < 0.01) continue;
        pass = pass && f.value && std::fabs(*f.value / f.nominal * 100 - 100) <= tol.of(f.name) + 1e-9;
      }
      EXPECT_EQ(t.pass(), pass) << t.label;
      EXPECT_EQ(t.verdict.reasons.empty(), pass) << t.label;
      passed += pass;
    }
    // The box has good and poor tubes at the usual tolerances, and the
    // figures differ from tube to tube.
    if (tolerance < 0) {
      EXPECT_GT(passed, 0);
      EXPECT_LT(passed, 8);
    }
    if (tolerance == 5) {
      EXPECT_LT(passed, 3);
    }
    if (tolerance == 60) {
      EXPECT_EQ(passed, 8);
    }
    EXPECT_NE(*lot.tubes()[0].result.find(1, "Ia")->value, *lot.tubes()[1].result.find(1, "Ia")->value);
    EXPECT_EQ(lot.allPassed(), passed == 8);
  }
}

TEST(LotRun, LabelsContinueAfterTheHighestOfThePrefix) {
  LotRig r;
  WithLibrary(r.app, [](library::Library& lib) {
    lib.TubeFor("12AX7", "BOX7-4", 2);
    lib.TubeFor("12AX7", "BOX7-x", 2);
    lib.TubeFor("12AX7", "BOX8-9", 2);
    lib.TubeFor("12AU7", "BOX7-12", 2);
  });
  LotRun lot = r.make(Plan(2));
  ASSERT_TRUE(lot.start());
  lot.answer(LotAnswer::Next);
  lot.answer(LotAnswer::Next);
  ASSERT_EQ(lot.tubes().size(), 2u);
  EXPECT_EQ(lot.tubes()[0].label, "BOX7-5");
  EXPECT_EQ(lot.tubes()[1].label, "BOX7-6");
  // Without a prefix: the library's next free number of the type.
  LotRun plain = r.make(Plan(1, ""));
  ASSERT_TRUE(plain.start());
  plain.answer(LotAnswer::Next);
  ASSERT_EQ(plain.tubes().size(), 1u);
  EXPECT_EQ(plain.tubes()[0].label, "1");
}

TEST(LotRun, MatchesAsTheLibraryDoesAndReportsEveryTube) {
  LotRig r;
  LotPlan p = Plan(6);
  p.matchSize = 2;
  p.matchTolerance = 15;
  LotRun lot = r.make(p);
  ASSERT_TRUE(lot.start());
  for (int i = 0; i < 6; ++i) lot.answer(LotAnswer::Next);
  ASSERT_TRUE(lot.finished());
  ASSERT_TRUE(lot.sets().done);
  LibraryWindowState s;
  s.matchType = "12AX7";
  s.matchSize = 2;
  s.matchTolerance = 15;
  LibraryRunMatch(r.app, s);
  ASSERT_TRUE(s.matched);
  EXPECT_EQ(lot.sets().lines, LibraryMatchLines(s));
  EXPECT_GT(lot.sets().outcome.result.sets.size(), 0u);

  LotReport rep = MakeLotReport(lot, "2025-02-03 04:05");
  ASSERT_EQ(rep.rows.size(), 6u);
  ASSERT_EQ(rep.stickers.size(), 6u);
  EXPECT_EQ(rep.columns.front(), "Label");
  EXPECT_EQ(rep.sets, lot.sets().lines);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rep.rows[i][0], lot.tubes()[i].label);
    EXPECT_EQ(rep.stickers[i].verdict, lot.tubes()[i].pass() ? "PASS" : "FAIL");
  }
  std::string csv = LotCsv(lot);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
  EXPECT_EQ(csv.substr(0, 37), "type,label,date,verdict,Ia1 (mA),Ia1 ");
  EXPECT_NE(csv.find("12AX7,BOX7-6,"), std::string::npos);
}

TEST(LotRun, UnknownTypeAndLinkFaultEndCleanly) {
  LotRig r;
  LotPlan p = Plan(3);
  p.type = "NOSUCH";
  LotRun none = r.make(p);
  EXPECT_FALSE(none.start());
  EXPECT_EQ(r.msg.shown.size(), 1u);

  // The instrument stops answering during the second tube: the first is
  // kept, the lot ends with the reason.
  r.msg.clear();
  LotRun lot = r.make(Plan(3));
  ASSERT_TRUE(lot.start());
  lot.answer(LotAnswer::Next);
  r.instrument.setConnected(false);
  lot.answer(LotAnswer::Next);
  EXPECT_TRUE(lot.finished());
  EXPECT_EQ(lot.tubes().size(), 1u);
  EXPECT_NE(lot.failure(), "");
  EXPECT_EQ(r.stored("12AX7").size(), 1u);
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// A sweep lot: each tube's curves saved as a measurement, not graded.
TEST(LotRun, SweepLotSavesMeasurements) {
  LotRig r;
  LotPlan p = Plan(2);
  p.test = LotTest::Sweep;
  LotRun lot = r.make(p);
  ASSERT_TRUE(lot.start());
  lot.answer(LotAnswer::Next);
  lot.answer(LotAnswer::Next);
  ASSERT_TRUE(lot.finished());
  ASSERT_EQ(lot.tubes().size(), 2u) << lot.failure();
  EXPECT_FALSE(lot.tubes()[0].verdict.graded);
  EXPECT_TRUE(lot.allPassed());
  int measurements = 0;
  WithLibrary(r.app, [&](library::Library& lib) {
    for (const auto& e : lib.Entries()) measurements += e.kind == library::Entry::Kind::Measurement;
  });
  EXPECT_EQ(measurements, 2);
}

}  // namespace
}  // namespace kelvaro
