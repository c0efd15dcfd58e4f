// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/quicktest_window_logic.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace kelvaro {
namespace {

// Exercises the quick test windows for triode and pentode: limit checks on typed values, opening,
// switching and unloading. Each test builds its own TestApp, loads a window, puts text into a box
// and calls the check routine with the code of that box. Results are then read from the settings
// in st.qt, from the window's own boxes and step values, and from the messages the fake collected.
// Settings that a test needs at load time have to be written before the Ensure or Show call.
struct CheckCase {
  const char* what;
  int version;
  bool vgLow;
  int code;
  const char* typed;
  // Rows with code 14 or 15 have no percentage or step, so only v is compared and p and s stay 0.
  double v, p, s;  // centre, percentage, step of the group the code belongs to
  bool warned;
};

// Triode window with the start values (250 V / 250 V / -5 V, all 10 %).
struct TriodeFixture {
  test::TestApp t;
  TextBox& box(int code) {
    auto& w = t.app.ui.frmQTtriode;
    switch (code) {
      case 21: return w.txtVa1;
      case 22: return w.txtVa1Proc;
      case 23: return w.txtVa1Step;
      case 41: return w.txtVg;
      case 42: return w.txtVgProc;
      case 43: return w.txtVgStep;
      case 14: return w.txtGmNom;
      case 15: return w.txtMuNom;
      // A code without its own case lands here, so the typed text would go to the title and the
      // box under test would keep its old value. Add a case when a row uses a new code.
      default: return w.txtTitle;
    }
  }
};

class TriodeCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TriodeCheck, ClampsInOrderAndWarnsOnce) {
  const CheckCase& c = GetParam();
  TriodeFixture f;
  auto& app = f.t.app;
  // Version and Vg low are in place before both calls, so loading and checking run under the
  // limits of the case.
  app.st.cal.intVersion = c.version;
  app.ui.Form1.ChkVglow.value = c.vgLow;
  EnsureTriodeLoaded(app);
  f.box(c.code).text = c.typed;
  CheckFieldsTriode(app, c.code);

  auto& q = app.st.qt;
  auto& w = app.ui.frmQTtriode;
  // The tens digit picks the group: 21 to 23 belong to Va1, 41 to 43 to Vg, and 14 and 15 are
  // single nominal values. All three members of a group are compared, because changing one can
  // move the others.
  if (c.code / 10 == 2) {
    EXPECT_NEAR(q.dblQTTVa1, c.v, 1e-9);
    EXPECT_NEAR(q.dblQTTVa1Proc, c.p, 1e-9);
    EXPECT_NEAR(w.dblVa1Step, c.s, 1e-9);
  } else if (c.code / 10 == 4) {
    EXPECT_NEAR(q.dblQTTVg, c.v, 1e-9);
    EXPECT_NEAR(q.dblQTTVgProc, c.p, 1e-9);
    EXPECT_NEAR(w.dblVgStep, c.s, 1e-9);
  } else {
    EXPECT_NEAR(c.code == 14 ? q.dblQTTGmNom : q.dblQTTMuNom, c.v, 1e-9);
  }
  std::vector<std::string> expected;
  // The whole message list is compared, so a second warning fails the case too. With "350" both
  // the centre and the step are cut, yet one message is expected.
  if (c.warned) expected.push_back(kQTAdjustedMessage);
  EXPECT_EQ(f.t.msg.texts(), expected);
  if (c.warned) {
    EXPECT_EQ(f.t.msg.shown[0].icon, MsgIcon::Exclamation);
  }
}

// A percentage is the step divided by the size of the centre: 40 / 250 gives 16 %, and 0.5 V at -5
// V gives 10 % despite the sign. The 150 % row asks for 375 V and ends at 248 V, which is 99.2 %
// and leaves 2 V at the low end. A grid step of 6 V from -5 V would reach +1 V, so it becomes 5 V
// or 100 %.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriodeCheck,
    ::testing::Values(
        // 300 + 30 leaves the 300 V range, so the step is cut to nothing.
        CheckCase{"v1 centre 350", 1, false, 21, "350", 300, 0, 0, true},
        // 290 + 29 exceeds 300 by 19: step 10 V = 3.448 %.
        CheckCase{"v1 centre 290", 1, false, 21, "290", 290, 10.0 / 290 * 100, 10, true},
        CheckCase{"v2 step 40 V", 2, false, 23, "40", 250, 16, 40, false},
        CheckCase{"v2 150 %", 2, false, 22, "150", 250, 99.2, 248, true},
        CheckCase{"v2 -3 %", 2, false, 22, "-3", 250, 0, 0, true},
        CheckCase{"v2 negative step", 2, false, 23, "-5", 250, 0, 0, true},
        // Vg low: -10 .. +5 V; -10 - 1 leaves the range, so the step is cut.
        CheckCase{"Vg low -20", 2, true, 41, "-20", -10, 0, 0, true},
        // Without Vg low the grid stops at 0 V; 10 % of 0 V is no step.
        CheckCase{"grid 2 V", 2, false, 41, "2", 0, 10, 0, true},
        CheckCase{"grid step 0.5 V", 2, false, 43, "0.5", -5, 10, 0.5, false},
        CheckCase{"grid step past 0 V", 2, false, 43, "6", -5, 100, 5, true},
        CheckCase{"gm nominal 120", 2, false, 14, "120", 100, 0, 0, true},
        CheckCase{"mu nominal 120", 2, false, 15, "120", 120, 0, 0, false}));

