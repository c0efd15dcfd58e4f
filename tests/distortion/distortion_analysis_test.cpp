// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/number_text.h"
#include "common/text_file.h"
#include "support/anode_family.h"
#include "support/fakes.h"
#include "windows/distortion_window_logic.h"

namespace kelvaro {
namespace {

using test::FillAnodeFamily;
using test::GridSteps;

// Ia = a + b Va + c Vg + q Vg^2 (mA). Linear in Va, so the per-curve linear
// splines are exact, and quadratic in Vg, so the load-line solution has a
// closed form: along Va = Vs - R Ia,
//   Ia(Vg) = (a + b Vs + c Vg + q Vg^2) / (1 + b R).
struct Law {
  // Voltages are in V and currents in mA, so load resistances are in kilohm throughout these
  // tests.
  double a, b, c, q;
  double operator()(double va, double vg) const { return a + b * va + c * vg + q * vg * vg; }
  // Putting Va = Vs - R Ia into the law and solving for Ia gives this. For {50, 0.1, 10, 0.5} at
  // Vg -4, Vs 300 and R 5 it is (50 + 30 - 40 + 8) / 1.5 = 32 mA.
  double onLoadLine(double vg, double vs, double r) const { return (a + b * vs + c * vg + q * vg * vg) / (1 + b * r); }
};

class Distortion : public ::testing::Test {
 protected:
  void SetUp() override {
    // Column 6 of the measurement matrix holds the anode voltage, the only x-axis the analysis
    // accepts.
    app.st.graph.intXcol = 6;
    // Drawing is replaced by a counter, so a test can tell how often the plot was asked for.
    app.drawPicture = [this](App&) { ++redraws; };
    ShowDistortionWindow(app);
    // Messages and redraws from opening the window are dropped, so the tests see only what they
    // cause themselves.
    t.msg.clear();
    redraws = 0;
  }
  // Supply voltage, load in kilohm, grid bias and signal amplitude. The amplitude is a peak value:
  // the grid swings from vb - vm to vb + vm.
  void Settings(double vs, double r, double vb, double vm) {
    app.dist.dblDistVsupply = vs;
    app.dist.dblDistRload = r;
    app.dist.dblDistVgrid = vb;
    app.dist.dblDistVsign = vm;
  }
  // The same file the Analyze button writes, so tests can check for it after a click.
  std::filesystem::path Curves() const { return app.workPath("curves.txt"); }
  static double Num(const Label& l) {
    // A caption that is no number leaves v as it is, and NAN then fails the caller's EXPECT_NEAR
    // as well.
    double v = NAN;
    EXPECT_TRUE(ParseNumber(l.caption, v)) << l.caption;
    return v;
  }
  test::TestApp t;
  // app and u refer into t, so t has to stay declared before them.
  App& app = t.app;
  FrmDistControls& u = app.ui.frmDist;
  int redraws = 0;
};

TEST_F(Distortion, QuadraticTubeMatchesTheClosedFormSolution) {
  const Law law{50, 0.1, 10, 0.5};
  // Nine curves, Vg -8 to 0 V, each with 41 points 10 V apart.
  FillAnodeFamily(app.st.mx, GridSteps(-8, 0, 1), 0, 400, 41, law);
  const double vs = 300, r = 5, vb = -4, vm = 2;
  Settings(vs, r, vb, vm);

  DistortionResults res;
  std::vector<std::string> msgs;
  ASSERT_TRUE(RunDistortionAnalysis(app.st.mx, 6, app.dist, Curves(), res, msgs));
  EXPECT_TRUE(msgs.empty());
  EXPECT_EQ(res.c, 9);
  EXPECT_EQ(res.p, 41);

  // The load-line table spans the swing evenly and holds the tube current.
  EXPECT_DOUBLE_EQ(res.loadVg.front(), vb - vm);
  EXPECT_NEAR(res.loadVg.back(), vb + vm, 1e-12);
  for (int i = 0; i < kDistLoadPoints; ++i) {
    // 50 equal steps across the swing of 4 V, so 0.08 V each, starting at -6 V.
    EXPECT_NEAR(res.loadVg[i], vb - vm + i * 2 * vm / 50, 1e-12);
    EXPECT_NEAR(res.loadIa[i], law.onLoadLine(res.loadVg[i], vs, r), 0.001) << i;
  }
  // The waveform: one period, 16 samples of the anode voltage.
  for (int j = 0; j < kDistSamples; ++j) {
    // One full sine in 16 steps: sample 0 sits at the bias of -4 V, sample 4 at the peak of -2 V
    // and sample 12 at -6 V.
    double vg = vb + vm * std::sin(2 * std::numbers::pi * j / 16);
    EXPECT_NEAR(res.wave[j], vs - r * law.onLoadLine(vg, vs, r), 0.01) << j;
  }

  // Closed form: with Vg = Vb + Vm sin t the current is a constant, a sine of
  // amplitude (c + 2 q Vb) Vm / D and a second harmonic q Vm^2 / (2 D).
  const double D = 1 + law.b * r;
  const double ia0 = law.onLoadLine(vb, vs, r);
  // In numbers, with D = 1.5: the fundamental is 5 * (10 - 4) * 2 / 1.5 = 40 V and the second
  // harmonic 5 * 0.5 * 4 / 3 = 3.33 V.
  const double a1 = r * (law.c + 2 * law.q * vb) * vm / D;
  const double a2 = r * law.q * vm * vm / (2 * D);
  // The mean of sin^2 is 1/2, so the signal adds q Vm^2 / 2 = 1 to the numerator: 49 / 1.5 = 32.67
  // mA, against 32 mA at rest.
  const double iaAv = (law.a + law.b * vs + law.c * vb + law.q * vb * vb + law.q * vm * vm / 2) / D;
  EXPECT_NEAR(res.ia0, ia0, 0.001);
  EXPECT_NEAR(res.va0, vs - r * ia0, 0.01);
  EXPECT_NEAR(res.vaAV, vs - r * iaAv, 0.01);
  EXPECT_NEAR(res.iaAV, iaAv, 0.002);
  EXPECT_NEAR(res.ampl[1], a1, 0.01);
  EXPECT_NEAR(res.ampl[2], a2, 0.01);
  // A quadratic law makes nothing above the second harmonic, so whatever appears here is error of
  // the splines or the solver.
  for (int k = 3; k <= 5; ++k) EXPECT_NEAR(res.ampl[k], 0, 0.01) << k;
  EXPECT_NEAR(res.gain, a1 / vm, 0.005);
  // The amplitude is a peak value, hence the 2: 40^2 / (2 * 5) = 160 mW.
  EXPECT_NEAR(res.pwr[1], a1 * a1 / (2 * r), 0.01);
  EXPECT_NEAR(res.ratio[2], a2 / a1, 0.0005);
  EXPECT_NEAR(res.distTotal, 100 * a2 / a1, 0.05);
  // The stage inverts: the highest grid voltage draws the most current and so gives the lowest
  // anode voltage, 300 - 5 * 41.33 = 93.33 V.
  EXPECT_NEAR(res.vaMin, vs - r * law.onLoadLine(vb + vm, vs, r), 0.01);
  EXPECT_NEAR(res.vaMax, vs - r * law.onLoadLine(vb - vm, vs, r), 0.01);

  // The same run through the button: what the window shows.
  CmdAnalyze_Click(app);
  EXPECT_TRUE(t.msg.shown.empty());
  EXPECT_FALSE(app.dist.blnError);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(u.lblIaDC.caption, "32");  // 48 / 1.5
  EXPECT_EQ(u.lblVaDC.caption, "140");
  // 140 V * 32 mA. The supply power below uses the full 300 V: 9600 mW.
  EXPECT_EQ(u.lblPtubeDC.caption, "4.48");  // 4480 mW
  EXPECT_EQ(u.lblPtubeDCUnit.caption, "W");
  EXPECT_EQ(u.lblPsupplyDC.caption, "9.6");
  EXPECT_EQ(u.lblPsupplyDCUnit.caption, "W");
  EXPECT_NEAR(Num(u.lblVaAV), 136.67, 0.011);
  EXPECT_NEAR(Num(u.lblIaAV), 32.67, 0.011);
  EXPECT_NEAR(Num(u.lblGain), 20, 0.011);
  // The labels count from 0 and the results by harmonic: lblFftAmpl[0] shows ampl[1], the
  // fundamental.
  EXPECT_NEAR(Num(u.lblFftAmpl[0]), 40, 0.011);
  EXPECT_NEAR(Num(u.lblFftAmpl[1]), 3.33, 0.011);
  EXPECT_NEAR(Num(u.lblFftPwr[0]), 160, 0.02);
  EXPECT_EQ(u.lblFftdB[1].caption, "-21.6");  // 20 log10(1/12)
  EXPECT_NEAR(Num(u.lblFftDist[1]), 8.333, 0.03);
  // 160 mW from the fundamental and 3.33^2 / 10 = 1.11 mW from the second harmonic.
  EXPECT_NEAR(Num(u.lblFftPwrTotal), 161.1, 0.11);
  EXPECT_EQ(u.lblFftPwrTotalUnit.caption, "mW");
  EXPECT_NEAR(app.dist.dblDistVaMin, 93.33, 0.01);
  EXPECT_NEAR(app.dist.dblDistVaMax, 173.33, 0.01);
}

TEST_F(Distortion, IdealLinearStageHasNoDistortion) {
  // A current that follows Vg alone: Ia is linear in Vg along any load line.
  FillAnodeFamily(app.st.mx, GridSteps(-8, 0, 1), 0, 400, 21, Law{100, 0, 10, 0});
  Settings(300, 2, -4, 2);
  CmdAnalyze_Click(app);
  ASSERT_TRUE(t.msg.shown.empty()) << t.msg.texts()[0];
  // 100 - 10 * 4 = 60 mA, which drops 120 V across 2 kilohm and leaves 180 V. The gain is 10 mA/V
  // * 2 kilohm = 20.
  EXPECT_EQ(u.lblIaDC.caption, "60");
  EXPECT_EQ(u.lblVaDC.caption, "180");
  EXPECT_EQ(u.lblGain.caption, "20");
  for (int k = 1; k <= 4; ++k) {
    // There is a fundamental to compare with but no harmonic, so the level shows a bound. The word
    // "undefined" is kept for a missing fundamental.
    EXPECT_EQ(u.lblFftdB[k].caption, "< 100") << k;
    EXPECT_EQ(u.lblFftDist[k].caption, "0") << k;
    EXPECT_EQ(u.lblFftAmpl[k].caption, "0") << k;
  }
  EXPECT_EQ(u.lblFftDistTotal.caption, "0");
}

TEST_F(Distortion, SteepLoadLineConvergesWithinTheProbeLimit) {
  // 1 ohm across 300 V: the tolerance needs Va to about 1e-6 V, some thirty
  // halvings of the bracket.
  FillAnodeFamily(app.st.mx, GridSteps(-8, 0, 1), 0, 400, 21, Law{100, 0, 10, 0});
  // 0.001 kilohm: an error of 1 mV in Va already moves the load-line current by 1 mA. Thirty
  // halvings take a span of 400 V to under 1e-6 V.
  Settings(300, 0.001, -4, 2);
  CmdAnalyze_Click(app);
  EXPECT_TRUE(t.msg.shown.empty());
  EXPECT_EQ(u.lblIaDC.caption, "60");
  // 300 V less 60 mA through 1 ohm.
  EXPECT_EQ(u.lblVaDC.caption, "299.94");
}

TEST_F(Distortion, NoGainLeavesTheLevelsUndefined) {
  // The current does not depend on Vg: the fundamental is 0.
  FillAnodeFamily(app.st.mx, GridSteps(-8, 0, 1), 0, 400, 21, Law{20, 0.1, 0, 0});
  Settings(300, 5, -4, 2);
  CmdAnalyze_Click(app);
  ASSERT_TRUE(t.msg.shown.empty()) << t.msg.texts()[0];
  EXPECT_EQ(u.lblGain.caption, "0");
  EXPECT_EQ(u.lblFftAmpl[0].caption, "0");
  // Level and distortion are ratios to the fundamental, which is 0 here. The window says so in
  // words, and the run still counts as successful.
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(u.lblFftdB[k].caption, "undefined") << k;
    EXPECT_EQ(u.lblFftDist[k].caption, "undefined") << k;
  }
  EXPECT_EQ(u.lblFftDistTotal.caption, "undefined");
  EXPECT_FALSE(app.dist.blnError);
}

TEST_F(Distortion, CurvesFileLayout) {
  std::filesystem::path f = Curves();
  std::string err;
  // If the new text were only laid over the old, x's would remain behind it and break the line
  // split below.
  ASSERT_TRUE(WriteFileAtomically(f, std::string(50000, 'x'), err));  // an older, longer file
  const Law law{50, 0.1, 10, 0};  // linear: the plane extrapolates it exactly
  FillAnodeFamily(app.st.mx, GridSteps(-8, 0, 1), 0, 400, 41, law);
  Settings(300, 5, -4, 2);
  CmdAnalyze_Click(app);
  ASSERT_TRUE(t.msg.shown.empty());

  std::string text = test::ReadFile(f);
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    auto e = text.find("\r\n", pos);
    ASSERT_NE(e, std::string::npos) << "every line ends with CR LF";
    lines.push_back(text.substr(pos, e - pos));
    pos = e + 2;
  }
  // 17 blocks, each with a heading and 41 points: 714 lines.
  ASSERT_EQ(lines.size(), 17u * 42u);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  for (int b = 0; b < 17; ++b) {
    // The blocks run from Vg -16 to 0 V in steps of 1 V. Only -8 to 0 was measured, so the first
    // eight blocks are extrapolated.
    int vg = -16 + b;
    const std::string& head = lines[b * 42];
    // "Vg = " and nine blanks fill 14 columns, so the value starts in column 15, like the currents
    // in the lines below it.
    EXPECT_EQ(head, "Vg = " + std::string(9, ' ') + PrintText(vg)) << b;
    for (int k = 0; k <= 40; ++k) {
      const std::string& l = lines[b * 42 + 1 + k];
      std::string va = PrintText(10 * k);
      ASSERT_GE(l.size(), 15u);
      EXPECT_EQ(l.substr(0, 14), va + std::string(14 - va.size(), ' '));
      // Column 15 is the sign position: a blank for a positive current, a minus for a negative
      // one.
      EXPECT_TRUE(l[14] == ' ' || l[14] == '-') << l;
      EXPECT_EQ(l.back(), ' ');
      double ia = 0;
      ASSERT_TRUE(ParseNumber(l.substr(14), ia)) << l;
      EXPECT_NEAR(ia, law(10 * k, vg), 1e-6) << l;
    }
  }
}

