// SPDX-License-Identifier: GPL-3.0-or-later
// Type selection, the validation of the typed set-up and the stepping list.
#include <gtest/gtest.h>

#include <functional>

#include "common/number_text.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using test::TestApp;

// A set-up as start-up leaves it: lists filled, drawing allowed, version given.
struct MainSetup : TestApp {
  explicit MainSetup(int version = 2, int type = 0) {
    app.st.cal.intVersion = version;
    app.st.blnFormReady = true;
    app.drawPicture = [this](App&) { ++draws; };
    FillMeasTypeList(app);
    Select(type);
    msg.clear();
    draws = 0;
  }
  void Select(int type) {
    app.ui.Form1.cboMeasType.select(type);
    CboMeasType_Click(app);
  }
  int draws = 0;
};

TEST(SelectMeas, AnodeSweepDefaultsOnVersion2) {
  MainSetup s(2, kTypeVaVg);
  const auto& m = s.app.st.meas;
  const auto& f = s.app.ui.Form1;
  EXPECT_EQ(f.lblNameVar1.caption, "Va");
  EXPECT_EQ(f.txtNameVar1.text, "  Va");
  EXPECT_EQ(f.lblNameVar2.caption, "Vg");
  EXPECT_EQ(f.lblNameConst1.caption, "Vs");
  EXPECT_EQ(f.lblNameConst2.caption, "Vh");
  EXPECT_TRUE(f.txtConst2.visible);
  EXPECT_EQ(m.dblVar1Start, 2);
  EXPECT_EQ(m.dblVar1Stop, 200);
  EXPECT_EQ(m.dblVar1StopMax, 1000);
  EXPECT_EQ(m.intVar1Nintv, 30);
  EXPECT_EQ(m.intVar2Count, 1);
  EXPECT_EQ(m.dblVar2[0], -1);
  EXPECT_EQ(m.dblConst1, 200);
  EXPECT_EQ(m.dblConst1Min, 2);
  EXPECT_EQ(m.dblConst1Max, 1000);
  EXPECT_EQ(m.dblConst2, 6.3);
  EXPECT_EQ(m.dblConst2Min, 0);
  EXPECT_EQ(m.dblConst2Max, 19.5);
  EXPECT_EQ(m.dblDelay, 0);
  // The boxes show the new set-up.
  EXPECT_EQ(f.txtMeasStart.text, "2");
  EXPECT_EQ(f.txtMeasStop.text, "200");
  EXPECT_EQ(f.txtMeasNintv.text, "30");
  EXPECT_EQ(f.txtVar2.text, "-1");
  EXPECT_EQ(f.txtConst2.text, "6.3");
  // Graph presets of an anode sweep.
  const auto& g = s.app.st.graph;
  EXPECT_EQ(g.intXcol, 6);
  EXPECT_EQ(g.strXname, "Anode Voltage (V)");
  EXPECT_EQ(g.dblXmax, 200);
  EXPECT_EQ(g.dblXmaxLimit, 1000);
  EXPECT_EQ(g.dblY1max, 200);
  EXPECT_EQ(f.txtXmax.text, "200");
}

TEST(SelectMeas, PresetsByTypeAndVersion) {
  struct Case {
    int version, type;
    double start, startMin, stop, stopMax;
    int nintv;
    double delay;
    int xcol, xmajor, xmajorDef;
    double xmax, ymax;
    bool const2Shown;
  };
  const Case cases[] = {
      {2, kTypeVgVa, -10, -100, 0, 100, 10, 0, 4, 10, 6, 0, 10, true},
      {2, kTypeVgVaEqVs, -10, -100, 0, 100, 10, 0, 4, 10, 6, 0, 10, false},
      {2, kTypeVaEqVsVg, 2, 2, 200, 1000, 10, 0, 6, 4, 4, 200, 10, false},
      {1, kTypeVsVg, 2, 2, 200, 300, 10, 0, 5, 4, 4, 200, 10, true},
      {3, kTypePosVgVa, 0, 0, 20, 50, 10, 0, 5, 4, 4, 20, 10, true},
      {3, kTypeVaPosVg, 0, 0, 20, 50, 30, 0, 6, 4, 4, 20, 200, true},
      {2, kTypeVhVg, 0, 0, 6.3, 19.5, 10, 1, 3, 7, 5, 7, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " type " << c.type);
    MainSetup s(c.version, c.type);
    const auto& m = s.app.st.meas;
    const auto& g = s.app.st.graph;
    EXPECT_EQ(m.dblVar1Start, c.start);
    EXPECT_EQ(m.dblVar1StartMin, c.startMin);
    EXPECT_EQ(m.dblVar1Stop, c.stop);
    EXPECT_EQ(m.dblVar1StopMax, c.stopMax);
    EXPECT_EQ(m.intVar1Nintv, c.nintv);
    EXPECT_EQ(m.dblDelay, c.delay);
    EXPECT_EQ(g.intXcol, c.xcol);
    EXPECT_EQ(g.intXmajor, c.xmajor);
    EXPECT_EQ(g.intXmajorDef, c.xmajorDef);
    EXPECT_EQ(g.dblXmax, c.xmax);
    EXPECT_EQ(g.dblXmaxDef, c.xmax);
    EXPECT_EQ(g.dblY1max, c.ymax);
    EXPECT_EQ(g.dblY2max, c.ymax);
    EXPECT_EQ(g.dblY1maxDef, 200);
    EXPECT_EQ(g.intY1major, 10);
    EXPECT_EQ(g.intY1majorDef, 4);
    EXPECT_EQ(s.app.ui.Form1.txtConst2.visible, c.const2Shown);
    EXPECT_EQ(s.app.ui.Form1.lblNameConst2.visible, c.const2Shown);
  }
}