TEST(TriodeCheckFields, BoxesShowTwoDecimals) {
  test::TestApp t;
  t.app.st.cal.intVersion = 1;
  EnsureTriodeLoaded(t.app);
  // The step is cut to 10 V, and 10 / 290 = 3.448 % is shown rounded, while a whole number carries
  // no decimals.
  t.app.ui.frmQTtriode.txtVa1.text = "290";
  CheckFieldsTriode(t.app, kQTVa1);
  EXPECT_EQ(t.app.ui.frmQTtriode.txtVa1Proc.text, "3.45");
  EXPECT_EQ(t.app.ui.frmQTtriode.txtVa1Step.text, "10");
}

// The second commit reads back what the first one wrote into the boxes, so that text must pass as
// unchanged. The step follows the new centre: 10 % of 200 V is 20 V.
TEST(TriodeCheckFields, CommitTwiceInsideLimitsIsSilent) {
  test::TestApp t;
  EnsureTriodeLoaded(t.app);
  t.app.ui.frmQTtriode.txtVa2.text = "200";
  CheckFieldsTriode(t.app, kQTVa2);  // Enter
  CheckFieldsTriode(t.app, kQTVa2);  // then leaving the box
  EXPECT_TRUE(t.msg.shown.empty());
  EXPECT_DOUBLE_EQ(t.app.st.qt.dblQTTVa2, 200);
  EXPECT_EQ(t.app.ui.frmQTtriode.txtVa2Step.text, "20");
}

TEST(TriodeCheckFields, TextThatIsNoNumberRestoresOnlyThatBox) {
  test::TestApp t;
  EnsureTriodeLoaded(t.app);
  auto& w = t.app.ui.frmQTtriode;
  w.txtVa2.text = "123";  // typed, not yet committed
  // "1e999" has the form of a number but is too large for a double, so it is refused like text.
  // Messages are cleared on each pass because the same app is used for all three inputs.
  for (const char* bad : {"abc", "", "1e999"}) {
    t.msg.clear();
    w.txtVa1.text = bad;
    CheckFieldsTriode(t.app, kQTVa1);
    ASSERT_EQ(t.msg.shown.size(), 1u) << bad;
    EXPECT_NE(t.msg.shown[0].text.find("Va1"), std::string::npos);
    EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(w.txtVa1.text, "250");
    // Only the refused box is refilled from the settings; refreshing the whole window would lose
    // the uncommitted 123.
    EXPECT_EQ(w.txtVa2.text, "123");
    EXPECT_DOUBLE_EQ(t.app.st.qt.dblQTTVa1, 250);
  }
}

// A percentage cannot be derived from 2 V at a centre of 0 V, so the stored 10 % stays and the
// step returns to 10 % of 0, which is 0. Vg low is on, so 2 V either side is within range and the
// limits are not the cause.
TEST(TriodeCheckFields, StepTypedAtZeroVoltsKeepsThePercentage) {
  test::TestApp t;
  t.app.ui.Form1.ChkVglow.value = true;
  t.app.st.qt.dblQTTVg = 0;
  EnsureTriodeLoaded(t.app);
  t.app.ui.frmQTtriode.txtVgStep.text = "2";
  CheckFieldsTriode(t.app, kQTVgStep);
  EXPECT_DOUBLE_EQ(t.app.st.qt.dblQTTVgProc, 10);
  EXPECT_DOUBLE_EQ(t.app.ui.frmQTtriode.dblVgStep, 0);
  EXPECT_EQ(t.msg.texts(), std::vector<std::string>{kQTAdjustedMessage});
}

