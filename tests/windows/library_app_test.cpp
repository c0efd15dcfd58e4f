// SPDX-License-Identifier: GPL-3.0-or-later
// Saving what the program shows into the library and bringing it back:
// a real sweep and quick test on the simulated instrument.
#include "windows/library_app_logic.h"

#include <gtest/gtest.h>

#include "library/backends.h"
#include "library/tube_presets.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "quicktest/quicktest_report.h"
#include "quicktest/quicktest_run.h"
#include "windows/quicktest_window_logic.h"
#include "support/sim_app.h"
#include "windows/setup_file_window_logic.h"

namespace kelvaro::library {
namespace {

// Takes results from a simulated instrument into the library and back into a second program, and
// compares the two by their data and their set-up or report text. Rig is a program with its form
// ready, drawing replaced by a counter and a sweep type chosen; its messages are cleared last, so
// tests see only their own. A separate Rig receives whatever is reopened, so nothing left over
// from the measuring one can make a comparison pass. The later tests store hand-made entries to
// check tube matching and the CSV export without an instrument run.
struct Rig : test::SimApp {
  explicit Rig(int version = 2) : test::SimApp(version) {
    app.st.blnFormReady = true;
    app.drawPicture = [this](App&) { ++draws; };
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(app);
    msg.clear();
  }
  // From 10 to 200 in 20 intervals is 21 points a curve, and two Var2 values make 42 rows. The
  // first start click heats and leaves the state ready, the second one sweeps. A failed ASSERT
  // here ends only this helper, not the calling test.
  void SweepTwoCurves() {
    auto& m = app.st.meas;
    m.dblVar1Start = 10;
    m.dblVar1Stop = 200;
    m.intVar1Nintv = 20;
    app.ui.Form1.txtVar2.text = "-1 -2";
    ProcessVar2String(app);
    CmdMeasStart_Click(app);  // heater
    CmdMeasStart_Click(app);  // sweep
    ASSERT_EQ(app.st.intMeasStat, kReady);
  }
  int draws = 0;
};

TEST(LibraryApp, ASweepSavedAndOpenedAgainIsTheSameSetUp) {
  Rig r;
  r.SweepTwoCurves();
  Measurement m;
  std::string problem;
  ASSERT_TRUE(MeasurementFromApp(r.app, m, problem)) << problem;
  EXPECT_EQ(m.curves.size(), 42u);
  std::string direct;
  ASSERT_TRUE(SetupFileText(r.app, direct, problem));
  EXPECT_EQ(m.setupText, direct) << "the library keeps the set-up file text itself";

  test::TempDir dir;
  Library lib(dir.path() / "lib.sqlite");
  auto id = lib.SaveMeasurement("12AX7", lib.NextLabel("12AX7"), 2, m);
  auto back = lib.LoadMeasurement(id);
  ASSERT_TRUE(back);

  Rig fresh;
  ASSERT_TRUE(OpenMeasurement(fresh.app, *back)) << (fresh.msg.shown.empty() ? "" : fresh.msg.shown[0].text);
  EXPECT_TRUE(fresh.msg.shown.empty()) << fresh.msg.shown[0].text;
  EXPECT_GT(fresh.draws, 0);
  // Rows 0 to 41 hold the data and row 42 the end of the block. Values pass through the set-up
  // file text, hence the tolerance; writing that text once more must then give the same
  // characters.
  for (int row = 0; row <= 42; ++row)
    for (int c = 0; c <= 6; ++c) ASSERT_NEAR(fresh.app.st.mx(row, c), r.app.st.mx(row, c), 5e-4) << row << "," << c;
  EXPECT_EQ(fresh.app.st.meas.intVar1Nintv, 20);
  std::string again;
  ASSERT_TRUE(SetupFileText(fresh.app, again, problem));
  EXPECT_EQ(again, direct);

  // As the stored trace: the live curves stay, the stored set is the saved one.
  Rig other;
  // One live row with the marker 99, ended by the 0 in the next row. The stored set starts at row
  // 1000, so 42 rows reach 1041 and the -1 at 1042 closes it.
  other.app.st.mx(0, 0) = 1;
  other.app.st.mx(0, 1) = 99;
  other.app.st.mx(1, 0) = 0;
  LoadAsStored(other.app, *back);
  EXPECT_EQ(other.app.st.mx(0, 1), 99);
  for (int i = 0; i < 42; ++i) ASSERT_EQ(other.app.st.mx(1000 + i, 1), r.app.st.mx(i, 1)) << i;
  EXPECT_EQ(other.app.st.mx(1042, 0), -1);
}

TEST(LibraryApp, NothingMeasuredIsNothingToSave) {
  Rig r;
  Measurement m;
  QuickTest q;
  std::string problem;
  EXPECT_FALSE(MeasurementFromApp(r.app, m, problem));
  EXPECT_NE(problem.find("no measured curve"), std::string::npos);
  EXPECT_FALSE(QuickTestFromApp(r.app, QuickKind::Triode, q, problem));
  EXPECT_NE(problem.find("Test"), std::string::npos);
}

TEST(LibraryApp, OpeningDuringASweepIsRefused) {
  Rig r;
  // The state alone stands for a running sweep; no loop is started.
  r.app.st.intMeasStat = kMeasuring;
  Measurement m;
  m.setupText = " 0 x\r\n";
  EXPECT_FALSE(OpenMeasurement(r.app, m));
  ASSERT_EQ(r.msg.shown.size(), 1u);
}

TEST(LibraryApp, QuickTestIsKeptAsTheWindowShowsIt) {
  Rig r;
  r.app.st.intMeasStat = kReady;
  r.app.st.qt.dblQTTVg = -1.5;
  r.app.st.qt.dblQTTIa1Nom = 1;
  QTTCmdTest_Click(r.app);
  const auto& w = r.app.ui.frmQTtriode;
  ASSERT_NE(w.lblIa1.caption, "- - -");
  QuickTest q;
  std::string problem;
  ASSERT_TRUE(QuickTestFromApp(r.app, QuickKind::Triode, q, problem)) << problem;
  // Throws on a missing figure, because a reference has to refer to something; the uncaught
  // exception fails the test. The reference points into q.figures, so q must not be changed while
  // one is held.
  auto fig = [&](int s, const std::string& n) -> const Figure& {
    for (const auto& f : q.figures)
      if (f.section == s && f.name == n) return f;
    throw std::runtime_error("no figure " + n);
  };
  EXPECT_EQ(fig(1, "Ia").shown, w.lblIa1.caption);
  EXPECT_EQ(fig(1, "Ia").percent, w.lblIa1Proc.caption);
  EXPECT_EQ(fig(2, "gm").shown, w.lblIa2Vg.caption);
  EXPECT_EQ(fig(1, "Ra").unit, w.lblVa1Ia1ohm.caption);
  // Ra in kohm whichever unit the window chose.
  double raShown = std::stod(w.lblVa1Ia1.caption);
  EXPECT_NEAR(*fig(1, "Ra").value, w.lblVa1Ia1ohm.caption == "(ohm)" ? raShown / 1000 : raShown, 0.005);
  // At full precision, not as the label rounds it.
  EXPECT_EQ(*fig(1, "Ra").value, *w.result.find(1, "Ra")->value);
  // A preset has the last word: 300B gives 1 although this test has two conducting sections. Only
  // for a type without a preset do the test's own figures decide.
  EXPECT_EQ(SectionsFor(BuiltInPresets(), "12AX7", &q), 2);
  EXPECT_EQ(SectionsFor(BuiltInPresets(), "300B", &q), 1);
  EXPECT_EQ(SectionsFor(BuiltInPresets(), "unknown", &q), 2) << "the second section conducts";
}

// A stored quick test opened again shows what it showed and prints the same
// report, verdict included.
TEST(LibraryApp, StoredQuickTestReopensAndPrintsTheSameReport) {
  for (auto kind : {QuickKind::Triode, QuickKind::Pentode}) {
    const bool triode = kind == QuickKind::Triode;
    Rig r;
    if (!triode) r.instrument.setTube("pentode");
    r.app.st.intMeasStat = kReady;
    ApplyPresetTriode(r.app, *FindPreset(BuiltInPresets(), "12AX7"));
    ApplyPresetPentode(r.app, *FindPreset(BuiltInPresets(), "EL84"));
    triode ? QTTCmdTest_Click(r.app) : QTPCmdTest_Click(r.app);
    QuickTest q;
    std::string problem;
    ASSERT_TRUE(QuickTestFromApp(r.app, kind, q, problem)) << problem;
    q.takenAt = "2025-01-01 10:00:00";
    Tube tube;
    tube.type = triode ? "12AX7" : "EL84";
    tube.label = "B-4";
    // The original window gets the label and title that reopening builds from the tube and the
    // time, so the two report texts can be compared whole.
    auto& w1 = r.app.ui;
    (triode ? w1.frmQTtriode.strLabel : w1.frmQTpentode.strLabel) = "B-4";
    (triode ? w1.frmQTtriode.txtTitle : w1.frmQTpentode.txtTitle).text = tube.type + " B-4, " + q.takenAt;

    Rig fresh;
    OpenQuickTest(fresh.app, tube, q);
    auto report = [triode](App& app) {
      return QuickTestReportText(app, triode ? QuickTestKind::Triode : QuickTestKind::Pentode, "D");
    };
    EXPECT_EQ(report(fresh.app), report(r.app)) << tube.type;
    EXPECT_EQ(fresh.app.st.qt.intQTtype, triode ? 1 : 2);
    const auto& v = triode ? fresh.app.ui.frmQTtriode.lblVerdict : fresh.app.ui.frmQTpentode.lblVerdict;
    EXPECT_TRUE(v.caption == "PASS" || v.caption == "FAIL") << v.caption;
    EXPECT_TRUE(triode ? fresh.app.ui.frmQTtriode.window.visible : fresh.app.ui.frmQTpentode.window.visible);
  }
}

TEST(LibraryApp, PresetFillsTheQuickTestBoxes) {
  Rig r;
  // A value the preset leaves alone, used below for the step: 7 percent of 250 V is the 17.5 in
  // the step box.
  r.app.st.qt.dblQTTVa1Proc = 7;
  ApplyPresetTriode(r.app, *FindPreset(BuiltInPresets(), "12AX7"));
  const auto& q = r.app.st.qt;
  const auto& w = r.app.ui.frmQTtriode;
  EXPECT_EQ(q.dblQTTVa1, 250);
  EXPECT_EQ(q.dblQTTVa2, 250);
  EXPECT_EQ(q.dblQTTVg, -2);
  EXPECT_EQ(q.dblQTTIa1Nom, 1.2);
  EXPECT_EQ(q.dblQTTIa2Nom, 1.2);
  EXPECT_EQ(q.dblQTTRaNom, 62.5);
  EXPECT_EQ(q.dblQTTMuNom, 100);
  EXPECT_EQ(q.dblQTTVa1Proc, 7) << "the step's percentage is the user's";
  EXPECT_EQ(w.txtGmNom.text, "1.6");
  EXPECT_EQ(w.txtVa1Step.text, "17.5");
  EXPECT_TRUE(r.msg.shown.empty());

  ApplyPresetPentode(r.app, *FindPreset(BuiltInPresets(), "EL84"));
  EXPECT_EQ(q.dblQTPVs, 250);
  EXPECT_EQ(q.dblQTPVg, -7.3);
  EXPECT_EQ(q.dblQTPIsNom, 5.5);
  EXPECT_EQ(r.app.ui.frmQTpentode.txtRaNom.text, "38");

  // On the 50 V instrument the condition is clamped, with one warning.
  Rig small(3);
  ApplyPresetTriode(small.app, *FindPreset(BuiltInPresets(), "300B"));
  EXPECT_LE(small.app.st.qt.dblQTTVa1, 50);
  EXPECT_EQ(small.app.st.qt.dblQTTIa2Nom, 0) << "a single triode has no second section";
  ASSERT_EQ(small.msg.shown.size(), 1u);
  EXPECT_EQ(small.msg.shown[0].text, kQTAdjustedMessage);
}

using MatchingOn = backends::OnEachBackEnd;

TEST_P(MatchingOn, MatchingUsesEachTubesNewestTest) {
  Library lib(where());
  // A repeated label adds a test to the same tube, so the five calls make four tubes.
  auto save = [&](const std::string& label, double ia1, double ia2, const char* when) {
    QuickTest q;
    q.takenAt = when;
    q.figures = {{1, "Ia", "", "(mA)", "", ia1}, {2, "Ia", "", "(mA)", "", ia2}};
    lib.SaveQuickTest("12AU7", label, 2, q);
  };
  save("1", 10.0, 10.2, "2026-01-01 00:00:00");
  save("2", 10.1, 10.1, "2026-01-01 00:00:00");
  save("3", 11.0, 9.0, "2026-01-01 00:00:00");
  save("3", 10.05, 10.3, "2026-02-01 00:00:00");  // re-tested: now it matches
  save("4", 20.0, 20.0, "2026-01-01 00:00:00");
  // Tube 3 counts with its later test: 10.05 and 10.3 average 10.175, each 0.125 away, about 1.23
  // percent. The earlier 11 and 9 would give 10 percent. One pair is found among the four tubes,
  // leaving two, with the 20 mA tube last.
  auto out = MatchLibrary(lib, "12AU7", QuickKind::Triode, {"Ia"}, 2, 2);
  ASSERT_EQ(out.tubes.size(), 4u);
  EXPECT_NEAR(out.tubes[2].balance, 100.0 * 0.125 / 10.175, 1e-9);
  ASSERT_EQ(out.result.sets.size(), 1u);
  ASSERT_EQ(out.result.leftOver.size(), 2u);
  EXPECT_EQ(out.tubes[out.result.leftOver[1]].tube.label, "4");
}

// A small reader of RFC 4180 text: fields, quotes, doubled quotes, breaks.
std::vector<std::vector<std::string>> ReadCsv(const std::string& s) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quoted) {
      // A doubled quote has to be tested before a closing one, or the first of the pair would end
      // the field. The ++i moves on to the second quote and adds that, so the pair yields one
      // character.
      if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') field += s[++i];
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  // The final CRLF opened a row that nothing filled.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(LibraryApp, CsvExportReadsBackField_by_Field) {
  test::TempDir dir;
  Library lib(dir.path() / "lib.sqlite");
  Measurement m;
  m.curves = {{1, 1, 0, 6.3, -1, 0, 100}};
  m.takenAt = "2026-01-02 03:04:05";
  // The label has a quote, a comma and a line break, the three things that force quoting; the
  // reader must return it unchanged as one field.
  lib.SaveMeasurement("6SN7", "box \"A\", 2\r\nshelf", 2, m);
  QuickTest q;
  q.takenAt = "2026-01-01 00:00:00";
  q.figures = {{1, "Ia", "9.1", "(mA)", "101", 9.1}, {1, "gm", "2.6", "(mA/V)", "100", 2.6}};
  lib.SaveQuickTest("6SN7", "7", 2, q);
  auto rows = ReadCsv(EntriesCsv(lib.Entries()));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"type", "label", "sections", "date", "entry", "figures", "notes"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"6SN7", "box \"A\", 2\r\nshelf", "2", "2026-01-02 03:04:05",
                                               "sweep, type 0", "1 points", ""}));
  // Only the name, shown text and unit go into the column, not the percentages 101 and 100.
  EXPECT_EQ(rows[2][5], "Ia 9.1 (mA), gm 2.6 (mA/V)");
}

// TEST_P bodies run only for an instantiated suite, so without this line the matching test would
// not run.
KELVARO_ON_EACH_BACK_END(MatchingOn);

}  // namespace
}  // namespace kelvaro::library
