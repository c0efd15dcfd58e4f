// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/quicktest_window_logic.h"

#include <gtest/gtest.h>

#include "quicktest/quicktest_analysis.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

struct NomCase {
  double meas, nom;
  const char* text;
  double bar;
};

TEST(CalNom, TextAndBarValue) {
  const NomCase cases[] = {
      {5, 8, "62", 62.5},  // 62.5 rounds to even
      {7, 8, "88", 87.5},
      {30, 10, "300", 150},
      {120, 0.1, ">>>", 150},
      {9.99, 1, "999", 150},
      {10, 0, "- - -", 0},
      {10, 0.0099, "- - -", 0},
      {1, 0.01, ">>>", 150},
      {-2, 10, "-20", -20},
  };
  for (const auto& c : cases) {
    double bar = 12345;
    EXPECT_EQ(CalNom(c.meas, c.nom, bar), c.text) << c.meas << " / " << c.nom;
    EXPECT_NEAR(bar, c.bar, 1e-9) << c.meas << " / " << c.nom;
  }
}

// Section 1 in columns 1 (Ia) and 6 (Va), section 2 in columns 2 and 5; the
// grid in column 4. Rows as the triode plan lays them out.
void SetTriode(MeasurementMatrix& mx, int iCol, int vCol, double dVa, double dIa, double dVg, double dIg) {
  mx(0, vCol) = 250 - dVa / 2;
  mx(4, vCol) = 250 + dVa / 2;
  mx(0, iCol) = 10 - dIa / 2;
  mx(4, iCol) = 10 + dIa / 2;
  mx(1, 4) = -5 - dVg / 2;
  mx(3, 4) = -5 + dVg / 2;
  mx(1, iCol) = 10 - dIg / 2;
  mx(3, iCol) = 10 + dIg / 2;
  mx(2, iCol) = 10;
  mx(2, vCol) = 250;
}

TEST(AnalyzeQTTMatrix, SpecimenWithNominals) {
  test::TestApp t;
  auto& mx = t.app.st.mx;
  mx(0, 6) = 225; mx(0, 1) = 8.0;
  mx(4, 6) = 275; mx(4, 1) = 12.0;
  mx(1, 4) = -5.5; mx(1, 1) = 9.0;
  mx(3, 4) = -4.5; mx(3, 1) = 11.0;
  mx(2, 6) = 250; mx(2, 1) = 10.004; mx(2, 5) = 199.96; mx(2, 2) = 5;
  auto& q = t.app.st.qt;
  q.dblQTTRaNom = 12; q.dblQTTGmNom = 2.2; q.dblQTTMuNom = 27; q.dblQTTIa1Nom = 8;
  AnalyzeQTTMatrix(t.app);
  auto& w = t.app.ui.frmQTtriode;
  EXPECT_TRUE(w.window.loaded);
  EXPECT_FALSE(w.window.visible);
  EXPECT_EQ(w.lblIa1.caption, "10");
  EXPECT_EQ(w.lblVa1.caption, "250");
  EXPECT_EQ(w.lblVa2.caption, "200");
  EXPECT_EQ(w.lblIa2.caption, "5");
  EXPECT_EQ(w.lblVa1Ia1.caption, "12.5");
  EXPECT_EQ(w.lblVa1Ia1ohm.caption, "(kohm)");
  EXPECT_EQ(w.lblRa1Proc.caption, "104");
  EXPECT_EQ(w.lblIa1Vg.caption, "2");
  EXPECT_EQ(w.lblIa1VgmA.caption, "(mA/V)");
  EXPECT_EQ(w.lblGm1Proc.caption, "91");
  EXPECT_EQ(w.lblMu1.caption, "25");
  EXPECT_EQ(w.lblMu1Proc.caption, "93");
  EXPECT_EQ(w.lblIa1Proc.caption, "125");
  EXPECT_NEAR(w.ProgressBar1.value, 125.05, 1e-4);
  // Section 2's current does not move: Ra out of range, gm 0 over the
  // shared grid step; no nominal.
  EXPECT_EQ(w.lblVa2Ia2.caption, "> 1M");
  EXPECT_EQ(w.lblIa2Vg.caption, "0");
  EXPECT_EQ(w.lblIa2VgmA.caption, "(uA/V)");
  EXPECT_EQ(w.lblMu2.caption, "N.A.");
  EXPECT_EQ(w.lblIa2Proc.caption, "- - -");
  EXPECT_EQ(w.ProgressBar2.value, 0);
}

