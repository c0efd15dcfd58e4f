// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/number_text.h"
#include "model/sim_family.h"
#include "support/fakes.h"
#include "windows/distortion_window_logic.h"
#include "windows/model_window_logic.h"

namespace kelvaro {
namespace {

// Checks the distortion window from opening to results on an application with a faked message box.
// Typed text passes through ProcessDistFields, which takes the boxes into app.dist, corrects one
// value at a time and redraws; the analysis tests write app.dist directly instead and call
// AnalyzeDistortion. SetUp puts a permitted variable on the x-axis, without which the window
// refuses to open, and replaces drawing by a counter. Settings have to be written after
// ShowDistortionWindow, because a fresh opening resets them.
class DistWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app.st.graph.intXcol = 6;
    app.drawPicture = [this](App&) { ++redraws; };
  }
  test::TestApp t;
  App& app = t.app;
  FrmDistControls& u = app.ui.frmDist;
  int redraws = 0;
};

TEST_F(DistWindow, OpensOnlyForVaOrVsOnTheXAxis) {
  for (int x : {0, 1, 2, 3, 4, 7}) {
    t.msg.clear();
    app.st.graph.intXcol = x;
    ShowDistortionWindow(app);
    EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"The x-axis variable must be Va or Vs"}) << x;
    EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(u.window.loaded) << x;
  }
  for (int x : {5, 6}) {
    t.msg.clear();
    app.st.graph.intXcol = x;
    ShowDistortionWindow(app);
    EXPECT_TRUE(t.msg.shown.empty());
    EXPECT_TRUE(u.window.loaded && u.window.visible) << x;
    EXPECT_TRUE(DistortionWindowOpen(app));
    UnloadDistortionWindow(app);
    EXPECT_FALSE(DistortionWindowOpen(app));
  }
}

TEST_F(DistWindow, SettingsStartAnewOnEachOpeningAndKeepResultsFlag) {
  // Values unlike the defaults, to tell what opening resets from what it leaves: the supply goes
  // back to 300, while the error flag and the 120 to 180 range stay.
  app.dist.dblDistVsupply = 450;
  app.dist.blnError = true;
  app.dist.dblDistVaMin = 120;
  app.dist.dblDistVaMax = 180;
  ShowDistortionWindow(app);
  EXPECT_EQ(u.window.caption, "Distortion Analysis");
  EXPECT_EQ(u.txtVsupply.text, "300");
  EXPECT_EQ(u.txtRload.text, "1.5");
  EXPECT_EQ(u.txtVgrid.text, "-4");
  EXPECT_EQ(u.txtVsign.text, "1");
  EXPECT_EQ(app.dist.dblDistVsupply, 300);
  EXPECT_TRUE(app.dist.blnError);
  EXPECT_EQ(app.dist.dblDistVaMin, 120);
  EXPECT_EQ(app.dist.dblDistVaMax, 180);
  EXPECT_EQ(redraws, 1) << "the load line appears at once";

  // While open, the settings stay; opening again only brings it up.
  u.txtRload.text = "3.3";
  ProcessDistFields(app);
  EXPECT_EQ(redraws, 2) << "the load line follows the new load";
  // A marker text: it survives only if the second ShowDistortionWindow does not set the controls
  // up anew.
  u.lblGain.caption = "12.5";
  ShowDistortionWindow(app);
  EXPECT_EQ(app.dist.dblDistRload, 3.3);
  EXPECT_EQ(u.txtRload.text, "3.3");
  EXPECT_EQ(u.lblGain.caption, "12.5");

  // Closing returns the controls to their design state and drops the load line.
  int before = redraws;
  UnloadDistortionWindow(app);
  EXPECT_EQ(redraws, before + 1) << "the load line goes with the window";
  EXPECT_FALSE(u.window.loaded || u.window.visible);
  EXPECT_EQ(u.lblGain.caption, "- - -  ");
  EXPECT_EQ(u.lblVaDC.caption, "- - -   ");
  ShowDistortionWindow(app);
  EXPECT_EQ(app.dist.dblDistRload, 1.5);
  EXPECT_EQ(app.dist.dblDistVaMin, 120);
}

