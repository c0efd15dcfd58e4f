// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/setup_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/text_file.h"
#include "measure/measurement_setup.h"
#include "windows/main_window_logic.h"
#include "windows/startup.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using test::ReadFile;

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t a = 0, b; (b = bytes.find("\r\n", a)) != std::string::npos; a = b + 2) out.push_back(bytes.substr(a, b - a));
  return out;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\r\n";
  return s;
}

// A program after start-up, with its own working directory.
struct Started {
  test::TestApp t;
  App& app = t.app;
  Started() {
    StartUp(app);
    t.msg.clear();
  }
  std::string Save(const std::string& name) {
    auto p = t.dir.path() / name;
    t.dialog.paths.push_back(p.string());
    SaveSetupFile(app);
    return ReadFile(p);
  }
  void Load(const std::filesystem::path& p) {
    t.dialog.paths.push_back(p.string());
    LoadSetupFile(app);
  }
  void LoadBytes(const std::string& bytes) {
    auto p = t.dir.path() / "in.kvs";
    std::ofstream(p, std::ios::binary) << bytes;
    Load(p);
  }
};

// Every part of a set-up away from its start value.
void MakeEverythingNonDefault(App& app) {
  auto& f = app.ui.Form1;
  auto& m = app.st.meas;
  auto& g = app.st.graph;
  m.dblExtVheat = 24.5;
  f.chkExtVheat.value = true;
  ChkExtVheat_Click(app);  // confirmed by the recorder's default Yes
  f.ChkVglow.value = true;
  f.cboMeasType.select(2);
  CboMeasType_Click(app);
  m.dblVar1Start = 10;
  m.dblVar1Stop = 312.125;
  m.intVar1Nintv = 20;
  f.chkMeasLog.value = true;
  m.dblConst1 = 250.5;
  m.dblConst2 = 6.3;
  m.dblDelay = 2;
  m.intVar2Count = 3;
  m.dblVar2[0] = -1;
  m.dblVar2[1] = -2.5;
  m.dblVar2[2] = -4;
  f.cboIaRange.select(3);
  f.cboIsRange.select(5);
  f.cboAverage.select(2);
  f.cboCompliance.select(4);
  f.chkBeep.value = true;
  f.cboY1Var.select(2);
  f.cboY2Var.select(1);
  f.cboY1Marker.select(3);
  f.cboY2Marker.select(2);
  f.cboY1Line.select(3);
  f.cboY2Line.select(4);
  f.cboXScale.select(1);
  f.cboY1Scale.select(1);
  f.cboY2Scale.select(1);
  g.dblXmin = 5;
  g.dblXmax = 350;
  g.dblY1min = 0.5;
  g.dblY1max = 42.25;
  g.dblY2min = 1;
  g.dblY2max = 7.5;
  g.intXmajor = 7;
  g.intY1major = 3;
  g.intY2major = 9;
  f.txtDegree.text = "5";
  f.txtPmax.text = "12.5";
  f.chkKeepPlot.value = true;
  f.chkColor.value = false;
  f.chkGrid.value = false;
  f.optTitleOff.value = false;
  f.optTitleGraph.value = true;
  f.txtTitle.text = "  ECC83, run \"2\"";
  for (int i = 0; i <= 20; ++i) app.st.intPin[i] = (i * 5) % 15;
  auto& q = app.st.qt;
  q.intQTtype = 2;
  double v = 1.001;
  for (double* d : {&q.dblQTTVa1, &q.dblQTTVa1Proc, &q.dblQTTVa2, &q.dblQTTVa2Proc, &q.dblQTTVg, &q.dblQTTVgProc,
                    &q.dblQTTIa1Nom, &q.dblQTTIa2Nom, &q.dblQTPVa, &q.dblQTPVaProc, &q.dblQTPVs, &q.dblQTPVsProc,
                    &q.dblQTPVg, &q.dblQTPVgProc, &q.dblQTPIaNom, &q.dblQTPIsNom, &q.dblQTPRaNom, &q.dblQTPGmNom,
                    &q.dblQTPMuNom, &q.dblQTTRaNom, &q.dblQTTGmNom, &q.dblQTTMuNom})
    *d = (v += 3.25);
  app.ui.frmQTtriode.chkAppend.value = true;
  app.ui.frmQTpentode.chkAppend.value = false;
  auto& mx = app.st.mx;
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c <= 6; ++c) mx(1000 + r, c) = c == 0 ? 1 + r / 3 : r * 10.5 + c * 0.125;
    mx(1000 + r, 4) = -0.5 * r;
  }
  mx(1006, 0) = 0;
  mx(1006, 1) = 3.25;  // the end row is kept with its values
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c <= 6; ++c) mx(r, c) = c == 0 ? 1 : r + c / 1000.0;
  mx(4, 0) = -1;
}

