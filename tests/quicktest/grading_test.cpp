// SPDX-License-Identifier: GPL-3.0-or-later
// The quick test's verdict: the grading rule, and what the window, its
// tolerance boxes and its report make of it.
#include "quicktest/quicktest_grading.h"

#include <gtest/gtest.h>

#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_report.h"
#include "windows/quicktest_window_logic.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// One figure with its nominal and the outcome expected. An empty value stands for a figure out of
// range. The pass field counts only when graded is true, so rows that are not graded carry false
// there.
struct GradeCase {
  const char* name;
  std::optional<double> value;
  double nominal;
  bool graded, pass;
};

TEST(GradeQuickTest, EachFigureAgainstItsNominalAndTolerance) {
  // Default tolerances: Ia, gm, mu 20 %, Ra and Is 30 %.
  const GradeCase cases[] = {
      {"Ia", 12.0, 10, true, true},       // 120 %: on the edge, inside
      {"Ia", 12.01, 10, true, false},     // just beyond
      {"Ia", 8.0, 10, true, true},        // 80 %
      {"Ia", 7.99, 10, true, false},
      {"gm", 38.2, 10, true, false},      // 382 %
      {"Ra", 12.9, 10, true, true},       // 129 % within Ra's 30 %
      {"Is", 6.9, 10, true, false},       // 69 % beyond Is's 30 %
      {"mu", std::nullopt, 100, true, false},  // out of range ("N.A.") fails
      {"Ia", 5.0, 0, false, false},       // no nominal: not graded
      {"Ia", 5.0, 0.0099, false, false},  // below 0.01 counts as none
      {"Va", 250.0, 250, false, false},   // never graded
      {"Gm1", 1.0, 1, false, false},
  };
  for (const auto& c : cases) {
    // Each case is graded alone, as the only figure of section 1, so the verdict and the number of
    // reasons come from that figure and no other.
    auto v = GradeQuickTest({{1, c.name, c.value, c.nominal}}, QTTolerances{});
    EXPECT_EQ(v.graded, c.graded) << c.name << " " << c.value.value_or(-1);
    // A tube with nothing graded must not count as passed: pass stays false, the text is "- - -"
    // and no reason is given.
    EXPECT_EQ(v.pass, c.graded && c.pass) << c.name << " " << c.value.value_or(-1);
    EXPECT_EQ(VerdictText(v), c.graded ? (c.pass ? "PASS" : "FAIL") : "- - -");
    EXPECT_EQ(v.reasons.size(), c.graded && !c.pass ? 1u : 0u);
  }
}

TEST(GradeQuickTest, TubePassesOnlyWhenEveryGradedFigurePasses) {
  // Against the nominals these are 105 %, 75 % and 90 %; the last has nominal 0 and drops out.
  // Only gm leaves the 20 % band, so one reason is expected from three graded figures.
  std::vector<QTFigure> f = {{1, "Ia", 10.5, 10}, {1, "gm", 1.2, 1.6}, {2, "Ia", 9.0, 10}, {2, "Ra", 7.0, 0}};
  auto v = GradeQuickTest(f, QTTolerances{});
  EXPECT_TRUE(v.graded);
  EXPECT_FALSE(v.pass);
  ASSERT_EQ(v.reasons.size(), 1u);
  EXPECT_EQ(v.reasons[0], "gm section 1 75 % of nominal, outside +/- 20 %");
  EXPECT_EQ(v.figures.size(), 3u) << "Ra without a nominal is not graded";
  QTTolerances wide;
  // A band of 30 % reaches down to 70 %, which takes in gm's 75 %, and the tube passes.
  wide.setAll(30);
  EXPECT_TRUE(GradeQuickTest(f, wide).pass);
}

// The specimen of the triode analysis: Ra 12.5, gm 2, mu 25 against 12, 2.2
// and 27; Ia 10 against 8 (125 %).
struct TriodeWindow {
  // The references below bind to parts of t, so t has to be declared, and so built, before them.
  test::TestApp t;
  App& app = t.app;
  FrmQTtriodeControls& w = app.ui.frmQTtriode;
  explicit TriodeWindow(double ia2Nominal = 0) {
    // Rows 0 and 4 swing the anode: Ra = (275 - 225) / (12 - 8) = 12.5. Rows 1 and 3 swing the
    // grid: gm = (11 - 9) / 1 = 2, and mu = 12.5 * 2 = 25. Row 2 is the centre, with Ia and the
    // heater voltage. Column 2, the current of section 2, is not filled in.
    auto& mx = app.st.mx;
    mx(0, 6) = 225; mx(0, 1) = 8.0;
    mx(4, 6) = 275; mx(4, 1) = 12.0;
    mx(1, 4) = -5.5; mx(1, 1) = 9.0;
    mx(3, 4) = -4.5; mx(3, 1) = 11.0;
    mx(2, 6) = 250; mx(2, 1) = 10; mx(2, 3) = 6.3;
    auto& q = app.st.qt;
    q.dblQTTRaNom = 12; q.dblQTTGmNom = 2.2; q.dblQTTMuNom = 27; q.dblQTTIa1Nom = 8;
    q.dblQTTIa2Nom = ia2Nominal;
    // Comes last, because the analysis reads both the points and the nominals to fill the window's
    // verdicts.
    AnalyzeQTTMatrix(app);
  }
};