TEST(SelectMeas, VgLowNarrowsTheGridLimits) {
  MainSetup s(2, kTypeVgVa);
  s.app.st.meas.dblVar1Start = -50;  // the user's value is discarded
  s.app.ui.Form1.ChkVglow.value = true;
  SelectMeas(s.app);
  const auto& m = s.app.st.meas;
  EXPECT_EQ(m.dblVar1Start, -5);
  EXPECT_EQ(m.dblVar1Stop, 0);
  EXPECT_EQ(m.dblVar1StartMin, -10);
  EXPECT_EQ(m.dblVar1StopMax, 5);
  EXPECT_EQ(s.app.st.graph.dblXmin, -5);
  EXPECT_EQ(s.app.st.graph.dblXmaxLimit, 5);
}

TEST(SelectMeas, ExternalHeaterSupplyRaisesTheHeaterLimit) {
  MainSetup s(2, kTypeVhVa);
  s.app.ui.Form1.chkExtVheat.value = true;
  s.app.st.meas.dblExtVheat = 30;
  SelectMeas(s.app);
  EXPECT_EQ(s.app.st.meas.dblVar1StopMax, 30);
  EXPECT_EQ(s.app.st.meas.dblConst1, 0);  // Vg as Const1 of type 9
}

TEST(SelectMeas, EmptiesTheLiveBlockKeepsTheStoredAndRedraws) {
  MainSetup s;
  auto& mx = s.app.st.mx;
  mx(0, 0) = 1;
  mx(1000, 0) = 2;
  mx(2000, 0) = 1;
  s.app.st.blnCompliance = true;
  s.Select(kTypeVaVs);
  EXPECT_EQ(mx(0, 0), -1);
  EXPECT_EQ(mx(2000, 0), -1);
  EXPECT_EQ(mx(1000, 0), 2);
  EXPECT_FALSE(s.app.st.blnCompliance);
  EXPECT_EQ(s.draws, 1);
}

TEST(SelectMeas, HeaterVoltageSurvivesAChangeOfType) {
  MainSetup s(2, kTypeVgVa);  // Const2 is "Vh"
  s.app.st.meas.dblConst2 = 4;
  CheckMeasFields(s.app);
  EXPECT_EQ(s.app.st.meas.dblHeaterSave, 4);
  s.Select(kTypeVgVaEqVs);  // Const1 is "Vh"
  EXPECT_EQ(s.app.st.meas.dblConst1, 4);
  s.app.st.meas.dblConst1 = 12.6;
  CheckMeasFields(s.app);
  s.Select(kTypeVaVg);
  EXPECT_EQ(s.app.st.meas.dblConst2, 12.6);
}

TEST(FillMeasTypeList, ThirteenCaptionsAndNoDrawingDuringStartUp) {
  TestApp t;
  int draws = 0;
  t.app.drawPicture = [&](App& a) {
    if (a.st.blnFormReady) ++draws;
  };
  FillMeasTypeList(t.app);
  const auto& c = t.app.ui.Form1.cboMeasType;
  ASSERT_EQ(c.items.size(), 13u);
  EXPECT_EQ(c.items[0], "I (Vg , Va) with Vs, Vh constant");
  EXPECT_EQ(c.items[12], "I (Va , Vg) with Vs, Vh constant (Schade FB)");
  EXPECT_EQ(c.listIndex, 0);
  EXPECT_EQ(t.app.st.meas.intMeasType, 0);
  EXPECT_EQ(t.app.ui.Form1.txtNameVar1.text, "   Vg");
  EXPECT_EQ(draws, 0);
}