TEST(SetupFile, RoundTripReproducesEverything) {
  Started a;
  MakeEverythingNonDefault(a.app);
  std::string saved = a.Save("a.kvs");
  ASSERT_TRUE(a.t.msg.shown.size() == 1 && a.t.msg.shown[0].question) << "only the heater-supply question";
  EXPECT_EQ(a.t.dialog.filters.back(), "Kelvaro setup-file (*.kvs)|*.kvs");

  Started b;
  b.Load(a.t.dir.path() / "a.kvs");
  // The differing heater source is confirmed like a click; nothing else is asked or reported.
  ASSERT_EQ(b.t.msg.texts(), std::vector<std::string>{
                                 "Changing the heater supply source will force a restart of the GUI. Do you want to continue?"});
  const auto& x = a.app;
  const auto& y = b.app;
  EXPECT_EQ(y.st.meas.intMeasType, 2);
  EXPECT_EQ(y.ui.Form1.cboMeasType.listIndex, 2);
  EXPECT_TRUE(y.ui.Form1.chkExtVheat.value);
  EXPECT_TRUE(y.ui.Form1.txtVheat.visible);
  EXPECT_DOUBLE_EQ(y.st.meas.dblExtVheat, 24.5);
  EXPECT_DOUBLE_EQ(y.st.meas.dblVar1Stop, 312.125);
  EXPECT_DOUBLE_EQ(y.st.meas.dblConst1, 250.5);
  EXPECT_EQ(y.st.meas.intVar2Count, 3);
  EXPECT_DOUBLE_EQ(y.st.meas.dblVar2[1], -2.5);
  EXPECT_TRUE(y.ui.Form1.ChkVglow.value);
  EXPECT_DOUBLE_EQ(y.st.meas.dblVar2Min, -10) << "the type was selected with the file's Vg low";
  EXPECT_TRUE(y.ui.Form1.chkMeasLog.value);
  EXPECT_EQ(y.ui.Form1.txtVar2.text, "-1 -2.5 -4") << "the loaded values are shown";
  EXPECT_EQ(y.ui.Form1.txtMeasStop.text, "312.125");
  EXPECT_EQ(y.ui.Form1.cboCompliance.listIndex, 4);
  EXPECT_EQ(y.ui.Form1.cboY2Line.listIndex, 4);
  EXPECT_DOUBLE_EQ(y.st.graph.dblY1max, 42.25);
  EXPECT_EQ(y.st.graph.intY2major, 9);
  EXPECT_EQ(y.ui.Form1.txtY1max.text, "42.25");
  EXPECT_EQ(y.ui.Form1.txtPmax.text, "12.5");
  EXPECT_TRUE(y.ui.Form1.optTitleGraph.value);
  EXPECT_FALSE(y.ui.Form1.optTitleOff.value);
  EXPECT_EQ(y.ui.Form1.txtTitle.text, "  ECC83, run \"2\"");
  EXPECT_EQ(y.st.intPin, x.st.intPin);
  EXPECT_EQ(y.st.qt.intQTtype, 2);
  EXPECT_DOUBLE_EQ(y.st.qt.dblQTTMuNom, x.st.qt.dblQTTMuNom);
  EXPECT_TRUE(y.ui.frmQTtriode.window.loaded);
  EXPECT_FALSE(y.ui.frmQTtriode.window.visible);
  EXPECT_TRUE(y.ui.frmQTtriode.chkAppend.value);
  EXPECT_FALSE(y.ui.frmQTpentode.chkAppend.value);
  for (int r = 0; r <= 6; ++r)
    for (int c = 0; c <= 6; ++c) EXPECT_NEAR(y.st.mx(1000 + r, c), x.st.mx(1000 + r, c), 5e-4) << r << "," << c;
  for (int r = 0; r <= 4; ++r)
    for (int c = 0; c <= 6; ++c) EXPECT_NEAR(y.st.mx(r, c), x.st.mx(r, c), 5e-4) << r << "," << c;
  EXPECT_EQ(y.st.mx(1007, 0), -1);

  // Saved again, the file is the same to the byte.
  EXPECT_EQ(b.Save("b.kvs"), saved);

  // Loading it once more, with the heater source already right, asks nothing.
  b.t.msg.clear();
  b.Load(a.t.dir.path() / "a.kvs");
  EXPECT_TRUE(b.t.msg.shown.empty());
}