TEST_F(DistWindow, EachLimitWarnsAndTakesTheLimit) {
  // The member pointer lets one table reach four different boxes. Limits are inclusive: 1000 and 5
  // pass without a message, while 1001 and 4.9 are replaced by the limit itself.
  struct Case {
    TextBox FrmDistControls::*box;
    const char* typed;
    const char* message;  // nullptr: accepted as typed
    const char* shown;
  } cases[] = {
      {&FrmDistControls::txtVsupply, "1001", "Vsupply has to less than 1000", "1000"},
      {&FrmDistControls::txtVsupply, "4.9", "Vsupply has to larger than 5", "5"},
      {&FrmDistControls::txtVsupply, "1000", nullptr, "1000"},
      {&FrmDistControls::txtVsupply, "5", nullptr, "5"},
      {&FrmDistControls::txtRload, "10000.5", "Rload has to less than 10000", "10000"},
      {&FrmDistControls::txtRload, "0", "Rload has to larger than 0.001", "0.001"},
      {&FrmDistControls::txtRload, "0.001", nullptr, "0.001"},
      {&FrmDistControls::txtVgrid, "0.5", "Vgrid has to less than 0", "0"},
      {&FrmDistControls::txtVgrid, "-1000.1", "Vgrid has to larger than -1000", "-1000"},
      {&FrmDistControls::txtVgrid, "0", nullptr, "0"},
      {&FrmDistControls::txtVsign, "101", "Vsign has to less than 100", "100"},
      {&FrmDistControls::txtVsign, "0.005", "Vsign has to larger than 0.01", "0.01"},
      {&FrmDistControls::txtVsign, " 2.5 ", nullptr, "2.5"},
  };
  ShowDistortionWindow(app);
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    t.msg.clear();
    // Rewrites the boxes from the settings, so only the box under test differs from what is in
    // use.
    UpdateDistFields(app);
    (u.*c.box).text = c.typed;
    ProcessDistFields(app);
    if (c.message)
      EXPECT_EQ(t.msg.texts(), std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(t.msg.shown.empty());
    EXPECT_EQ((u.*c.box).text, c.shown);
  }
}

TEST_F(DistWindow, OnlyTheFirstViolationIsReported) {
  ShowDistortionWindow(app);
  // The supply is checked first although it is typed last here. The first commit turns 2000 into
  // 1000 and stops; the second finds Rload at 0, and Vsign at 500 still goes unmentioned.
  u.txtRload.text = "0";
  u.txtVsign.text = "500";
  u.txtVsupply.text = "2000";
  ProcessDistFields(app);
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Vsupply has to less than 1000"});
  EXPECT_EQ(u.txtVsupply.text, "1000");
  EXPECT_EQ(u.txtRload.text, "0") << "the fields show the values as they stand";
  t.msg.clear();
  ProcessDistFields(app);
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Rload has to larger than 0.001"});
}

TEST_F(DistWindow, TextThatIsNoNumberChangesNothing) {
  ShowDistortionWindow(app);
  // A valid 250 next to an unreadable grid voltage: one bad text holds back the whole commit, so
  // the supply stays at 300 and the grid box goes back to -4.
  u.txtVsupply.text = "250";
  u.txtVgrid.text = "minus four";
  ProcessDistFields(app);
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Vbias must be a number; the value in use is kept."});
  EXPECT_EQ(u.txtVgrid.text, "-4");
  EXPECT_EQ(app.dist.dblDistVgrid, -4);
  EXPECT_EQ(app.dist.dblDistVsupply, 300) << "nothing else is taken over on that commit";
  t.msg.clear();
  u.txtVsign.text = "";
  ProcessDistFields(app);
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Vsign must be a number; the value in use is kept."});
}