// Both windows share one set of codes: here the Va2 step code addresses Vs, and the Ia2 nominal
// code addresses Is.
TEST(PentodeCheckFields, CodesNameThePentodeMembers) {
  test::TestApp t;
  EnsurePentodeLoaded(t.app);
  auto& w = t.app.ui.frmQTpentode;
  auto& q = t.app.st.qt;
  w.txtVsStep.text = "40";
  CheckFieldsPentode(t.app, kQTVa2Step);
  EXPECT_DOUBLE_EQ(q.dblQTPVsProc, 16);
  w.txtVa.text = "5000";
  CheckFieldsPentode(t.app, kQTVa1);
  EXPECT_DOUBLE_EQ(q.dblQTPVa, 1000);
  // 5000 V is cut to 1000 V, which leaves no room for a step above it.
  EXPECT_DOUBLE_EQ(q.dblQTPVaProc, 0);
  w.txtIsNom.text = "2000";
  CheckFieldsPentode(t.app, kQTIa2Nom);
  EXPECT_DOUBLE_EQ(q.dblQTPIsNom, 1000);
  EXPECT_EQ(w.txtIsNom.text, "1000");
  // The 40 V step was within limits, so only the Va and Is entries warned.
  EXPECT_EQ(t.msg.shown.size(), 2u);
  // The triode settings are untouched.
  EXPECT_DOUBLE_EQ(q.dblQTTVa2Proc, 10);
  EXPECT_DOUBLE_EQ(q.dblQTTIa2Nom, 0);
}

TEST(QuickTestWindows, QuickTestButtonOpensTheWindowOfTheType) {
  // Type 0 must open neither window. A new app per pass keeps a window loaded by one type from
  // showing up in the next.
  for (int type : {1, 2, 0}) {
    test::TestApp t;
    t.app.st.qt.intQTtype = type;
    ShowQuickTestWindow(t.app);
    EXPECT_EQ(t.app.ui.frmQTtriode.window.visible, type == 1);
    EXPECT_EQ(t.app.ui.frmQTpentode.window.visible, type == 2);
    EXPECT_EQ(t.app.ui.frmQTtriode.window.loaded, type == 1);
    EXPECT_EQ(t.app.ui.frmQTpentode.window.loaded, type == 2);
  }
}

TEST(QuickTestWindows, SwitchBoxesHideOneAndShowTheOther) {
  test::TestApp t;
  ShowQuickTestWindow(t.app);
  auto& tw = t.app.ui.frmQTtriode;
  auto& pw = t.app.ui.frmQTpentode;
  tw.txtTitle.text = "ECC83 no. 4";
  tw.chkPentode.value = true;  // the click ticks it
  QTTChkPentode_Click(t.app);
  EXPECT_FALSE(tw.window.visible);
  EXPECT_TRUE(tw.window.loaded);
  // The handler has to clear the tick itself, or the box would still be ticked when the window is
  // shown again.
  EXPECT_FALSE(tw.chkPentode.value);
  EXPECT_TRUE(pw.window.visible);
  EXPECT_EQ(t.app.st.qt.intQTtype, 2);
  EXPECT_EQ(pw.txtVa.text, "250");

  pw.chkTriode.value = true;
  QTPChkTriode_Click(t.app);
  EXPECT_TRUE(tw.window.visible);
  EXPECT_FALSE(pw.window.visible);
  EXPECT_FALSE(pw.chkTriode.value);
  EXPECT_EQ(t.app.st.qt.intQTtype, 1);
  EXPECT_EQ(tw.txtTitle.text, "ECC83 no. 4");  // hidden, not unloaded
}

TEST(QuickTestWindows, UnloadReturnsToTheDesignState) {
  test::TestApp t;
  ShowQuickTestWindow(t.app);
  auto& w = t.app.ui.frmQTtriode;
  w.txtTitle.text = "x";
  w.chkAppend.value = true;
  w.lblMu1.caption = "25";
  w.lblVa1Ia1ohm.caption = "(ohm)";
  t.app.st.qt.dblQTTVa1 = 200;
  // Unloading resets the controls in place, so w stays usable. The settings are not reset, which
  // is why Va1 shows 200 after the next load.
  FrmQTtriode_Unload(t.app);
  EXPECT_FALSE(w.window.loaded);
  EXPECT_FALSE(w.window.visible);
  ShowQuickTestWindow(t.app);
  EXPECT_EQ(w.txtTitle.text, "");
  EXPECT_FALSE(w.chkAppend.value);
  EXPECT_EQ(w.lblMu1.caption, "- - -");
  EXPECT_EQ(w.lblVa1Ia1ohm.caption, "(kohm)");
  EXPECT_EQ(w.txtVa1.text, "200");
  EXPECT_EQ(w.window.caption, "Quick Test triode");
}

TEST(QuickTestWindows, EnsureLoadedKeepsAWindowHiddenAndItsData) {
  test::TestApp t;
  EnsurePentodeLoaded(t.app);
  auto& w = t.app.ui.frmQTpentode;
  EXPECT_TRUE(w.window.loaded);
  EXPECT_FALSE(w.window.visible);
  EXPECT_EQ(w.txtVgStep.text, "0.5");
  w.chkAppend.value = true;
  // A second load would clear the tick, so this call must leave a loaded window alone.
  EnsurePentodeLoaded(t.app);
  EXPECT_TRUE(w.chkAppend.value);
}

}  // namespace
}  // namespace kelvaro