TEST(SetupFile, LinesFollowTheFileLayout) {
  Started s;
  s.app.st.intPin[7] = 3;
  s.app.ui.Form1.txtPmax.text = "0.0625";  // 62.5 thousandths: ties go to even
  s.app.ui.Form1.txtTitle.text = "";
  auto lines = Lines(s.Save("l.kvs"));
  // Fresh state: one stepping value, empty blocks.
  ASSERT_EQ(lines.size(), 19u + 1 + 6 + 3 + 9 + 6 + 3 + 3 + 3 + 3 + 1 + 5 + 21 + 20 + 1 + 23 + 2 + 11 + 1 + 2 + 1 + 2 + 1);
  EXPECT_EQ(lines[0], " 19500        external heater voltage (*1000)");
  EXPECT_EQ(lines[2], " 0            system variable 3");
  EXPECT_EQ(lines[19], " 200000       stepping variable:   1 ");
  auto find = [&](const std::string& label) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].size() > 14 && lines[i].substr(14) == label) return i;
    return lines.size();
  };
  EXPECT_EQ(lines[find("Pmax ")], " 62           Pmax ");
  std::size_t off = find("title off flag");
  EXPECT_EQ(lines[off + 1], " 0            title top flag");
  EXPECT_EQ(lines[off + 2], " 0            title top flag");
  EXPECT_EQ(lines[off + 3], "") << "an empty title is an empty line";
  EXPECT_EQ(lines[find("pinning position  7 ")], " 3            pinning position  7 ");
  EXPECT_EQ(lines[find("pinning position  0 ") + 21], " 0            spare variable  1 ");
  EXPECT_EQ(lines[find("Quick Test: triode nominal Mu (*1000)") + 1], " 0 ") << "bare Append lines";
  // An empty block is written as its one end row.
  std::size_t stored = find("number of points in stored curve");
  EXPECT_EQ(lines[stored], " 1            number of points in stored curve");
  EXPECT_EQ(lines[stored + 1], "-1   0   0   0   0   0   0 ");
  EXPECT_EQ(lines.back(), "-1             -1 means this is the end of file");
  // ... and reads back as an empty block, replacing the curves held before.
  s.app.st.mx(1000, 0) = 5;
  s.app.st.mx(1001, 0) = -1;
  s.Load(s.t.dir.path() / "l.kvs");
  EXPECT_TRUE(s.t.msg.shown.empty());
  EXPECT_LE(s.app.st.mx.marker(1000), 0);

  MeasurementMatrix mx;
  mx(5, 0) = 1;
  mx(5, 1) = 2.5;
  mx(5, 3) = 6.3;
  mx(5, 4) = -0.5;
  mx(5, 5) = 100;
  mx(5, 6) = 150;
  EXPECT_EQ(RowLine(mx, 5), " 1   2500   0   6300  -500   100000   150000 ");
}

TEST(SetupFile, MarkerWithMinusOneEndsTheFileQuietly) {
  Started src;
  MakeEverythingNonDefault(src.app);
  auto lines = Lines(src.Save("full.kvs"));
  std::vector<std::size_t> markers;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("means this is not yet") != std::string::npos) markers.push_back(i);
  ASSERT_EQ(markers.size(), 3u);

  for (int k = 0; k < 3; ++k) {
    Started dst;
    dst.t.msg.answers.push_back(true);
    auto& mx = dst.app.st.mx;
    mx(1000, 0) = 9;  // a stored curve from before
    mx(1001, 0) = -1;
    std::vector<std::string> cut(lines.begin(), lines.begin() + markers[k]);
    cut.push_back("-1");
    dst.LoadBytes(Join(cut));
    for (auto& msg : dst.t.msg.shown) EXPECT_TRUE(msg.question) << msg.text;
    EXPECT_EQ(dst.app.st.meas.intMeasType, 2) << k;
    EXPECT_EQ(dst.app.st.intPin, src.app.st.intPin) << k;
    EXPECT_EQ(dst.app.st.qt.intQTtype, k == 0 ? 1 : 2) << k;
    EXPECT_EQ(dst.app.ui.frmQTtriode.chkAppend.value, k > 0) << k;
    EXPECT_EQ(mx(1000, 0), k < 2 ? 9 : 1) << k;
    EXPECT_EQ(mx(0, 0), -1) << "the live block was emptied by the type selection, " << k;
  }
}

