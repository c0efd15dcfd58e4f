// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "windows/graph_window_logic.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// Checks how the graph settings and the main form's controls stay in step. ReadGraphControls takes
// the controls into the settings, CheckGraphFields corrects one bad value per call and returns
// false when it did, and UpdateGraphFields writes the settings back as text. The fixture allows x
// from -50 to 300 while 0 to 200 is the default range, so a value can break a limit and be seen to
// return to the default instead.
struct SettingsFixture : ::testing::Test {
  test::TestApp t;
  App& app = t.app;
  GraphSettings& g = app.st.graph;
  void SetUp() override {
    g.dblXminLimit = -50;
    g.dblXmaxLimit = 300;
    g.dblXmin = 0;
    g.dblXmax = 200;
    g.dblXminDef = 0;
    g.dblXmaxDef = 200;
  }
};

TEST_F(SettingsFixture, EachCheckReportsAndCorrectsOneValue) {
  // set breaks one thing in a fresh application, and corrected tells whether the check repaired it
  // in the settings and, where looked at, in the box.
  struct Case {
    const char* what;
    std::function<void(GraphSettings&, Form1Controls&)> set;
    std::string message;
    std::function<bool(const GraphSettings&, const Form1Controls&)> corrected;
  };
  // Range ends return to their defaults, not to the limit: an x maximum of 400 becomes 200, not
  // 300. Equal ends count as reversed, as with 5 and 5. Tick counts are clamped instead, 12 to 10
  // and -3 to 1. A degree of 30 comes back as 10, while -2 gives way to the 4 in use.
  const Case cases[] = {
      {"X reversed", [](auto& g, auto&) { g.dblXmin = 50; g.dblXmax = 20; }, "X-min has to less than X-max",
       [](auto& g, auto& f) { return g.dblXmin == 0 && g.dblXmax == 200 && f.txtXmin.text == "0" && f.txtXmax.text == "200"; }},
      {"X max", [](auto& g, auto&) { g.dblXmax = 400; }, "X-max has to be less than 300",
       [](auto& g, auto& f) { return g.dblXmax == 200 && f.txtXmax.text == "200"; }},
      {"X min", [](auto& g, auto&) { g.dblXmin = -60; }, "X-min has to be larger than -50",
       [](auto& g, auto&) { return g.dblXmin == 0; }},
      {"Y1 reversed", [](auto& g, auto&) { g.dblY1min = 5; g.dblY1max = 5; }, "Y1-min has to less than Y1-max",
       [](auto& g, auto&) { return g.dblY1min == 0 && g.dblY1max == 200; }},
      {"Y1 max", [](auto& g, auto&) { g.dblY1max = 2000000; }, "Y1-max has to be less than 1000000",
       [](auto& g, auto& f) { return g.dblY1max == 200 && f.txtY1max.text == "200"; }},
      {"Y1 min", [](auto& g, auto&) { g.dblY1min = -5; }, "Y1-min has to be larger than 0",
       [](auto& g, auto& f) { return g.dblY1min == 0 && f.txtY1min.text == "0"; }},
      {"Y2 reversed", [](auto& g, auto&) { g.dblY2min = 9; g.dblY2max = 1; }, "Y2-min has to less than Y2-max",
       [](auto& g, auto&) { return g.dblY2min == 0 && g.dblY2max == 200; }},
      {"Y2 max", [](auto& g, auto&) { g.dblY2max = 1e7; }, "Y2-max has to be less than 1000000",
       [](auto& g, auto&) { return g.dblY2max == 200; }},
      {"Y2 min", [](auto& g, auto&) { g.dblY2minDef = 0.5; g.dblY2min = 0.25; }, "Y2-min has to be larger than 0.5",
       [](auto& g, auto&) { return g.dblY2min == 0.5; }},
      {"X ticks 0", [](auto& g, auto&) { g.intXmajor = 0; }, "Major ticks has to be >=1",
       [](auto& g, auto& f) { return g.intXmajor == 1 && f.txtXmajor.text == "1"; }},
      {"X ticks 12", [](auto& g, auto&) { g.intXmajor = 12; }, "Minor ticks has to be =< 10",
       [](auto& g, auto&) { return g.intXmajor == 10; }},
      {"Y1 ticks", [](auto& g, auto&) { g.intY1major = -3; }, "Major ticks has to be >=1",
       [](auto& g, auto&) { return g.intY1major == 1; }},
      {"Y2 ticks", [](auto& g, auto&) { g.intY2major = 11; }, "Minor ticks has to be =< 10",
       [](auto& g, auto&) { return g.intY2major == 10; }},
      {"degree 30", [](auto&, auto& f) { f.txtDegree.text = "30"; }, "Degree has to be =< 25",
       [](auto&, auto& f) { return f.txtDegree.text == "10"; }},
      {"degree -2", [](auto& g, auto& f) { g.intDegree = 4; f.txtDegree.text = "-2"; }, "Degree has to be >= 0",
       [](auto& g, auto& f) { return f.txtDegree.text == "4" && g.intDegree == 4; }},
  };
  for (const Case& c : cases) {
    // A fresh application each time keeps one case's repairs out of the next. Only the x limits
    // are set on it; the 0 and 200 that corrections return to are the settings' own initial
    // defaults.
    test::TestApp fresh;
    App& a = fresh.app;
    a.st.graph.dblXminLimit = -50;
    a.st.graph.dblXmaxLimit = 300;
    c.set(a.st.graph, a.ui.Form1);
    EXPECT_FALSE(CheckGraphFields(a)) << c.what;
    EXPECT_EQ(fresh.msg.texts(), std::vector<std::string>{c.message}) << c.what;
    ASSERT_FALSE(fresh.msg.shown.empty());
    EXPECT_EQ(fresh.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(c.corrected(a.st.graph, a.ui.Form1)) << c.what;
  }
}

TEST_F(SettingsFixture, OneProblemPerCommit) {
  // Three bad settings for three calls: the reversed x range goes first, then the Y1 maximum, then
  // the Y2 ticks. Each call leaves the later ones as they are, and only the fourth returns true.
  g.dblXmin = 50;
  g.dblXmax = 20;
  g.dblY1max = 5e6;
  g.intY2major = 0;
  EXPECT_FALSE(CheckGraphFields(app));
  EXPECT_EQ(g.dblY1max, 5e6);
  EXPECT_FALSE(CheckGraphFields(app));
  EXPECT_EQ(g.dblY1max, 200);
  EXPECT_EQ(g.intY2major, 0);
  EXPECT_FALSE(CheckGraphFields(app));
  EXPECT_TRUE(CheckGraphFields(app));
  EXPECT_EQ(t.msg.texts(), (std::vector<std::string>{"X-min has to less than X-max", "Y1-max has to be less than 1000000",
                                                     "Major ticks has to be >=1"}));
}

TEST_F(SettingsFixture, DegreeRoundsHalvesToEvenBeforeTheLimit) {
  // Rounding comes before the comparison with 25: cut to 25 this text would pass, but as 26 it is
  // refused.
  app.ui.Form1.txtDegree.text = "25.5";  // 26
  EXPECT_FALSE(CheckGraphFields(app));
  app.ui.Form1.txtDegree.text = "24.5";  // 24
  EXPECT_TRUE(CheckGraphFields(app));
  app.ui.Form1.txtDegree.text = "three";  // left to the commit's number check
  EXPECT_TRUE(CheckGraphFields(app));
  EXPECT_EQ(t.msg.texts().size(), 1u);
}

TEST_F(SettingsFixture, UpdateWritesFieldTexts) {
  g.dblXmax = 0.5;
  g.dblXmin = -0.25;
  g.intXmajor = 3;
  g.dblY1max = 1.0 / 3;
  g.dblY2min = 1234567;
  // Writing does no checking: 1234567 is above the 1000000 allowed for Y2's maximum, yet it
  // appears as it stands, in plain digits. A third is written with fifteen digits.
  UpdateGraphFields(app);
  const auto& f = app.ui.Form1;
  EXPECT_EQ(f.txtXmax.text, "0.5");
  EXPECT_EQ(f.txtXmin.text, "-0.25");
  EXPECT_EQ(f.txtXmajor.text, "3");
  EXPECT_EQ(f.txtY1max.text, "0.333333333333333");
  EXPECT_EQ(f.txtY2min.text, "1234567");
}

TEST_F(SettingsFixture, ControlsAreReadIntoTheSettings) {
  auto& f = app.ui.Form1;
  f.cboY1Var.listIndex = 3;
  f.cboY2Var.listIndex = 6;
  f.cboY1Marker.listIndex = 0;
  f.cboY2Line.listIndex = 4;
  f.cboY2Scale.listIndex = 3;
  f.cboXScale.listIndex = 1;
  f.chkColor.value = false;
  f.chkGrid.value = false;
  f.chkKeepPlot.value = true;
  f.optTitleOff.value = false;
  f.optTitleGraph.value = true;
  f.txtTitle.text = "ECC83";
  f.txtDegree.text = "7";
  f.txtPmax.text = "1.5";
  ReadGraphControls(app);
  EXPECT_EQ(g.intY1Var, 3);
  EXPECT_EQ(g.intY2Var, 6);
  EXPECT_EQ(g.intY1Marker, 0);
  EXPECT_EQ(g.intY2Line, 4);
  EXPECT_EQ(g.intY2Scale, 3);
  EXPECT_EQ(g.intXScale, 1);
  EXPECT_FALSE(g.blnColor);
  EXPECT_FALSE(g.blnGrid);
  EXPECT_TRUE(g.blnKeepPlot);
  EXPECT_EQ(g.intTitlePos, kTitleGraph);
  EXPECT_EQ(g.strTitle, "ECC83");
  EXPECT_EQ(g.intDegree, 7);
  EXPECT_EQ(g.dblPmax, 1.5);
  // Texts that are not numbers, and degrees the fit cannot take, keep what is in use.
  for (const char* bad : {"", "abc", "1e999", "-1", "26"}) {
    f.txtDegree.text = bad;
    f.txtPmax.text = bad;
    ReadGraphControls(app);
    EXPECT_EQ(g.intDegree, 7) << bad;
  }
  EXPECT_EQ(g.dblPmax, 26);  // "26" is a fine Pmax
  // The standard number parsers accept this word, and a NaN compares false with any limit, so a
  // range test alone might not keep it out.
  f.txtPmax.text = "nan";
  ReadGraphControls(app);
  EXPECT_EQ(g.dblPmax, 26);
}

}  // namespace
}  // namespace kelvaro