TEST_F(Distortion, SignalSwingMustStayInsideTheMeasuredGrid) {
  const Law law{50, 0.1, 10, 0.5};
  struct Case {
    double vb, vm;
    const char* message;  // nullptr: the analysis runs
  } cases[] = {
      {-4, 1, nullptr},
      {-4, 2, nullptr},  // -6 .. -2: both ends on a curve
      {-2, 2, "Signal amplitude above maximum measured Vg"},
      {-4, 3, "Signal amplitude below minimum measured Vg"},  // -7 .. -1: below is checked first
      {-5.5, 1, "Signal amplitude below minimum measured Vg"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vb << " / " << c.vm);
    t.msg.clear();
    // Measured from -6 to -1 V. Bias -2 with amplitude 2 reaches 0 V and is too high; -5.5 with 1
    // reaches -6.5 V and is too low.
    FillAnodeFamily(app.st.mx, GridSteps(-6, -1, 1), 0, 400, 41, law);
    Settings(300, 5, c.vb, c.vm);
    CmdAnalyze_Click(app);
    if (c.message) {
      EXPECT_EQ(t.msg.texts(), std::vector<std::string>{c.message});
      EXPECT_TRUE(app.dist.blnError);
      // A refused run clears the results, so the figures of the successful cases before it cannot
      // stay on show.
      EXPECT_EQ(u.lblVaDC.caption, kDistCleared);
      EXPECT_EQ(u.lblFftDist[4].caption, kDistCleared);
    } else {
      EXPECT_TRUE(t.msg.shown.empty());
      EXPECT_FALSE(app.dist.blnError);
    }
  }
}

