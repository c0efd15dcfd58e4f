// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/setup_file_window_logic.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <fstream>

#include "common/text_file.h"
#include "windows/measure_setup_frame.h"
#include "windows/main_window_logic.h"
#include "windows/startup.h"
#include "support/fakes.h"
#include "windows/setup_file_window_logic.h"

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
  // Distinct values inside the quick-test window's limits (version 2, "Vg low").
  const double values[] = {300, 12.5, 280, 7.25, -3.5, 20, 1.25, 1.5, 250.5, 5, 200,
                           8,   -2,   15,  40,   6.5,  120, 9.5, 15, 62.5, 1.625, 100};
  int k = 0;
  for (double* d : {&q.dblQTTVa1, &q.dblQTTVa1Proc, &q.dblQTTVa2, &q.dblQTTVa2Proc, &q.dblQTTVg, &q.dblQTTVgProc,
                    &q.dblQTTIa1Nom, &q.dblQTTIa2Nom, &q.dblQTPVa, &q.dblQTPVaProc, &q.dblQTPVs, &q.dblQTPVsProc,
                    &q.dblQTPVg, &q.dblQTPVgProc, &q.dblQTPIaNom, &q.dblQTPIsNom, &q.dblQTPRaNom, &q.dblQTPGmNom,
                    &q.dblQTPMuNom, &q.dblQTTRaNom, &q.dblQTTGmNom, &q.dblQTTMuNom})
    *d = values[k++];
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