TEST(QuickTestVerdict, WindowShowsPassAndFailAsText) {
  TriodeWindow x;
  EXPECT_EQ(x.w.lblIa1Pass.caption, "FAIL");  // 125 % against +/- 20 %
  EXPECT_EQ(x.w.lblRa1Pass.caption, "PASS");
  EXPECT_EQ(x.w.lblGm1Pass.caption, "PASS");  // 91 %
  EXPECT_EQ(x.w.lblMu1Pass.caption, "PASS");  // 93 %
  EXPECT_EQ(x.w.lblVerdict.caption, "FAIL");
  // No nominal current of section 2: a single triode, nothing graded there.
  EXPECT_EQ(x.w.lblIa2Pass.caption, "");
  // The Ra nominal of 12 is set here too; without a current nominal for section 2 it does not get
  // that section graded.
  EXPECT_EQ(x.w.lblRa2Pass.caption, "");
  EXPECT_EQ(x.w.result.vf, 6.3);
  EXPECT_NEAR(*x.w.result.find(1, "Ra")->value, 12.5, 1e-12);

  // A second section with a nominal current is graded; its currents are 0
  // here, so it fails.
  TriodeWindow twin(8);
  EXPECT_EQ(twin.w.lblIa2Pass.caption, "FAIL");
  EXPECT_EQ(twin.w.lblRa2Pass.caption, "FAIL") << "Ra out of range";
}

TEST(QuickTestVerdict, ToleranceBoxesRegradeAndAreKeptInRange) {
  TriodeWindow x;
  // The check reads the box, so the text is set first. With 25 % the 125 % of Ia lies on the edge,
  // which counts as inside.
  x.w.txtIaTol.text = "25";
  CheckFieldsTriode(x.app, kQTIaTol);
  EXPECT_EQ(x.w.lblIa1Pass.caption, "PASS");
  EXPECT_EQ(x.w.lblVerdict.caption, "PASS");
  EXPECT_TRUE(x.t.msg.shown.empty());

  x.w.txtGmTol.text = "5";
  CheckFieldsTriode(x.app, kQTGmTol);
  EXPECT_EQ(x.w.lblGm1Pass.caption, "FAIL");  // 91 %
  EXPECT_EQ(x.w.lblVerdict.caption, "FAIL");

  // A number above the range is held at 100 and written back to the box, with one message.
  x.w.txtGmTol.text = "150";
  CheckFieldsTriode(x.app, kQTGmTol);
  EXPECT_EQ(x.w.tol.gm, 100);
  EXPECT_EQ(x.w.txtGmTol.text, "100");
  ASSERT_EQ(x.t.msg.shown.size(), 1u);
  EXPECT_EQ(x.t.msg.shown[0].text, kQTToleranceMessage);

  // Text that is no number brings back the default of 20. The messages are not cleared in between,
  // so the count rises to 2.
  x.w.txtMuTol.text = "lots";
  CheckFieldsTriode(x.app, kQTMuTol);
  EXPECT_EQ(x.w.tol.mu, 20);
  EXPECT_EQ(x.w.txtMuTol.text, "20");
  EXPECT_EQ(x.t.msg.shown.size(), 2u);
}

TEST(QuickTestVerdict, BarBeyondItsEndSaysHowFar) {
  struct BarCase {
    // The bar stops at 150 and the text appears from 150 % on: 14.9 of 10 gives 149 and no text.
    // 120 of 0.1 would be 120000 %, shown as ">>>".
    double ia, nominal;
    double bar;
    const char* text;
  };
  const BarCase cases[] = {
      {38.2, 10, 150, "beyond 150 %: 382 %"},
      {15, 10, 150, "beyond 150 %: 150 %"},
      {14.9, 10, 149, ""},
      {120, 0.1, 150, "beyond 150 %: >>> %"},
  };
  for (const auto& c : cases) {
    test::TestApp t;
    t.app.st.mx(2, 1) = c.ia;
    t.app.st.qt.dblQTTIa1Nom = c.nominal;
    AnalyzeQTTMatrix(t.app);
    const auto& bar = t.app.ui.frmQTtriode.ProgressBar1;
    EXPECT_NEAR(bar.value, c.bar, 1e-4) << c.ia;
    EXPECT_EQ(bar.text, c.text) << c.ia;
  }
}

TEST(QuickTestVerdict, ReportNamesTheTubeAfterItsUsualLines) {
  TriodeWindow x;
  x.w.strType = "12AU7";
  x.w.strLabel = "BOX7-3";
  std::string r = QuickTestReportText(x.app, QuickTestKind::Triode, "D");
  const std::string tail =
      "Tube type: 12AU7\r\n"
      "Label    : BOX7-3\r\n"
      "Vh       : 6.3 (V)\r\n"
      "Verdict  : FAIL\r\n"
      "  Ia  : FAIL  125 % of nominal, tolerance +/- 20 %\r\n"
      "  Ra  : PASS  104 % of nominal, tolerance +/- 30 %\r\n"
      "  gm  : PASS  91 % of nominal, tolerance +/- 20 %\r\n"
      "  mu  : PASS  93 % of nominal, tolerance +/- 20 %\r\n"
      " \r\n";
  // Sizes are unsigned: with a report shorter than the tail, the subtraction below would wrap
  // round.
  ASSERT_GT(r.size(), tail.size());
  EXPECT_EQ(r.substr(r.size() - tail.size()), tail);
  // The usual lines keep their places: line 31 is the first added one.
  int lines = 0;
  // Counts the CR LF pairs ahead of the tail; the bound i + 1 keeps both characters of a pair
  // inside that part.
  for (std::size_t i = 0; i + 1 < r.size() - tail.size(); ++i) lines += r.compare(i, 2, "\r\n") == 0;
  EXPECT_EQ(lines, 30);
}

}  // namespace
}  // namespace kelvaro