struct SectionCase {
  double dVa, dIa, dVg, dIg;
  const char *ra, *raUnit, *raProc, *gm, *gmUnit, *gmProc, *mu, *muProc;
};

TEST(AnalyzeQTTMatrix, RangesAndUnitsOfBothSections) {
  const SectionCase cases[] = {
      {50, 4, 1, 2, "12.5", "(kohm)", "100", "2", "(mA/V)", "100", "25", "100"},
      // 1.25 Mohm is beyond the range; the unit label keeps its caption.
      {50, 0.04, 1, 2, "> 1M", "(kohm)", "---", "2", "(mA/V)", "100", "N.A.", "---"},
      {50, 0.1, 1, 2, "500", "(kohm)", ">>>", "2", "(mA/V)", "100", "1000", ">>>"},
      {50, 60, 1, 2, "833", "(ohm)", "7", "2", "(mA/V)", "100", "2", "7"},
      // The percentage compares mA/V whatever the label shows.
      {50, 4, 1, 0.375, "12.5", "(kohm)", "100", "375", "(uA/V)", "19", "5", "19"},
      {50, 4, 1, 250, "12.5", "(kohm)", "100", "> 200", "(mA/V)", "---", "N.A.", "---"},
      {50, 4, 0, 2, "12.5", "(kohm)", "100", "> 200", "(mA/V)", "---", "N.A.", "---"},
      // A 0 % anode step: Ra 0 with a current change, out of range without.
      {0, 4, 1, 2, "0", "(ohm)", "0", "2", "(mA/V)", "100", "0", "0"},
      {0, 0, 1, 2, "> 1M", "(kohm)", "---", "2", "(mA/V)", "100", "N.A.", "---"},
  };
  for (const auto& c : cases) {
    test::TestApp t;
    auto& q = t.app.st.qt;
    q.dblQTTRaNom = 12.5; q.dblQTTGmNom = 2; q.dblQTTMuNom = 25;
    SetTriode(t.app.st.mx, 1, 6, c.dVa, c.dIa, c.dVg, c.dIg);
    SetTriode(t.app.st.mx, 2, 5, c.dVa, c.dIa, c.dVg, c.dIg);
    AnalyzeQTTMatrix(t.app);
    auto& w = t.app.ui.frmQTtriode;
    SCOPED_TRACE(testing::Message() << c.dVa << " " << c.dIa << " " << c.dVg << " " << c.dIg);
    EXPECT_EQ(w.lblVa1Ia1.caption, c.ra);
    EXPECT_EQ(w.lblVa1Ia1ohm.caption, c.raUnit);
    EXPECT_EQ(w.lblRa1Proc.caption, c.raProc);
    EXPECT_EQ(w.lblIa1Vg.caption, c.gm);
    EXPECT_EQ(w.lblIa1VgmA.caption, c.gmUnit);
    EXPECT_EQ(w.lblGm1Proc.caption, c.gmProc);
    EXPECT_EQ(w.lblMu1.caption, c.mu);
    EXPECT_EQ(w.lblMu1Proc.caption, c.muProc);
    EXPECT_EQ(w.lblVa2Ia2.caption, c.ra);
    EXPECT_EQ(w.lblVa2Ia2ohm.caption, c.raUnit);
    EXPECT_EQ(w.lblRa2Proc.caption, c.raProc);
    EXPECT_EQ(w.lblIa2Vg.caption, c.gm);
    EXPECT_EQ(w.lblIa2VgmA.caption, c.gmUnit);
    EXPECT_EQ(w.lblGm2Proc.caption, c.gmProc);
    EXPECT_EQ(w.lblMu2.caption, c.mu);
    EXPECT_EQ(w.lblMu2Proc.caption, c.muProc);
  }
}

