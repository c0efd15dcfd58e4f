// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/main_window_logic.h"

#include <gtest/gtest.h>

#include "common/number_text.h"
#include "windows/startup.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using Kind = test::RecordingCanvas::Kind;

// A started program (type 0, version 2) with the start-up messages and
// drawing forgotten.
struct Started : test::TestApp {
  Started() {
    StartUp(app);
    msg.clear();
    canvas.ops.clear();
  }
  Form1Controls& f() { return app.ui.Form1; }
  MeasurementSetup& m() { return app.st.meas; }
  bool redrawn() const { return !canvas.of(Kind::Clear).empty(); }
};

TEST(ProcessFields, ReadsEveryBoxRoundingCountsAndDelayThenChecksAndRedraws) {
  struct Case {
    const char* delay;
    double dblDelay;
    const char* nintv;
    int intVar1Nintv;
    const char* ticks;
    int intXmajor;
  };
  for (const Case& c : {Case{"2.5", 2, "10.5", 10, "4.5", 4}, Case{"3.5", 4, "11.5", 12, "5.5", 6},
                        Case{"0.4", 0, "1", 1, "1.5", 2}}) {
    Started s;
    s.f().txtDelay.text = c.delay;
    s.f().txtMeasNintv.text = c.nintv;
    s.f().txtXmajor.text = c.ticks;
    s.f().txtMeasStart.text = "-8";
    s.f().txtConst1.text = "250";
    s.f().cboY1Scale.listIndex = 1;  // Manual: the typed range stands
    s.f().txtY1max.text = "50";
    s.f().txtVheat.text = "24";  // hidden: read all the same
    ProcessFields(s.app);
    EXPECT_EQ(s.m().dblDelay, c.dblDelay) << c.delay;
    EXPECT_EQ(s.f().txtDelay.text, FieldText(c.dblDelay)) << c.delay;
    EXPECT_EQ(s.m().intVar1Nintv, c.intVar1Nintv) << c.nintv;
    EXPECT_EQ(s.m().dblVar1Start, -8);
    EXPECT_EQ(s.m().dblConst1, 250);
    EXPECT_EQ(s.m().dblExtVheat, 24);
    EXPECT_EQ(s.app.st.graph.dblY1max, 50);
    EXPECT_TRUE(s.msg.shown.empty()) << s.msg.texts().front();
    EXPECT_TRUE(s.redrawn());
  }
}

