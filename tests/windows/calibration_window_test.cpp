// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/calibration_window_logic.h"

#include <gtest/gtest.h>

#include "calib/calibration_file.h"
#include "measure/instrument_link.h"
#include "support/fakes.h"
#include "windows/startup.h"

namespace kelvaro {
namespace {

// A started program (fresh calibration file, all gains 1) with the
// calibration window open.
struct CalFixture : ::testing::Test {
  void SetUp() override {
    StartUp(app);
    t.msg.clear();
    ShowCalWindow(app);
  }
  void Commit(TextBox FrmCalControls::*box, const std::string& text) {
    app.ui.frmCal.*box = TextBox{{}, text};
    TxtCalResistor_Commit(app);
  }
  test::TestApp t;
  App& app = t.app;
  FrmCalControls& f = t.app.ui.frmCal;
  CalibrationRecord& cal = t.app.st.cal;
};

TEST_F(CalFixture, OpensFromTheRecordWithoutAMessage) {
  EXPECT_TRUE(f.window.loaded);
  EXPECT_TRUE(f.window.visible);
  EXPECT_TRUE(app.st.blnCalForm);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(f.slrCalVal[k].value, 1000) << k;
    EXPECT_EQ(f.lblCalVal[k].caption, "1") << k;
  }
  EXPECT_FALSE(f.optVersion[0].value);
  EXPECT_TRUE(f.optVersion[1].value);
  EXPECT_FALSE(f.optVersion[2].value);
  EXPECT_EQ(f.txt_V1_Ra.text, "0");
  EXPECT_EQ(f.txt_V2_Ra.text, "4.7");
  EXPECT_EQ(f.txt_V2_Rs.text, "4.7");
  EXPECT_TRUE(t.msg.shown.empty());
}

TEST_F(CalFixture, VersionButtonsFollowTheRecord) {
  struct Case {
    int version;
    bool opt0, opt1, opt2;
  };
  for (Case c : {Case{1, true, false, false}, Case{2, false, true, false}, Case{3, false, false, true}}) {
    cal.intVersion = c.version;
    ShowCalVal(app);
    EXPECT_EQ(f.optVersion[0].value, c.opt0) << c.version;
    EXPECT_EQ(f.optVersion[1].value, c.opt1) << c.version;
    EXPECT_EQ(f.optVersion[2].value, c.opt2) << c.version;
  }
}

TEST_F(CalFixture, SliderActsOnTheNextDecodedCurrentAtOnce) {
  // Ia field 0200 (hex), gains 1, no averaging.
  const std::string result = "10" "0200" "0000" "0000" "0000" "0000" "0000" "0000" "0000" "0000";
  app.st.instrument.average = 0;
  bool fault = false;
  DeComposeString(app, 0, result, fault);
  ASSERT_FALSE(fault);
  double before = app.st.mx(0, 1);
  ASSERT_GT(before, 0);

  f.slrCalVal[3].value = 1002;
  SlrCalVal_Click(app, 3);
  EXPECT_DOUBLE_EQ(cal.dblCalVar3, 1.002);
  EXPECT_EQ(f.lblCalVal[3].caption, "1.002");
  EXPECT_DOUBLE_EQ(cal.dblCalVar4, 1.0);

  DeComposeString(app, 0, result, fault);
  ASSERT_FALSE(fault);
  EXPECT_NEAR(app.st.mx(0, 1) / before, 1.002, 1e-12);
}

TEST_F(CalFixture, EveryUpdateTakesAllSlidersInTheirRows) {
  // A slider moved with the keys counts only at the next update, whichever
  // control runs it; sliders carry the gain's index, not the row's.
  f.slrCalVal[7].value = 950;   // row 9 ("-")
  f.slrCalVal[8].value = 1100;  // row 7 ("Vgrid +")
  EXPECT_DOUBLE_EQ(cal.dblCalVar7, 1.0);
  Commit(&FrmCalControls::txt_V3_Ra, "0");
  EXPECT_DOUBLE_EQ(cal.dblCalVar7, 0.95);
  EXPECT_DOUBLE_EQ(cal.dblCalVar8, 1.1);
  EXPECT_EQ(f.lblCalVal[7].caption, "0.95");
  EXPECT_EQ(f.lblCalVar[8].caption, "Vgrid +");
  EXPECT_EQ(f.lblCalVar[7].caption, "-");
  EXPECT_EQ(kCalRowGain[6], 8);
  EXPECT_EQ(kCalRowGain[8], 7);
}

TEST_F(CalFixture, ResistorLimits) {
  struct Case {
    const char* what;
    TextBox FrmCalControls::*box;
    const char* typed;
    const char* message;  // "" = accepted
    const char* shownAfter;
  };
  const Case cases[] = {
      {"1000 passes", &FrmCalControls::txt_V2_Ra, "1000", "", "1000"},
      {"0 passes", &FrmCalControls::txt_V3_Rs, "0", "", "0"},
      {"just above 1000", &FrmCalControls::txt_V2_Ra, "1000.001", "Ra has to less than 1000 ohm", "4.7"},
      {"screen above 1000", &FrmCalControls::txt_V2_Rs, "2000", "Rs has to less than 1000 ohm", "4.7"},
      {"negative screen", &FrmCalControls::txt_V1_Rs, "-1", "Rs has to be larger than zero", "0"},
      {"negative anode", &FrmCalControls::txt_V3_Ra, "-0.5", "Ra has to be larger than zero", "0"},
  };
  for (const auto& c : cases) {
    FrmCal_CmdReset_Click(app);
    t.msg.clear();
    Commit(c.box, c.typed);
    if (*c.message) {
      ASSERT_EQ(t.msg.shown.size(), 1u) << c.what;
      EXPECT_EQ(t.msg.shown[0].text, c.message) << c.what;
      EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation) << c.what;
    } else {
      EXPECT_TRUE(t.msg.shown.empty()) << c.what;
    }
    EXPECT_EQ((f.*c.box).text, c.shownAfter) << c.what;
  }
}