TEST(SetupFile, DamagedFilesLoadUpToTheDamageAndSayWhere) {
  Started src;
  MakeEverythingNonDefault(src.app);
  const auto lines = Lines(src.Save("good.kvs"));
  auto at = [&](const std::string& label) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].size() > 14 && lines[i].substr(14) == label) return i;
    ADD_FAILURE() << label;
    return std::size_t{0};
  };
  const std::size_t stored = at("number of points in stored curve");
  const std::size_t live = at("number of points in actual curve");
  struct Case {
    const char* what;
    std::size_t line;  // 0-based line that is damaged
    std::string replacement;  // "<cut>": the file ends before this line
    std::function<void(const App&)> check;
  };
  const std::vector<Case> cases = {
      {"cut short", 30, "<cut>", [](const App& a) { EXPECT_EQ(a.st.meas.intMeasType, 2); }},
      {"no number", at("Variable 1 number of intervals"), "ten", [](const App& a) {
         EXPECT_DOUBLE_EQ(a.st.meas.dblVar1Stop, 312.125);  // read before the damage
         EXPECT_EQ(a.st.meas.intVar1Nintv, 30);             // the type's default
       }},
      {"type out of range", at("measurement type"), " 13            measurement type",
       [](const App& a) { EXPECT_EQ(a.st.meas.intMeasType, 0); }},
      {"stop beyond the type's limit", at("Variable 1 Stop (*1000)"), " 5000000      Variable 1 Stop (*1000)",
       [](const App& a) { EXPECT_LE(a.st.meas.dblVar1Stop, a.st.meas.dblVar1StopMax); }},
      {"too many stepping values", at("number of stepping variables"), " 22           number of stepping variables",
       [](const App& a) { EXPECT_EQ(a.st.meas.intVar2Count, 1); }},
      {"list position beyond its list", at("Y1 axis variable"), " 8            Y1 axis variable",
       [](const App& a) { EXPECT_EQ(a.ui.Form1.cboY1Var.listIndex, 1); }},
      {"pin beyond its list", at("pinning position  5 "), " 15           pinning position  5 ",
       [](const App& a) {
         EXPECT_EQ(a.st.intPin[4], 5);
         EXPECT_EQ(a.st.intPin[5], 0);
       }},
      {"box state out of range", at("Grid check box"), " 7            Grid check box",
       [](const App& a) { EXPECT_TRUE(a.ui.Form1.chkGrid.value); }},
      {"more than 1000 rows", stored, " 1001         number of points in stored curve",
       [](const App& a) { EXPECT_EQ(a.st.mx(1000, 0), -1); }},
      {"row without seven numbers", stored + 3, " 1   2   3",
       [](const App& a) {
         EXPECT_EQ(a.st.mx(1001, 0), 1);  // two rows read, then ended
         EXPECT_EQ(a.st.mx(1002, 0), -1);
       }},
      {"live block cut short", live + 3, "<cut>",
       [](const App& a) {
         EXPECT_EQ(a.st.mx(1, 0), 1);
         EXPECT_EQ(a.st.mx(2, 0), -1);
         EXPECT_EQ(a.st.mx(1006, 0), 0);  // the stored block before it is complete
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Started dst;
    dst.t.msg.answers.push_back(true);
    auto bad = lines;
    if (c.replacement == "<cut>")
      bad.resize(c.line);
    else
      bad[c.line] = c.replacement;
    dst.LoadBytes(Join(bad));
    std::vector<std::string> warnings;
    for (auto& m : dst.t.msg.shown)
      if (!m.question) warnings.push_back(m.text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("in.kvs"), std::string::npos) << warnings[0];
    std::string lineRef = c.replacement == "<cut>" ? "after line " + std::to_string(c.line)
                                                   : "line " + std::to_string(c.line + 1);
    EXPECT_NE(warnings[0].find(lineRef), std::string::npos) << warnings[0];
    c.check(dst.app);
  }
}

TEST(SetupFile, OddInputNeverCrashes) {
  for (std::string bytes : {std::string(), std::string("\r\n\r\n"), std::string(5000, 'x'),
                            std::string("99999999999999999999\r\n"), std::string("\0\0\0", 3)}) {
    Started s;
    s.LoadBytes(bytes);
    EXPECT_EQ(s.t.msg.shown.size(), 1u);
    EXPECT_EQ(s.app.st.meas.intMeasType, 0);
  }
}

TEST(SetupFile, FailedSaveKeepsTheOldFile) {
  Started s;
  // The temporary name beside a 250-character name is too long for the file
  // system, so the write fails after the dialog.
  auto target = s.t.dir.path() / std::string(250, 'k');
  std::ofstream(target, std::ios::binary) << "old";
  s.t.dialog.paths.push_back(target.string());
  SaveSetupFile(s.app);
  EXPECT_EQ(ReadFile(target), "old");
  ASSERT_EQ(s.t.msg.shown.size(), 1u);
  EXPECT_NE(s.t.msg.shown[0].text.find("could not be written"), std::string::npos);

  // A value too large for its field is refused with its name, nothing written.
  s.t.msg.clear();
  s.app.ui.Form1.txtPmax.text = "1e12";
  EXPECT_EQ(s.Save("big.kvs"), "");
  EXPECT_FALSE(std::filesystem::exists(s.t.dir.path() / "big.kvs"));
  ASSERT_EQ(s.t.msg.shown.size(), 1u);
  EXPECT_NE(s.t.msg.shown[0].text.find("Pmax"), std::string::npos);
}

TEST(SetupFile, CancelAndRunningSweep) {
  Started s;
  int draws = 0;
  s.app.drawPicture = [&](App&) { ++draws; };
  LoadSetupFile(s.app);  // cancelled: still redrawn
  EXPECT_EQ(draws, 1);
  SaveSetupFile(s.app);  // cancelled: only the calibration file is there
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.t.dir.path()), {}), 1);
  s.Save("run.kvs");
  s.app.st.intMeasStat = kMeasuring;
  s.app.st.mx(0, 0) = 1;
  s.t.msg.clear();
  s.Load(s.t.dir.path() / "run.kvs");
  EXPECT_EQ(s.app.st.mx(0, 0), 1) << "the sweep's rows are left alone";
  ASSERT_EQ(s.t.msg.shown.size(), 1u);
  EXPECT_EQ(s.t.dialog.paths.size(), 1u) << "no dialog while measuring";
}