TEST(AnalyzeQTTMatrix, BarsOfCurrents) {
  struct {
    double ia, nom, bar;
    const char* text;
  } cases[] = {{5, 8, 62.5, "62"}, {30, 10, 150, "300"}, {120, 0.1, 150, ">>>"}, {-2, 10, 0, "-20"}, {5, 0, 0, "- - -"}};
  for (const auto& c : cases) {
    test::TestApp t;
    t.app.st.mx(2, 1) = c.ia;
    t.app.st.qt.dblQTTIa1Nom = c.nom;
    AnalyzeQTTMatrix(t.app);
    EXPECT_EQ(t.app.ui.frmQTtriode.lblIa1Proc.caption, c.text) << c.ia;
    EXPECT_DOUBLE_EQ(t.app.ui.frmQTtriode.ProgressBar1.value, c.bar) << c.ia;
  }
}

// The pentode plan: grid pair rows 0/2, centre row 1, anode pair rows 3/4,
// screen pair rows 5/6.
void SetPentode(MeasurementMatrix& mx) {
  auto row = [&](int r, double vg, double vs, double va, double ia, double is) {
    mx(r, 4) = vg; mx(r, 5) = vs; mx(r, 6) = va; mx(r, 1) = ia; mx(r, 2) = is;
  };
  row(0, -2.2, 150, 250, 9.0, 2.1);
  row(1, -2.0, 150, 250, 10.0, 2.4);
  row(2, -1.8, 150, 250, 11.4, 2.7);
  row(3, -2.0, 150, 225, 9.8, 2.5);
  row(4, -2.0, 150, 275, 10.3, 2.4);
  row(5, -2.0, 135, 250, 9.9, 2.2);
  row(6, -2.0, 165, 250, 10.2, 2.9);
}

TEST(AnalyzeQTPMatrix, SpecimenFigures) {
  test::TestApp t;
  SetPentode(t.app.st.mx);
  AnalyzeQTPMatrix(t.app);
  auto& w = t.app.ui.frmQTpentode;
  EXPECT_EQ(w.lblIa.caption, "10");
  EXPECT_EQ(w.lblIs.caption, "2.4");
  EXPECT_EQ(w.lblVa.caption, "250");
  EXPECT_EQ(w.lblVs.caption, "150");
  EXPECT_EQ(w.lblIaVg.caption, "6");
  EXPECT_EQ(w.lblIaVgmA.caption, "(mA/V)");
  EXPECT_EQ(w.lblIsVg.caption, "1.5");
  EXPECT_EQ(w.lblIsVgmA.caption, "(mA/V)");
  EXPECT_EQ(w.lblVaIa.caption, "100");
  EXPECT_EQ(w.lblVaIaohm.caption, "(kohm)");
  EXPECT_EQ(w.lblIsVa.caption, "-2");
  EXPECT_EQ(w.lblIsVamA.caption, "(uA/V)");
  EXPECT_EQ(w.lblMu1.caption, "600");
  EXPECT_EQ(w.lblIaVs.caption, "10");
  EXPECT_EQ(w.lblIaVsmA.caption, "(uA/V)");
  EXPECT_EQ(w.lblVsIs.caption, "42.86");
  EXPECT_EQ(w.lblVsIsohm.caption, "(kohm)");
  EXPECT_EQ(w.lblMu2.caption, "64");
  // Nominal values at their start value 0.
  for (auto* l : {&w.lblIaProc, &w.lblIsProc, &w.lblRaProc, &w.lblGmProc, &w.lblMuProc})
    EXPECT_EQ(l->caption, "- - -");
  EXPECT_EQ(w.ProgressBar1.value, 0);
  EXPECT_EQ(w.ProgressBar2.value, 0);
}