TEST_F(CalFixture, OnlyTheFirstRefusedResistorIsResetAndTheRestKept) {
  f.txt_V1_Ra.text = "12";
  f.txt_V1_Rs.text = "-3";
  f.txt_V2_Ra.text = "5000";
  TxtCalResistor_Commit(app);
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Rs has to be larger than zero"});
  EXPECT_DOUBLE_EQ(cal.dblV1Ra, 12);
  EXPECT_DOUBLE_EQ(cal.dblV1Rs, 0);     // back to its default
  EXPECT_DOUBLE_EQ(cal.dblV2Ra, 5000);  // checking stopped at the first refusal
  EXPECT_EQ(f.txt_V1_Rs.text, "0");
  EXPECT_EQ(f.txt_V1_Ra.text, "12");
}

TEST_F(CalFixture, TextThatIsNotANumberKeepsTheValueInUse) {
  cal.dblV2Rs = 5.6;
  ShowCalVal(app);
  f.slrCalVal[1].value = 1010;
  f.txt_V2_Rs.text = "4,7k";
  f.txt_V3_Ra.text = "";
  f.txt_V1_Ra.text = "2.2";
  TxtCalResistor_Commit(app);
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
  EXPECT_NE(t.msg.shown[0].text.find("version two screen current sense resistor"), std::string::npos);
  EXPECT_NE(t.msg.shown[0].text.find("version three anode current sense resistor"), std::string::npos);
  EXPECT_EQ(f.txt_V2_Rs.text, "5.6");
  EXPECT_EQ(f.txt_V3_Ra.text, "0");
  EXPECT_DOUBLE_EQ(cal.dblV2Rs, 5.6);
  // The good box and the slider are still taken.
  EXPECT_DOUBLE_EQ(cal.dblV1Ra, 2.2);
  EXPECT_DOUBLE_EQ(cal.dblCalVar1, 1.01);
}

TEST_F(CalFixture, EitherSpareButtonLeavesVersionTwo) {
  for (int button : {0, 2, 1}) {
    cal.intVersion = 1;
    t.msg.clear();
    OptVersion_Click(app, button);
    EXPECT_EQ(cal.intVersion, 2) << button;
    EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Save the calibration file and restart the GUI"}) << button;
    EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(f.optVersion[i].value, i == button) << button;
  }
}

TEST_F(CalFixture, VersionButtonsDoNothingOnceTheWindowIsClosed) {
  FrmCal_Unload(app);
  EXPECT_FALSE(app.st.blnCalForm);
  EXPECT_FALSE(f.window.loaded);
  cal.intVersion = 3;
  OptVersion_Click(app, 1);
  EXPECT_EQ(cal.intVersion, 3);
  EXPECT_TRUE(t.msg.shown.empty());
}