TEST_F(Distortion, LoadLineBeyondThePlaneIsReportedPerSide) {
  const char* right = "Vgrid outside measurement plane, right-side. Decrease Vsupl or Vsign; or increase Rload";
  const char* left = "Vgrid outside measurement plane, left-side. Increase Vsupl; or decrease Vsig or Rload";
  const Law law{50, 0.1, 10, 0.5};
  struct Case {
    double vaFrom, vaTo, vs, r, vb, vm;
    std::vector<std::string> messages;
  } cases[] = {
      {0, 400, 1000, 1, -4, 2, {right}},
      {0, 400, 100, 10, -4, 2, {left}},
      {150, 160, 200, 1, -4, 4, {right, left}},  // a narrow family: both sides at once
  };
  // By the closed form, the first case puts Va at 880 V for Vg -2, right of the 400 V measured.
  // The second would need -110 V, left of 0. In the third the load line runs from about 136 V at
  // Vg 0 to 180 V at Vg -8, past both ends of 150 to 160 V.
  for (auto& c : cases) {
    SCOPED_TRACE(c.messages.size());
    t.msg.clear();
    // Removed first, so that its absence after the click is the work of this case alone.
    std::filesystem::remove(Curves());
    FillAnodeFamily(app.st.mx, GridSteps(-8, 0, 1), c.vaFrom, c.vaTo, 11, law);
    Settings(c.vs, c.r, c.vb, c.vm);
    // A marker no analysis here would give.
    app.dist.dblDistVaMin = 111;
    CmdAnalyze_Click(app);
    EXPECT_EQ(t.msg.texts(), c.messages);
    EXPECT_TRUE(app.dist.blnError);
    EXPECT_FALSE(std::filesystem::exists(Curves()));
    EXPECT_EQ(app.dist.dblDistVaMin, 111) << "a failed analysis keeps the last swing";
    EXPECT_EQ(u.lblGain.caption, kDistCleared);
    EXPECT_EQ(redraws, 1) << "the plot shows the failed load line";
    redraws = 0;
  }
}