// Curves far apart in Vg for the signal: the results stand, with a warning
// that names the model mode; curves close enough analyse without one.
TEST_F(DistWindow, CoarseGridStepsForTheSignalWarn) {
  struct Case {
    double step, signal;
    bool warns;
  };
  // What counts is the step against the signal. Steps of twice or four times the peak warn, as 1 V
  // for 0.5 V does; steps equal to it or smaller do not. Ratios between 1 and 2 are not covered.
  const Case cases[] = {{1, 0.5, true}, {1, 0.25, true}, {0.5, 0.25, true}, {0.25, 0.5, false},
                        {0.5, 0.5, false}, {1, 1, false}, {1, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " V steps, " << c.signal << " V signal");
    // The simulated 12AX7-like triode.
    test::FillSimTriode(app.st.mx, test::GridSteps(0, -4, -c.step));
    // Only the first pass really opens the window and loads the defaults; later passes find it
    // open. The settings below therefore come after this call, or the first pass would analyse
    // with the defaults.
    ShowDistortionWindow(app);
    app.dist.dblDistVsupply = 300;
    app.dist.dblDistRload = 100;
    app.dist.dblDistVgrid = -2;
    app.dist.dblDistVsign = c.signal;
    t.msg.clear();
    DistortionResults r;
    ASSERT_TRUE(AnalyzeDistortion(app, r));
    EXPECT_NE(u.lblGain.caption, kDistCleared) << "the results are shown all the same";
    if (!c.warns) {
      EXPECT_TRUE(t.msg.shown.empty()) << t.msg.texts()[0];
      continue;
    }
    ASSERT_EQ(t.msg.texts().size(), 1u);
    const std::string w = t.msg.texts()[0];
    EXPECT_EQ(r.warnings, t.msg.texts());
    EXPECT_NE(w.find("coarse for a signal of " + FieldText(c.signal) + " V peak"), std::string::npos) << w;
    EXPECT_NE(w.find("\"Use the fitted model\""), std::string::npos) << w;
    EXPECT_NE(w.find("--model"), std::string::npos) << w;
  }
}

// The model's harmonics are only as good as the model: a poor one warns.
TEST_F(DistWindow, AModelThatIsNotGoodWarns) {
  struct Case {
    TubeLaw law;
    bool warns;
  };
  // Both laws are fitted to the same simulated curves, so the difference in verdict comes from the
  // law alone.
  for (const Case& c : {Case{TubeLaw::KorenTriode, false}, Case{TubeLaw::DempwolfTriode, true}}) {
    SCOPED_TRACE(LawInfoOf(c.law).key);
    test::FillSimTriode(app.st.mx, test::GridSteps(0, -4, -0.5));
    app.st.meas.intMeasType = 2;
    std::vector<std::string> refusal;
    ASSERT_TRUE(FitLiveBlock(app, c.law, refusal));
    ShowDistortionWindow(app);
    u.chkDistModel.value = true;
    app.dist.dblDistVsupply = 300;
    app.dist.dblDistRload = 100;
    app.dist.dblDistVgrid = -2;
    app.dist.dblDistVsign = 0.5;
    t.msg.clear();
    DistortionResults r;
    ASSERT_TRUE(AnalyzeDistortion(app, r));
    if (c.warns) {
      ASSERT_EQ(r.warnings.size(), 1u);
      // rfind with position 0 can match only at the start, so this checks the beginning of the
      // warning and leaves the figures after it open.
      EXPECT_EQ(r.warnings[0].rfind("The model's verdict is poor (the residuals run", 0), 0u) << r.warnings[0];
      EXPECT_EQ(t.msg.texts(), r.warnings);
    } else {
      EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
      EXPECT_TRUE(t.msg.shown.empty());
    }
  }
}

TEST_F(DistWindow, HarmonicPowersKeepTheirLeadingDigitsInAShortCell) {
  // From 0.01 up the value is written plainly, below that with an exponent and three digits. The
  // rounding decides: 0.00999 gives 9.99e-3, but 0.009996 rounds to 0.01 at three digits and takes
  // the plain form. Zero stays a plain 0.
  struct Case {
    double mW;
    const char* shown;
  } cases[] = {
      {1234.5678, "1234.57"}, {1, "1"},         {0.0703, "0.0703"},  {0.0123456, "0.0123"},
      {0.01, "0.01"},         {0.00999, "9.99e-3"}, {0.009996, "0.01"}, {0.00000405, "4.05e-6"},
      {4.05e-12, "4.05e-12"}, {0, "0"},
  };
  for (const Case& c : cases) {
    DistortionResults r;
    // Result 5 appears in label 4: the label index is one lower than the result index.
    r.pwr[5] = c.mW;
    ShowDistResults(app, r);
    EXPECT_EQ(u.lblFftPwr[4].caption, c.shown) << c.mW;
    // 4.05e-12 fills the eight characters exactly.
    EXPECT_LE(u.lblFftPwr[4].caption.size(), 8u);
  }
}

}  // namespace
}  // namespace kelvaro