TEST(ProcessFields, RunsTheSetUpCheckBeforeTheGraphCheck) {
  Started s;
  s.f().txtMeasStop.text = "150";  // above the grid maximum of 100
  s.f().txtXmin.text = "50";       // and an X range the other way round
  s.f().txtXmax.text = "20";
  ProcessFields(s.app);
  ASSERT_GE(s.msg.shown.size(), 1u);
  EXPECT_EQ(s.msg.shown[0].text, "Var1 Stop value has to be less than 100");
  EXPECT_EQ(s.msg.shown[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(s.m().dblVar1Stop, 100);
  EXPECT_EQ(s.f().txtMeasStop.text, "100");
  EXPECT_TRUE(s.redrawn());
}

TEST(ProcessFields, TextThatIsNotANumberIsRefusedAndNothingElseChanges) {
  struct Case {
    const char* box;
    const char* quantity;
    const char* restored;
  };
  for (const Case& c : {Case{"txtMeasStop", "Var1 Stop (Vg)", "0"}, Case{"txtMeasNintv", "Nintervals of Var1", "10"},
                        Case{"txtConst1", "Const1 (Vs)", "200"}, Case{"txtDelay", "Delay", "0"},
                        Case{"txtY2min", "Y2 min", "0"}, Case{"txtDegree", "Poly Degree", "3"},
                        Case{"txtPmax", "Pmax", "0"}}) {
    Started s;
    TextBox* box = nullptr;
    s.f().visit([&](const char* name, auto& ctl) {
      if constexpr (std::is_same_v<std::decay_t<decltype(ctl)>, TextBox>)
        if (std::string(name) == c.box) box = &ctl;
    });
    ASSERT_NE(box, nullptr) << c.box;
    box->text = "12abc";
    s.f().txtMeasStart.text = "-8";  // a valid pending value elsewhere
    auto before = s.app.st.meas;
    ProcessFields(s.app);
    ASSERT_EQ(s.msg.shown.size(), 1u) << c.box;
    EXPECT_EQ(s.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_NE(s.msg.shown[0].text.find("\"12abc\" is not a number"), std::string::npos) << s.msg.shown[0].text;
    EXPECT_NE(s.msg.shown[0].text.find(c.quantity), std::string::npos) << s.msg.shown[0].text;
    EXPECT_EQ(box->text, c.restored) << c.box;
    EXPECT_EQ(s.app.st.meas.dblVar1Start, before.dblVar1Start);
    EXPECT_EQ(s.app.st.meas.dblVar1Stop, before.dblVar1Stop);
    EXPECT_FALSE(s.redrawn()) << c.box;
  }
}

TEST(ProcessFields, AHiddenBoxWithoutANumberShowsItsValueAgainSilently) {
  Started s;
  s.f().txtConst2.visible = false;
  s.f().txtConst2.text = "Text2";
  s.f().txtMeasStart.text = "-8";
  ProcessFields(s.app);
  EXPECT_TRUE(s.msg.shown.empty());
  EXPECT_EQ(s.f().txtConst2.text, FieldText(s.m().dblConst2));
  EXPECT_EQ(s.m().dblVar1Start, -8);
}

TEST(ProcessFields, HugeCountsAreReportedByTheRangeCheck) {
  Started s;
  s.f().txtMeasNintv.text = "1e30";
  s.f().txtY1major.text = "-1e30";
  ProcessFields(s.app);
  // One correction from each check of the commit.
  EXPECT_EQ(s.msg.texts(), (std::vector<std::string>{"The number of intervals in Var1 has to be smaller than 100",
                                                     "Major ticks has to be >=1"}));
  EXPECT_EQ(s.m().intVar1Nintv, 10);
}

TEST(HeaterSupply, RefusedWhileTheHeaterIsOnWithoutAQuestion) {
  Started s;
  s.app.st.intMeasStat = kReady;
  s.f().chkExtVheat.value = true;  // the user's tick
  ChkExtVheat_Click(s.app);
  ASSERT_EQ(s.msg.shown.size(), 1u);
  EXPECT_EQ(s.msg.shown[0].text, "switch of heater first!");
  EXPECT_EQ(s.msg.shown[0].icon, MsgIcon::Exclamation);
  EXPECT_FALSE(s.f().chkExtVheat.value);
  EXPECT_FALSE(s.app.st.blnExtVheatGuard);
  EXPECT_FALSE(s.f().txtVheat.visible);
}

TEST(HeaterSupply, NoLeavesTheBoxAsItWasAndTheNextClickAsksAgain) {
  Started s;
  const std::string question =
      "Changing the heater supply source will force a restart of the GUI. Do you want to continue?";
  s.msg.answers = {false};
  s.f().chkExtVheat.value = true;
  ChkExtVheat_Click(s.app);
  ASSERT_EQ(s.msg.shown.size(), 1u);
  EXPECT_TRUE(s.msg.shown[0].question);
  EXPECT_EQ(s.msg.shown[0].text, question);
  EXPECT_FALSE(s.f().chkExtVheat.value);
  EXPECT_FALSE(s.f().txtVheat.visible);
  EXPECT_FALSE(s.app.st.blnExtVheatGuard);

  // Yes: the box shows its voltage and the set-up starts again with the
  // external supply as the heater limit.
  s.msg.clear();
  s.m().dblExtVheat = 25;
  s.msg.answers = {true};
  s.f().chkExtVheat.value = true;
  ChkExtVheat_Click(s.app);
  ASSERT_EQ(s.msg.shown.size(), 1u);
  EXPECT_EQ(s.msg.shown[0].text, question);
  EXPECT_TRUE(s.f().chkExtVheat.value);
  EXPECT_TRUE(s.f().txtVheat.visible);
  EXPECT_EQ(s.m().dblConst2Max, 25);  // type 0: Const2 is Vh

  s.msg.answers = {true};
  s.f().chkExtVheat.value = false;
  ChkExtVheat_Click(s.app);
  EXPECT_FALSE(s.f().txtVheat.visible);
  EXPECT_EQ(s.m().dblConst2Max, 19.5);
}

TEST(HeaterSupply, ProgramChangesOfTheBoxAskNothing) {
  Started s;
  SetExtVheatBox(s.app, true);
  SetExtVheatBox(s.app, true);
  EXPECT_TRUE(s.f().chkExtVheat.value);
  EXPECT_TRUE(s.msg.shown.empty());
  EXPECT_FALSE(s.app.st.blnExtVheatGuard);
}

TEST(HeaterSupply, VoltageCommitAsksEveryTime) {
  const std::string question =
      "changing the external heater supply voltage will force a restart of the GUI. Do you want to continue?";
  {
    Started s;
    s.f().txtVheat.text = "30";
    s.msg.answers = {false};
    ProcessExtVheat(s.app);
    EXPECT_EQ(s.msg.texts(), std::vector<std::string>{question});
    EXPECT_EQ(s.f().txtVheat.text, "19.5");
    EXPECT_EQ(s.m().dblExtVheat, 19.5);
    // Unchanged text: the question all the same.
    s.msg.answers = {false};
    ProcessExtVheat(s.app);
    EXPECT_EQ(s.msg.shown.size(), 2u);
  }
  {
    Started s;
    SetExtVheatBox(s.app, true);
    s.f().txtVheat.visible = true;
    s.f().txtVheat.text = "30";
    s.f().txtMeasStart.text = "-3";
    ProcessExtVheat(s.app);
    EXPECT_EQ(s.msg.texts(), std::vector<std::string>{question});
    EXPECT_EQ(s.m().dblExtVheat, 30);
    EXPECT_EQ(s.m().dblConst2Max, 30);
    EXPECT_EQ(s.m().dblVar1Start, -10);  // the type's defaults again
  }
  {
    Started s;
    s.f().txtVheat.text = "50";
    ProcessExtVheat(s.app);
    EXPECT_EQ(s.msg.texts(), (std::vector<std::string>{question, "Heater voltage must be less than 40V"}));
    EXPECT_EQ(s.m().dblExtVheat, 19.5);
  }
  {
    Started s;
    s.f().txtVheat.visible = true;
    s.f().txtVheat.text = "volts";
    ProcessExtVheat(s.app);
    ASSERT_EQ(s.msg.shown.size(), 1u);
    EXPECT_FALSE(s.msg.shown[0].question);
    EXPECT_NE(s.msg.shown[0].text.find("\"volts\" is not a number"), std::string::npos);
    EXPECT_EQ(s.f().txtVheat.text, "19.5");
  }
}

TEST(MainWindowEvents, VgLowStartsTheTypeAgainWithNarrowLimits) {
  Started s;
  s.f().ChkVglow.value = true;
  ChkVglow_Click(s.app);
  EXPECT_EQ(s.m().dblVar1Start, -5);
  EXPECT_EQ(s.m().dblVar1StartMin, -10);
  EXPECT_EQ(s.f().txtMeasStart.text, "-5");
  EXPECT_TRUE(s.redrawn());
}

TEST(MainWindowEvents, TitleLocationIsOneOfThree) {
  Started s;
  OptTitle_Click(s.app, kTitleTop);
  EXPECT_TRUE(s.f().optTitleTop.value);
  EXPECT_FALSE(s.f().optTitleGraph.value);
  EXPECT_FALSE(s.f().optTitleOff.value);
  EXPECT_EQ(s.app.st.graph.intTitlePos, kTitleTop);
  OptTitle_Click(s.app, kTitleGraph);
  EXPECT_FALSE(s.f().optTitleTop.value);
  EXPECT_TRUE(s.f().optTitleGraph.value);
  EXPECT_EQ(s.app.st.graph.intTitlePos, kTitleGraph);
}

TEST(MainWindowEvents, EachBoxRunsItsOwnCommit) {
  struct Case {
    const char* box;
    CommitKind kind;
  };
  for (const Case& c : {Case{"txtMeasStart", CommitKind::Fields}, Case{"txtConst2", CommitKind::Fields},
                        Case{"txtY2major", CommitKind::Fields}, Case{"txtDegree", CommitKind::Fields},
                        Case{"txtPmax", CommitKind::Fields}, Case{"txtVar2", CommitKind::Var2},
                        Case{"txtVheat", CommitKind::ExtVheat}, Case{"txtTitle", CommitKind::Title},
                        Case{"txtNameVar1", CommitKind::None}})
    EXPECT_EQ(CommitKindOf(c.box), c.kind) << c.box;

  Started s;
  s.f().txtVar2.text = "100 abc 150";
  s.f().txtMeasStop.text = "nonsense";  // not looked at by these two commits
  CommitBox(s.app, "txtVar2");
  EXPECT_EQ(s.msg.texts(), std::vector<std::string>{"Stepping var contains non-numeric values"});
  EXPECT_EQ(s.m().intVar2Count, 2);
  EXPECT_EQ(s.f().txtVar2.text, "100 150");
  s.msg.clear();
  s.canvas.ops.clear();
  s.f().txtTitle.text = "ECC83";
  CommitBox(s.app, "txtTitle");
  EXPECT_TRUE(s.msg.shown.empty());
  EXPECT_TRUE(s.redrawn());
  EXPECT_EQ(s.app.st.graph.strTitle, "ECC83");
}

}  // namespace
}  // namespace kelvaro