TEST(AnalyzeQTPMatrix, PercentagesUseTheirOwnNominals) {
  test::TestApp t;
  SetPentode(t.app.st.mx);
  auto& q = t.app.st.qt;
  q.dblQTPIaNom = 8; q.dblQTPIsNom = 2; q.dblQTPRaNom = 80; q.dblQTPGmNom = 5; q.dblQTPMuNom = 500;
  q.dblQTTRaNom = 1; q.dblQTTGmNom = 1; q.dblQTTMuNom = 1;  // the triode's, not used here
  AnalyzeQTPMatrix(t.app);
  auto& w = t.app.ui.frmQTpentode;
  EXPECT_EQ(w.lblIaProc.caption, "125");
  EXPECT_EQ(w.lblIsProc.caption, "120");
  EXPECT_EQ(w.lblRaProc.caption, "125");
  EXPECT_EQ(w.lblGmProc.caption, "120");
  EXPECT_EQ(w.lblMuProc.caption, "120");
  EXPECT_NEAR(w.ProgressBar1.value, 125, 1e-4);
  EXPECT_NEAR(w.ProgressBar2.value, 120, 1e-4);
}

TEST(AnalyzeQTPMatrix, ScreenOutOfRangeAndZeroScreenSlope) {
  test::TestApp t;
  auto& mx = t.app.st.mx;
  SetPentode(mx);
  mx(6, 2) = mx(5, 2) + 0.02;  // 30 V over 0.02 mA = 1.5 Mohm
  AnalyzeQTPMatrix(t.app);
  auto& w = t.app.ui.frmQTpentode;
  EXPECT_EQ(w.lblVsIs.caption, "> 1M");
  EXPECT_EQ(w.lblVsIsohm.caption, "(ohm)");  // design caption kept
  EXPECT_EQ(w.lblMu2.caption, "N.A.");
  EXPECT_EQ(w.lblMu1.caption, "600");

  SetPentode(mx);
  mx(2, 2) = mx(0, 2);  // no change of screen current over the grid pair
  AnalyzeQTPMatrix(t.app);
  EXPECT_EQ(w.lblIsVg.caption, "0");
  EXPECT_EQ(w.lblIsVgmA.caption, "(uA/V)");
  EXPECT_EQ(w.lblMu2.caption, "0");
  EXPECT_EQ(w.lblVsIs.caption, "42.86");

  mx(4, 6) = mx(3, 6);  // no anode step: Ra and Gm2 out of range, mu1 too
  mx(4, 1) = mx(3, 1);
  AnalyzeQTPMatrix(t.app);
  EXPECT_EQ(w.lblVaIa.caption, "> 1M");
  EXPECT_EQ(w.lblRaProc.caption, "---");
  EXPECT_EQ(w.lblIsVa.caption, "> 200");
  EXPECT_EQ(w.lblMu1.caption, "N.A.");
  EXPECT_EQ(w.lblMuProc.caption, "---");
}

// Figures the guard left unmeasured still show what the analysis made of the
// points; the verdict fails them. A figure out of range keeps the unit the
// label had.
TEST(ShowResultPentode, GuardedFiguresShowTheAnalysisAndOutOfRangeKeepsTheUnit) {
  test::TestApp t;
  EnsurePentodeLoaded(t.app);
  t.app.st.qt.dblQTPIaNom = 8;
  auto& w = t.app.ui.frmQTpentode;
  w.lblVaIaohm.caption = "(kohm)";  // left by an earlier test
  QTFigure ia{1, "Ia", std::nullopt, 8};
  ia.guarded = true;
  ia.analysed = 0.5;
  w.result.valid = true;
  w.result.figures = {ia, {1, "Ra", std::nullopt, 0}, {1, "Gm1", 0.25, 0}};
  ShowResultPentode(t.app);
  ShowVerdictPentode(t.app);
  EXPECT_EQ(w.lblIa.caption, "0.5");
  EXPECT_EQ(w.lblIaProc.caption, "6");
  EXPECT_EQ(w.lblVaIa.caption, "> 1M");
  EXPECT_EQ(w.lblVaIaohm.caption, "(kohm)");
  EXPECT_EQ(w.lblRaProc.caption, "---");
  EXPECT_EQ(w.lblIaVs.caption, "250");
  EXPECT_EQ(w.lblIaVsmA.caption, "(uA/V)");
  EXPECT_EQ(w.lblIaPass.caption, "FAIL");
  EXPECT_EQ(w.lblVerdict.caption, "FAIL");
}

}  // namespace
}  // namespace kelvaro