TEST_F(CalFixture, ResetRestoresGainsAndResistorsButNotVersionOrFile) {
  std::string fileBefore = test::ReadFile(t.dir.path() / cal.strCalibrationFile);
  f.slrCalVal[2].value = 905;
  f.txt_V2_Ra.text = "10";
  f.txt_V1_Rs.text = "33";
  TxtCalResistor_Commit(app);
  cal.intVersion = 3;
  FrmCal_CmdReset_Click(app);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_DOUBLE_EQ(cal.gain(k), 1.0) << k;
    EXPECT_EQ(f.slrCalVal[k].value, 1000) << k;
  }
  EXPECT_EQ(cal.intVersion, 3);
  const char* shown[] = {f.txt_V1_Ra.text.c_str(), f.txt_V1_Rs.text.c_str(), f.txt_V2_Ra.text.c_str(),
                         f.txt_V2_Rs.text.c_str(), f.txt_V3_Ra.text.c_str(), f.txt_V3_Rs.text.c_str()};
  const char* expected[] = {"0", "0", "4.7", "4.7", "0", "0"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(shown[i], expected[i]) << i;
  EXPECT_EQ(test::ReadFile(t.dir.path() / cal.strCalibrationFile), fileBefore);
}

TEST_F(CalFixture, GainsBeyondTheSlidersArePinnedUntilMoved) {
  cal.dblCalVar5 = 1.25;
  cal.dblCalVar6 = 0.8;
  FrmCal_Unload(app);
  ShowCalWindow(app);
  EXPECT_EQ(f.slrCalVal[5].value, 1100);
  EXPECT_EQ(f.lblCalVal[5].caption, "1.25");
  EXPECT_EQ(f.slrCalVal[6].value, 900);
  EXPECT_EQ(f.lblCalVal[6].caption, "0.8");

  f.slrCalVal[1].value = 1001;
  SlrCalVal_Click(app, 1);
  EXPECT_DOUBLE_EQ(cal.dblCalVar5, 1.25);
  EXPECT_DOUBLE_EQ(cal.dblCalVar6, 0.8);
  EXPECT_EQ(f.lblCalVal[5].caption, "1.25");

  f.slrCalVal[5].value = 1099;
  SlrCalVal_Click(app, 5);
  EXPECT_DOUBLE_EQ(cal.dblCalVar5, 1.099);
  EXPECT_EQ(f.lblCalVal[5].caption, "1.099");
  EXPECT_DOUBLE_EQ(cal.dblCalVar6, 0.8);
}

TEST_F(CalFixture, SaveWritesWideResistorsSoTheyReadBackUnchanged) {
  Commit(&FrmCalControls::txt_V2_Ra, "1000");
  Commit(&FrmCalControls::txt_V1_Rs, "47.5");
  f.slrCalVal[3].value = 1002;
  SlrCalVal_Click(app, 3);
  FrmCal_CmdSave_Click(app);
  EXPECT_TRUE(t.msg.shown.empty());
  CalibrationRecord back;
  std::string problem;
  ASSERT_TRUE(LoadCalFile(back, t.dir.path() / cal.strCalibrationFile, problem)) << problem;
  EXPECT_DOUBLE_EQ(back.dblV2Ra, 1000);
  EXPECT_DOUBLE_EQ(back.dblV1Rs, 47.5);
  EXPECT_DOUBLE_EQ(back.dblCalVar3, 1.002);
}

TEST_F(CalFixture, FailedSaveWarnsAndKeepsTheRecord) {
  app.workDir = t.dir.path() / "gone";
  f.slrCalVal[4].value = 1003;
  SlrCalVal_Click(app, 4);
  FrmCal_CmdSave_Click(app);
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
  EXPECT_NE(t.msg.shown[0].text.find("could not be written"), std::string::npos);
  EXPECT_DOUBLE_EQ(cal.dblCalVar4, 1.003);
}

TEST_F(CalFixture, ClosingAndReopeningStartsAfreshFromTheRecord) {
  f.slrCalVal[2].value = 1050;  // moved, never taken
  f.txt_V2_Ra.text = "99";      // typed, never committed
  FrmCal_Unload(app);
  EXPECT_EQ(f.slrCalVal[2].value, 1000);
  EXPECT_EQ(f.lblCalVal[2].caption, "1.00");
  cal.dblCalVar2 = 1.004;
  ShowCalWindow(app);
  EXPECT_EQ(f.slrCalVal[2].value, 1004);
  EXPECT_EQ(f.txt_V2_Ra.text, "4.7");
  EXPECT_DOUBLE_EQ(cal.dblV2Ra, 4.7);
}

}  // namespace
}  // namespace kelvaro