// A damaged file, or one holding a value the windows would not take if it
// were typed, is refused whole: one warning names the file and the line, and
// nothing of the set-up in use changes.
TEST(SetupFile, DamagedFilesAreRefusedWholeAndSayWhere) {
  Started src;
  MakeEverythingNonDefault(src.app);
  const auto lines = Lines(src.Save("good.kvs"));
  auto at = [&](const std::string& label) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].size() > 14 && lines[i].substr(14) == label) return i;
    ADD_FAILURE() << label;
    return std::size_t{0};
  };
  auto value = [](std::int64_t v, const std::string& label) { return ValueLine(v, label); };
  const std::size_t stored = at("number of points in stored curve");
  const std::size_t live = at("number of points in actual curve");
  const std::string qt = "Quick Test: triode ";
  struct Case {
    const char* what;
    std::size_t line;         // 0-based line that is damaged
    std::string replacement;  // "<cut>": the file ends before this line
    std::string where;        // how the warning names it ("" : "line N" of the damaged line)
  };
  const std::vector<Case> cases = {
      {"cut short", 30, "<cut>", "after line 30"},
      {"no number", at("Variable 1 number of intervals"), "ten", ""},
      {"type out of range", at("measurement type"), value(13, "measurement type"), ""},
      {"stop beyond the type's limit", at("Variable 1 Stop (*1000)"), value(5000000, "Variable 1 Stop (*1000)"), ""},
      {"too many stepping values", at("number of stepping variables"), value(22, "number of stepping variables"), ""},
      {"list position beyond its list", at("Y1 axis variable"), value(8, "Y1 axis variable"), ""},
      {"manual X axis beyond the type's limit", at("Xmax (*1000)"), value(1200000, "Xmax (*1000)"), ""},
      {"pin beyond its list", at("pinning position  5 "), value(15, "pinning position  5 "), ""},
      {"box state out of range", at("Grid check box"), value(7, "Grid check box"), ""},
      {"quick-test anode set-point 5000 V", at(qt + "anode voltage setpoint (*1000)"),
       value(5000000, qt + "anode voltage setpoint (*1000)"), ""},
      {"quick-test grid +50 V", at(qt + "grid voltage setpoint (*1000)"),
       value(50000, qt + "grid voltage setpoint (*1000)"), ""},
      {"quick-test step -900 %", at(qt + "anode voltage step in procenten (*1000)"),
       value(-900000, qt + "anode voltage step in procenten (*1000)"), ""},
      {"quick-test step past the anode range", at(qt + "screen voltage setpoint (*1000)"),
       value(990000, qt + "screen voltage setpoint (*1000)"), ""},
      {"quick-test nominal gm above 100", at(qt + "nominal tranconductance (*1000)"),
       value(100001, qt + "nominal tranconductance (*1000)"), ""},
      {"more than 1000 rows", stored, value(1001, "number of points in stored curve"), ""},
      {"row without seven numbers", stored + 3, " 1   2   3", ""},
      {"a sign inside a row field", stored + 2, " 1   5-3   0   6300  -500   100000   150000 ", ""},
      {"a plus inside a row field", stored + 2, " 1   7+9   0   6300  -500   100000   150000 ", ""},
      {"live block cut short", live + 3, "<cut>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Started dst;
    dst.app.st.mx(0, 0) = 1;  // a measured curve that must survive
    dst.app.st.mx(1, 0) = -1;
    dst.app.st.mx(1000, 0) = 2;
    dst.app.st.mx(1001, 0) = -1;
    dst.app.st.qt.dblQTTVa1 = 300;
    Redraw(dst.app);  // the load ends with a redraw, which scales the axes to the curves
    std::string before = dst.Save("before.kvs");
    const std::string caption = dst.app.ui.Form1.window.caption;
    const std::string stop = dst.app.ui.Form1.txtMeasStop.text;
    auto bad = lines;
    if (c.replacement == "<cut>")
      bad.resize(c.line);
    else
      bad[c.line] = c.replacement;
    dst.t.msg.clear();
    dst.LoadBytes(Join(bad));
    ASSERT_EQ(dst.t.msg.shown.size(), 1u) << "no question, one warning";
    const std::string& w = dst.t.msg.shown[0].text;
    EXPECT_EQ(dst.t.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_NE(w.find("in.kvs"), std::string::npos) << w;
    std::string where = !c.where.empty()                ? c.where
                        : c.replacement == "<cut>" ? "after line " + std::to_string(c.line)
                                                   : "line " + std::to_string(c.line + 1);
    EXPECT_NE(w.find(where), std::string::npos) << w;
    EXPECT_EQ(dst.app.ui.Form1.window.caption, caption) << "the title still names the file in use";
    EXPECT_EQ(dst.app.ui.Form1.txtMeasStop.text, stop);
    EXPECT_EQ(dst.Save("after.kvs"), before) << "nothing changed";
  }
}

// The engine writes and reads the file from records alone: what the record
// holds of the boxes is what the file holds, and a list position is held to
// the number of entries it is given, not to any window's list.
TEST(SetupFile, RecordsAloneWriteAndReadTheFile) {
  Started s;
  SetupFileRecord r = SetupFileRecordOf(s.app);  // a sound set-up to start from
  r.measLog = true;
  r.iaRange = 2;
  r.graphLists[6] = 1;
  r.degree = 4;
  r.title = "from the record";
  r.titleFlags = {false, true, false};
  r.pins[3] = 4;
  r.appendPentode = true;
  MeasurementMatrix mx;
  mx(0, 0) = 1;
  mx(0, 1) = 2.5;
  mx(1, 0) = -1;
  std::string text, problem;
  ASSERT_TRUE(SetupFileText(r, mx, text, problem)) << problem;

  SetupFileLists lists = SetupFileListsOf(s.app);
  SetupRecord back;
  ASSERT_TRUE(ReadSetupRecord(s.app.st.cal.intVersion, lists, Lines(text), back, problem)) << problem;
  EXPECT_TRUE(back.measLog);
  EXPECT_EQ(back.iaRange, 2);
  EXPECT_EQ(back.graphLists[6], 1);
  EXPECT_EQ(back.degree, 4);
  EXPECT_EQ(back.title, "from the record");
  EXPECT_EQ(back.titleFlags, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(back.pins[3], 4);
  EXPECT_TRUE(back.appendPentode);
  ASSERT_EQ(back.live.size(), 2u);
  EXPECT_EQ(back.live[0][1], 2500);
  MeasurementMatrix loaded;
  LoadSetupBlocks(back, loaded);
  EXPECT_DOUBLE_EQ(loaded(0, 1), 2.5);
  EXPECT_EQ(loaded(0, 7), 1) << "a loaded point counts as a good one";

  lists.iaRange = 2;
  EXPECT_FALSE(ReadSetupRecord(s.app.st.cal.intVersion, lists, Lines(text), back, problem));
  EXPECT_NE(problem.find("list position 2 for \"Ia Range\", beyond the 2 entries"), std::string::npos) << problem;
}

// A file made with the external heater supply, opened by a user who keeps
// the internal one (No to the question), is held to the internal supply's
// limits: a heater sweep up to 22 V is refused then, with nothing changed.
TEST(SetupFile, KeptHeaterSourceIsWhatTheFileIsCheckedWith) {
  struct Case {
    const char* what;
    double stop;
    bool loads;
  };
  for (const Case& c : {Case{"within 19.5 V", 12, true}, Case{"beyond 19.5 V", 22, false}}) {
    SCOPED_TRACE(c.what);
    Started src;
    auto& f = src.app.ui.Form1;
    src.app.st.meas.dblExtVheat = 24.5;
    f.chkExtVheat.value = true;
    ChkExtVheat_Click(src.app);
    f.cboMeasType.select(8);  // heater sweep
    CboMeasType_Click(src.app);
    src.app.st.meas.dblVar1Stop = c.stop;
    src.Save("ext.kvs");

    Started dst;
    std::string before = dst.Save("before.kvs");
    dst.t.msg.clear();
    dst.t.msg.answers.push_back(false);
    dst.Load(src.t.dir.path() / "ext.kvs");
    auto texts = dst.t.msg.texts();
    ASSERT_EQ(texts.size(), c.loads ? 1u : 2u);
    EXPECT_TRUE(dst.t.msg.shown[0].question);
    EXPECT_FALSE(dst.app.ui.Form1.chkExtVheat.value);
    if (c.loads) {
      EXPECT_EQ(dst.app.st.meas.intMeasType, 8);
      EXPECT_DOUBLE_EQ(dst.app.st.meas.dblVar1Stop, 12);
    } else {
      EXPECT_NE(texts[1].find("line 13 holds 22"), std::string::npos) << texts[1];
      EXPECT_EQ(dst.Save("after.kvs"), before) << "nothing changed, the heater voltage included";
    }
  }
}

// The ends of the quick-test window's ranges load: the step may reach the
// range end, the percentage may be 0, the nominal values their maxima.
TEST(SetupFile, QuickTestValuesAtTheirLimitsLoad) {
  Started src;
  auto& q = src.app.st.qt;
  q.dblQTTVa1 = 250;
  q.dblQTTVa1Proc = 99.2;  // 250 - 248 = 2 V, the lowest anode voltage
  q.dblQTTVa2 = 1000;
  q.dblQTTVa2Proc = 0;
  q.dblQTPVg = -50;
  q.dblQTPVgProc = 100;  // -50 + 50 = 0 V, the top of the grid range
  q.dblQTPGmNom = 100;
  q.dblQTTMuNom = 1000;
  std::string saved = src.Save("edge.kvs");
  Started dst;
  dst.Load(src.t.dir.path() / "edge.kvs");
  EXPECT_TRUE(dst.t.msg.shown.empty()) << dst.t.msg.texts()[0];
  EXPECT_DOUBLE_EQ(dst.app.st.qt.dblQTTVa1Proc, 99.2);
  EXPECT_DOUBLE_EQ(dst.app.st.qt.dblQTPVgProc, 100);
  EXPECT_EQ(dst.Save("again.kvs"), saved);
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

// A file far larger than any set-up is refused before it is read: one
// warning, nothing taken over.
TEST(SetupFile, OversizedFileIsRefusedUnread) {
  Started src;
  MakeEverythingNonDefault(src.app);
  std::string bytes = src.Save("big.kvs");
  while (bytes.size() <= kSetupFileMaxBytes) bytes += " 0            spare variable\r\n";
  Started dst;
  dst.LoadBytes(bytes);
  ASSERT_EQ(dst.t.msg.shown.size(), 1u);
  EXPECT_NE(dst.t.msg.shown[0].text.find("in.kvs"), std::string::npos);
  EXPECT_NE(dst.t.msg.shown[0].text.find("larger than 1 MB"), std::string::npos) << dst.t.msg.shown[0].text;
  EXPECT_EQ(dst.app.st.meas.intMeasType, 0);
}

TEST(SetupFile, FailedSaveKeepsTheOldFile) {
  Started s;
  // The disk fills after a few bytes of the new file (a file-size limit,
  // which holds for root too), so the write fails half-way.
  auto target = s.t.dir.path() / "kept.kvs";
  std::ofstream(target, std::ios::binary) << "old";
  s.t.dialog.paths.push_back(target.string());
  {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    SaveSetupFile(s.app);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
  }
  std::size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(s.t.dir.path())) files += e.path().extension() == ".tmp";
  EXPECT_EQ(files, 0u) << "no temporary file is left";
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