// CheckMeasFields: one correction per call, in the fixed order.
TEST(CheckMeasFields, EachFailureItsMessageAndCorrection) {
  struct Case {
    const char* name;
    int version, type;
    std::function<void(MeasurementSetup&)> edit;
    const char* message;
    std::function<bool(const MeasurementSetup&)> corrected;
  };
  const Case cases[] = {
      {"start above stop", 2, kTypeVaVg, [](auto& m) { m.dblVar1Start = 100; m.dblVar1Stop = 50; },
       "Var1 Start has to less than Stop value",
       [](auto& m) { return m.dblVar1Start == 2 && m.dblVar1Stop == 1000; }},
      {"start equal to stop", 2, kTypeVaVg, [](auto& m) { m.dblVar1Start = 50; m.dblVar1Stop = 50; },
       "Var1 Start has to less than Stop value",
       [](auto& m) { return m.dblVar1Start == 2 && m.dblVar1Stop == 1000; }},
      {"stop above max", 1, kTypeVaVg, [](auto& m) { m.dblVar1Stop = 301; },
       "Var1 Stop value has to be less than 300", [](auto& m) { return m.dblVar1Stop == 300; }},
      {"start below min", 2, kTypeVgVa, [](auto& m) { m.dblVar1Start = -100.5; },
       "Var1 Start value has to be larger than -100", [](auto& m) { return m.dblVar1Start == -100; }},
      {"no intervals", 2, kTypeVaVg, [](auto& m) { m.intVar1Nintv = 0; },
       "The number of steps in Var1 has to be larger than one", [](auto& m) { return m.intVar1Nintv == 30; }},
      {"too many intervals", 2, kTypeVaVg, [](auto& m) { m.intVar1Nintv = 101; },
       "The number of intervals in Var1 has to be smaller than 100", [](auto& m) { return m.intVar1Nintv == 30; }},
      {"const1 low", 2, kTypeUltraLinearVa, [](auto& m) { m.dblConst1 = -0.1; },
       "Const1 has to be larger than 0", [](auto& m) { return m.dblConst1 == 0; }},
      {"const1 high", 2, kTypeVaVs, [](auto& m) { m.dblConst1 = 150; },
       "Const1 has to be less than 100", [](auto& m) { return m.dblConst1 == 100; }},
      {"delay negative", 2, kTypeVaVg, [](auto& m) { m.dblDelay = -1; },
       "Dealy has to be larger than 0", [](auto& m) { return m.dblDelay == 0; }},
      {"delay long", 2, kTypeVaVg, [](auto& m) { m.dblDelay = 30001; },
       "Delay has to be less than 30000", [](auto& m) { return m.dblDelay == 30000; }},
      {"ext heater low", 2, kTypeVaVg, [](auto& m) { m.dblExtVheat = 0.5; },
       "Heater voltage has to be at least 1V ", [](auto& m) { return m.dblExtVheat == 19.5; }},
      {"ext heater high", 2, kTypeVaVg, [](auto& m) { m.dblExtVheat = 41; },
       "Heater voltage must be less than 40V", [](auto& m) { return m.dblExtVheat == 19.5; }},
      {"schade feedback zero", 2, kTypeSchade, [](auto& m) { m.dblConst2 = 0; },
       "Const2 has to be larger than 0.000001", [](auto& m) { return m.dblConst2 == 0.000001; }},
      {"heater above 19.5", 2, kTypeVaVg, [](auto& m) { m.dblConst2 = 20; },
       "Const2 has to be less than 19.5", [](auto& m) { return m.dblConst2 == 19.5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainSetup s(c.version, c.type);
    c.edit(s.app.st.meas);
    CheckMeasFields(s.app);
    ASSERT_EQ(s.msg.shown.size(), 1u);
    EXPECT_EQ(s.msg.shown[0].text, c.message);
    EXPECT_EQ(s.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(c.corrected(s.app.st.meas));
    // The boxes show the corrected set-up.
    EXPECT_EQ(s.app.ui.Form1.txtMeasStop.text, FieldText(s.app.st.meas.dblVar1Stop));
    EXPECT_EQ(s.app.ui.Form1.txtConst2.text, FieldText(s.app.st.meas.dblConst2));
  }
}

TEST(CheckMeasFields, OneCorrectionPerCommitAndLimitsPass) {
  MainSetup s(1, kTypeVaVg);
  auto& m = s.app.st.meas;
  m.dblVar1Stop = 400;
  m.dblConst1 = 500;
  CheckMeasFields(s.app);
  EXPECT_EQ(s.msg.texts(), std::vector<std::string>{"Var1 Stop value has to be less than 300"});
  EXPECT_EQ(m.dblConst1, 500);  // reported at the next commit
  CheckMeasFields(s.app);
  EXPECT_EQ(s.msg.texts().back(), "Const1 has to be less than 300");
  EXPECT_EQ(m.dblConst1, 300);
  s.msg.clear();
  // Values on a limit, and one interval, pass.
  m.dblVar1Start = 2;
  m.dblVar1Stop = 300;
  m.intVar1Nintv = 1;
  m.dblConst1 = 2;
  m.dblDelay = 30000;
  m.dblExtVheat = 40;
  CheckMeasFields(s.app);
  EXPECT_TRUE(s.msg.shown.empty());
}

TEST(CheckMeasFields, HiddenConst2IsNotChecked) {
  MainSetup s(2, kTypeVaEqVsVg);
  s.app.st.meas.dblConst2 = -50;
  CheckMeasFields(s.app);
  EXPECT_TRUE(s.msg.shown.empty());
}

TEST(ProcessVar2String, RejectedTokensEachGetAMessage) {
  MainSetup s(1, kTypeVgVa);  // stepping Va, limits 2..300
  auto& f = s.app.ui.Form1;
  const auto& m = s.app.st.meas;
  f.txtVar2.text = "15 abc 25";
  ProcessVar2String(s.app);
  EXPECT_EQ(s.msg.texts(), std::vector<std::string>{"Stepping var contains non-numeric values"});
  ASSERT_EQ(m.intVar2Count, 2);
  EXPECT_EQ(m.dblVar2[0], 15);
  EXPECT_EQ(m.dblVar2[1], 25);
  EXPECT_EQ(f.txtVar2.text, "15 25");

  s.msg.clear();
  f.txtVar2.text = "-5";
  ProcessVar2String(s.app);
  EXPECT_EQ(s.msg.texts(), std::vector<std::string>{"Stepping var has to be larger than 2"});
  ASSERT_EQ(m.intVar2Count, 1);
  EXPECT_EQ(m.dblVar2[0], 200);  // the default alone
  EXPECT_EQ(f.txtVar2.text, "200");

  s.msg.clear();
  f.txtVar2.text = "100  400 50 50";  // an empty token, one too high, a duplicate
  ProcessVar2String(s.app);
  EXPECT_EQ(s.msg.texts(), (std::vector<std::string>{"Stepping var contains non-numeric values",
                                                     "Stepping var has to be smaller than 300"}));
  EXPECT_EQ(f.txtVar2.text, "100 50 50");
}

TEST(ProcessVar2String, EmptyTextGivesTheDefaultWithoutMessage) {
  MainSetup s(2, kTypeVaVg);
  s.app.ui.Form1.txtVar2.text = "";
  ProcessVar2String(s.app);
  EXPECT_TRUE(s.msg.shown.empty());
  EXPECT_EQ(s.app.st.meas.intVar2Count, 1);
  EXPECT_EQ(s.app.ui.Form1.txtVar2.text, "-1");
}

TEST(ProcessVar2String, KeepsTheFirst21ValuesAndSaysSoOnce) {
  MainSetup s(2, kTypeVaVg);  // stepping Vg, -100..100
  std::string text;
  for (int i = 1; i <= 24; ++i) text += (i > 1 ? " -" : "-") + std::to_string(i);
  s.app.ui.Form1.txtVar2.text = text + " x";
  ProcessVar2String(s.app);
  const auto& m = s.app.st.meas;
  ASSERT_EQ(m.intVar2Count, 21);
  EXPECT_EQ(m.dblVar2[20], -21);
  auto texts = s.msg.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Stepping var contains non-numeric values");
  EXPECT_EQ(texts[1], "At most 21 stepping values can be used; the last 3 values were dropped.");
  EXPECT_EQ(s.app.ui.Form1.txtVar2.text.substr(s.app.ui.Form1.txtVar2.text.size() - 4), " -21");
}

}  // namespace
}  // namespace kelvaro