TEST_F(Distortion, CutOffCurveStopsTheSearchAtProbe100) {
  // Below Vg -5 the tube draws a small negative current everywhere, so the
  // load line never meets that curve inside the bracket.
  auto law = [](double va, double vg) { return vg <= -5 ? -1.0 : 0.1 * va + 10 * (vg + 5); };
  FillAnodeFamily(app.st.mx, GridSteps(-6, 0, 1), 0, 400, 41, law);
  // The swing reaches down to -5 V, onto the curve with -1 mA everywhere. The load line has that
  // current at 200 + 1 * 1 = 201 V, above the supply.
  Settings(200, 1, -3, 2);
  CmdAnalyze_Click(app);
  EXPECT_EQ(t.msg.texts(),
            std::vector<std::string>{"Maximum number of itterations exceeded, please save problem and report."});
  EXPECT_TRUE(app.dist.blnError);
  EXPECT_TRUE(std::filesystem::exists(Curves())) << "written before the load line is solved";
  EXPECT_EQ(u.lblIaDC.caption, kDistCleared);
  EXPECT_EQ(redraws, 1);
}

// What "Analyze" chooses, on the records alone: the measured family, or the
// model only when one is fitted; without one nothing is analysed or written.
TEST_F(Distortion, TheModelIsAnalysedOnlyWhenOneIsFitted) {
  FillAnodeFamily(app.st.mx, GridSteps(-8, 0, 1), 0, 400, 41, Law{50, 0.1, 10, 0.5});
  Settings(300, 5, -4, 2);
  // A session as constructed, with no fitted model in it.
  const ModelSession none;
  std::vector<std::string> msgs;
  DistortionResults r;
  ASSERT_TRUE(AnalyzeDistortionOf(app.st.mx, 6, none, false, app.dist, Curves(), r, msgs)) << msgs[0];
  EXPECT_TRUE(msgs.empty());
  EXPECT_GT(r.gain, 0);
  // The successful run wrote the file. It has to go, or its presence would hide whether the
  // refused run writes one.
  std::filesystem::remove(Curves());

  EXPECT_FALSE(AnalyzeDistortionOf(app.st.mx, 6, none, true, app.dist, Curves(), r, msgs));
  EXPECT_EQ(msgs, std::vector<std::string>{kDistNoModelMessage});
  EXPECT_TRUE(app.dist.blnError);
  EXPECT_FALSE(std::filesystem::exists(Curves()));
  EXPECT_EQ(redraws, 0) << "the engine draws nothing";
}