// Opening a set-up over curves measured since the last save asks first (No
// by default); No leaves everything as it was and opens no dialog. Saving or
// opening names the file in the main window's title.
TEST(SetupFile, OpenOverUnsavedCurvesAsksFirstAndTheTitleNamesTheFile) {
  Started s;
  s.Save("other.kvs");
  EXPECT_EQ(s.app.ui.Form1.window.caption, "Kelvaro (v6.1) - other.kvs");
  auto& mx = s.app.st.mx;
  for (int r = 0; r < 3; ++r) mx(r, 0) = 1, mx(r, 1) = 7 + r;
  mx(3, 0) = 0;
  s.app.st.blnCurvesUnsaved = true;  // as a sweep leaves it
  s.t.msg.clear();
  s.t.msg.answers = {false};
  s.Load(s.t.dir.path() / "other.kvs");
  ASSERT_EQ(s.t.msg.shown.size(), 1u);
  EXPECT_EQ(s.t.msg.shown[0].text, kOpenOverUnsavedCurves);
  EXPECT_TRUE(s.t.msg.shown[0].defaultNo);
  EXPECT_EQ(s.t.dialog.paths.size(), 1u) << "no dialog after No";
  EXPECT_EQ(mx(1, 1), 8);

  s.t.dialog.paths.clear();
  s.t.msg.clear();
  s.t.msg.answers = {true};
  s.Load(s.t.dir.path() / "other.kvs");
  EXPECT_EQ(s.t.msg.shown.size(), 1u);
  EXPECT_TRUE(s.app.st.mx.blockEmpty(0)) << "the file's empty live block is loaded";
  EXPECT_FALSE(s.app.st.blnCurvesUnsaved);

  // Nothing unsaved: no question.
  s.t.msg.clear();
  s.Load(s.t.dir.path() / "other.kvs");
  EXPECT_TRUE(s.t.msg.shown.empty());
}

}  // namespace
}  // namespace kelvaro