TEST_F(Distortion, FamiliesTheAnalysisCannotUseAreRefusedOnce) {
  const Law law{50, 0.1, 10, 0.5};
  struct Case {
    const char* what;
    // Builds the family in the app's matrix; the test has emptied that matrix and put the x-axis
    // back to Va beforehand.
    std::function<void(App&)> make;
    const char* message;
  } cases[] = {
      {"2 curves", [&](App& a) { FillAnodeFamily(a.st.mx, {-2, -1}, 0, 400, 41, law); },
       "At least 3 curves with each 5 points required"},
      {"4 points", [&](App& a) { FillAnodeFamily(a.st.mx, {-3, -2, -1}, 0, 400, 4, law); },
       "At least 3 curves with each 5 points required"},
      {"empty block", [](App& a) { a.st.mx(0, 0) = -1; }, "At least 3 curves with each 5 points required"},
      {"x is Vs",
       [&](App& a) {
         FillAnodeFamily(a.st.mx, GridSteps(-8, 0, 1), 0, 400, 41, law);
         a.st.graph.intXcol = 5;
       },
       "Distortion analysis needs anode curves swept in Va: set the x-axis variable to Va"},
      {"last curve shorter",
       [&](App& a) {
         int end = FillAnodeFamily(a.st.mx, GridSteps(-8, 0, 1), 0, 400, 41, law);
         // The fill returns the row after the last point. A 0 in column 0 ends the block, so the
         // last curve is left with 40 points.
         a.st.mx(end - 1, 0) = 0;  // the sweep stopped one point early
       },
       "All curves must have the same number of points: curve 1 has 41, the last curve has 40"},
      {"repeated Va",
       [&](App& a) {
         FillAnodeFamily(a.st.mx, GridSteps(-8, 0, 1), 0, 400, 41, law);
         // Curve 2 starts at row 41. Its sixth point takes the Va of the fifth, and at 10 V a step
         // that is 40 V.
         a.st.mx(41 + 5, 6) = a.st.mx(41 + 4, 6);
       },
       "Curve 2 has the anode voltage 40 V more than once; every point of a curve needs its own Va"},
      {"stepped in Vs", [&](App& a) { FillAnodeFamily(a.st.mx, {-2, -2, -2, -2}, 0, 400, 41, law); },
       "The curves must be stepped in Vg: all curves have the same grid voltage"},
      {"repeated Vg", [&](App& a) { FillAnodeFamily(a.st.mx, {-4, -3, -3, -1}, 0, 400, 41, law); },
       "Two curves have the same grid voltage (-3 V); every curve needs its own Vg"},
      {"no common Va",
       [&](App& a) {
         FillAnodeFamily(a.st.mx, GridSteps(-8, 0, 1), 0, 400, 41, law);
         // Curve 1 now covers 500 to 540 V while the others end at 400 V.
         for (int r = 0; r < 41; ++r) a.st.mx(r, 6) = 500 + r;  // curve 1 lies beyond all others
       },
       "The curves have no anode-voltage range in common"},
      {"not a number in the block",
       [&](App& a) {
         FillAnodeFamily(a.st.mx, GridSteps(-8, 0, 1), 0, 400, 41, law);
         // The shape of the block is still right, so the run gets as far as the interpolation
         // library, whose own words are not fixed here: only the start of the message is compared.
         a.st.mx(7, 1) = NAN;
       },
       nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.msg.clear();
    // Cases alter the matrix and one of them the x-axis, so both are put back before each.
    app.st.mx = MeasurementMatrix{};
    app.st.graph.intXcol = 6;
    std::filesystem::remove(Curves());
    c.make(app);
    // A swing of -3 to -2 V lies inside the -8 to 0 V families, so it is not the amplitude check
    // that refuses them.
    Settings(300, 5, -2.5, 0.5);
    ShowDistResults(app, DistortionResults{});  // something to clear
    CmdAnalyze_Click(app);
    // Exactly one message, and ASSERT because the next lines read its first element.
    ASSERT_EQ(t.msg.shown.size(), 1u);
    EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
    if (c.message)
      EXPECT_EQ(t.msg.shown[0].text, c.message);
    else  // the library's own complaint, caught and reported
      EXPECT_EQ(t.msg.shown[0].text.rfind("The distortion analysis failed in the interpolation library: ", 0), 0u)
          << t.msg.shown[0].text;
    EXPECT_TRUE(app.dist.blnError);
    EXPECT_FALSE(std::filesystem::exists(Curves()));
    EXPECT_EQ(u.lblIaDC.caption, kDistCleared);
    EXPECT_EQ(u.lblFftAmpl[0].caption, kDistCleared);
    EXPECT_EQ(u.lblPtubeDCUnit.caption, "mW") << "units keep their text";
  }
}

TEST_F(Distortion, PowersSwitchToWattsFrom1000mW) {
  struct Case {
    double mW;
    // The text for both tube and supply power. In mW these have no decimals while the harmonic
    // total has one, so -3.25 shows as -3 and -3.2. In W both forms have up to two: 2345.678 mW
    // shows as 2.35.
    const char* dc;
    const char* dcUnit;
    const char* total;
    const char* totalUnit;
  } cases[] = {
      {999.4, "999", "mW", "999.4", "mW"},
      {999.96, "1000", "mW", "1000", "mW"},  // below 1000 before rounding: stays in mW
      {1000, "1", "W", "1", "W"},
      {2345.678, "2.35", "W", "2.35", "W"},
      {-3.25, "-3", "mW", "-3.2", "mW"},  // halves to even
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.mW);
    DistortionResults r;
    // One value for all three powers, so each row checks the direct-current form and the total
    // form at once.
    r.ptube = r.psupply = r.pwrTotal = c.mW;
    ShowDistResults(app, r);
    EXPECT_EQ(u.lblPtubeDC.caption, c.dc);
    EXPECT_EQ(u.lblPtubeDCUnit.caption, c.dcUnit);
    EXPECT_EQ(u.lblPsupplyDC.caption, c.dc);
    EXPECT_EQ(u.lblFftPwrTotal.caption, c.total);
    EXPECT_EQ(u.lblFftPwrTotalUnit.caption, c.totalUnit);
  }
}

}  // namespace
}  // namespace kelvaro
