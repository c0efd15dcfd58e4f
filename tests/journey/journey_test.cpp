// SPDX-License-Identifier: GPL-3.0-or-later
// One user's session from an empty working directory to the saved plot,
// through the real windows on the simulated instrument. Every file written is
// compared with its layout, and the messages shown with the ones expected.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <cctype>
#include <cmath>

#include "graph/curves.h"
#include "common/number_text.h"
#include "journey_rig.h"
#include "shell/app_state.h"
#include "support/fakes.h"
#include "text_layout.h"
#include "windows/main_window_logic.h"

namespace kelvaro::journey {
namespace {

constexpr const char* kCalFile = "Kelvaro_6p1.cal";

// The text a box or label of a window shows.
std::string Shown(QWidget* window, const char* name) {
  auto* w = window ? window->findChild<QWidget*>(name) : nullptr;
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  ADD_FAILURE() << "no box or label " << name;
  return {};
}

bool AboveHundredth(const std::string& text) {
  double v = 0;
  return ParseNumber(text, v) && v > 0.01;
}

// A results line of a report: name and value, the share of the nominal from
// column 30 when the nominal is set, the formula from column 65.
void ResultLine(Layout& t, QWidget* w, const std::string& a, const char* proc, const char* nom,
                const std::string& unit, const std::string& formula) {
  t.put(a).moveTo(30);
  if (nom && AboveHundredth(Shown(w, nom))) t.put(Shown(w, proc) + " % of nominal " + Shown(w, nom) + unit);
  t.moveTo(65).put(formula.empty() ? " " : formula).endLine();
}

// The triode report as the window's texts say it must read, without the date
// and time that open its first line.
std::string ExpectedTriodeReport(QWidget* w) {
  Layout t;
  t.put("  Kelvaro3, GUI  V3.11  Triode Quick Test").endLine();
  t.put(" ").endLine().put(Shown(w, "txtTitle")).endLine().put(" ").endLine();
  for (int s = 1; s <= 2; ++s) {
    std::string n = std::to_string(s);
    t.put("SECTION " + n).endLine().put(" ").endLine().put("Test conditions:").endLine();
    std::string va = "txtVa" + n, vaStep = va + "Step", vaProc = va + "Proc";
    t.put("Va  : " + Shown(w, va.c_str()) + " (V)").moveTo(30);
    t.put("Swing +/- " + Shown(w, vaStep.c_str()) + " V" + " (" + Shown(w, vaProc.c_str()) + "%)").endLine();
    t.put("Vg  : " + Shown(w, "txtVg") + " (V)").moveTo(30);
    t.put("Swing +/- " + Shown(w, "txtVgStep") + " V" + " (" + Shown(w, "txtVgProc") + "%)").endLine();
    t.put(" ").endLine().put("Test results:").endLine();
    std::string ia = "lblIa" + n, iaNom = "txtIa" + n + "Nom", iaProc = "lblIa" + n + "Proc";
    ResultLine(t, w, "Ia  : " + Shown(w, ia.c_str()) + " (mA)", iaProc.c_str(), iaNom.c_str(), " (mA)", "");
    std::string ra = "lblVa" + n + "Ia" + n, raUnit = ra + "ohm", raProc = "lblRa" + n + "Proc";
    ResultLine(t, w, "Ra  : " + Shown(w, ra.c_str()) + " " + Shown(w, raUnit.c_str()), raProc.c_str(), "txtRaNom",
               " (kohm)", "Ra = dVa/dIa");
    std::string gm = "lblIa" + n + "Vg", gmUnit = gm + "mA", gmProc = "lblGm" + n + "Proc";
    ResultLine(t, w, "Gm  : " + Shown(w, gm.c_str()) + " " + Shown(w, gmUnit.c_str()), gmProc.c_str(), "txtGmNom",
               " (mA/V)", "Gm = dIa/dVg");
    std::string mu = "lblMu" + n, muProc = mu + "Proc";
    ResultLine(t, w, "mu  : " + Shown(w, mu.c_str()) + " " + "(-)", muProc.c_str(), "txtMuNom", " (-)",
               "mu = Gm*Ra");
    t.put(" ").endLine().put(" ").endLine();
  }
  return t.text();
}

// A date followed by a time of day (h:mm or hh:mm:ss) in any local form.
bool LooksLikeDateAndTime(const std::string& s) {
  std::size_t colon = s.find(':');
  if (colon == std::string::npos || colon < 3 || colon + 2 >= s.size()) return false;
  auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(s[i])) != 0; };
  if (!digit(colon - 1) || !digit(colon + 1) || !digit(colon + 2)) return false;
  std::size_t blank = s.rfind(' ', colon);
  if (blank == std::string::npos) return false;
  for (std::size_t i = 0; i < blank; ++i)
    if (digit(i)) return true;
  return false;
}

// Checks one report in `text` from `at`: a date and time, then the expected
// lines. Returns where the next report would start.
std::size_t ExpectReportAt(const std::string& text, std::size_t at, const std::string& expected) {
  std::size_t head = text.find("  Kelvaro3, GUI", at);
  EXPECT_NE(head, std::string::npos) << "no report heading after byte " << at;
  if (head == std::string::npos) return text.size();
  std::string stamp = text.substr(at, head - at);
  EXPECT_TRUE(LooksLikeDateAndTime(stamp)) << "date and time: \"" << stamp << "\"";
  EXPECT_EQ(stamp.find('\n'), std::string::npos) << stamp;
  EXPECT_EQ(text.substr(head, expected.size()), expected);
  std::size_t end = head + expected.size();
  // After the usual lines: the tube, its heater and the verdict, up to
  // a line with one blank.
  EXPECT_EQ(text.compare(end, 11, "Tube type: "), 0) << text.substr(end, 40);
  std::size_t blank = text.find("\r\n \r\n", end);
  EXPECT_NE(blank, std::string::npos);
  EXPECT_NE(text.substr(end, blank - end).find("\r\nVerdict  : "), std::string::npos);
  return blank == std::string::npos ? text.size() : blank + 5;
}

// A snapshot of what a set-up file must bring back.
struct Kept {
  MeasurementSetup meas;
  GraphSettings graph;
  QuickTestSettings qt;
  std::vector<std::array<double, 7>> rows;  // live block, then stored block
  std::string title, var2, y1, y2;
};

std::vector<std::array<double, 7>> BlockRows(const MeasurementMatrix& mx, int first) {
  std::vector<std::array<double, 7>> out;
  for (int r = first; r < first + 1000; ++r) {
    std::array<double, 7> row{};
    for (int c = 0; c < 7; ++c) row[c] = mx(r, c);
    out.push_back(row);
    if (std::lround(mx(r, 0)) <= 0) break;
  }
  return out;
}

Kept Snapshot(Rig& j) {
  Kept k{j.app().st.meas, j.app().st.graph, j.app().st.qt, BlockRows(j.app().st.mx, 0), {}, {}, {}, {}};
  auto stored = BlockRows(j.app().st.mx, 1000);
  k.rows.insert(k.rows.end(), stored.begin(), stored.end());
  k.title = Shown(j.main(), "txtTitle");
  k.var2 = Shown(j.main(), "txtVar2");
  k.y1 = j.find<QComboBox>("cboY1Var")->currentText().toStdString();
  k.y2 = j.find<QComboBox>("cboY2Var")->currentText().toStdString();
  return k;
}

// Curves of the live block: the number of curves and the points of the last.
void Census(const MeasurementMatrix& mx, int first, int& curves, int& points) {
  curves = points = 0;
  long last = 0;
  for (int r = first; r < first + 1000 && std::lround(mx(r, 0)) > 0; ++r) {
    if (std::lround(mx(r, 0)) != last) {
      ++curves;
      points = 0;
      last = std::lround(mx(r, 0));
    }
    ++points;
  }
}

// The export layouts of the three "Save Data" buttons.
std::string ExpectedList(const App& app, int first, int col, const std::string& title, int xcol) {
  const auto& mx = app.st.mx;
  int c = 0, p = 0;
  Census(mx, first, c, p);
  Layout t;
  t.put(" " + app.ui.Form1.lblNameVar1.caption + " (V)  ").tab(16).put(title).endLine().put(" ").endLine();
  int r = first;
  for (int m = 1; m <= c; ++m) {
    t.put(" " + app.ui.Form1.lblNameVar2.caption + " = " + Num(app.st.meas.dblVar2[m - 1], 1) + " V").endLine();
    for (int l = 0; l < p; ++l, ++r) t.put(Num(mx(r, xcol), 2)).zone().put(Num(mx(r, col), 3)).endLine();
    t.put(" ").endLine();
  }
  return t.text();
}

std::string ExpectedBlock(const App& app, int first, int col, const std::string& title, int xcol) {
  const auto& mx = app.st.mx;
  int c = 0, p = 0;
  Census(mx, first, c, p);
  Layout t;
  t.put(" " + app.ui.Form1.lblNameVar1.caption + " (V)  ").tab(16).put(title).endLine();
  for (int m = 1; m <= c; ++m)
    t.tab(15 * m + 1).put(app.ui.Form1.lblNameVar2.caption + " = " + Num(app.st.meas.dblVar2[m - 1], 1) + " V");
  t.put(" ").endLine();
  for (int l = 1; l <= p; ++l) {
    t.put(Num(mx(first + l - 1, xcol), 2) + "  ");
    for (int m = 1; m <= c; ++m) t.tab(15 * m).put(Num(mx(first + (m - 1) * p + l - 1, col), 3));
    t.put(" ").endLine();
  }
  return t.text();
}

std::string ExpectedMatrix(const App& app) {
  const auto& mx = app.st.mx;
  Layout t;
  t.put("Point    Curve     Ia (mA)        Is (mA)       Vg (V)          Va (V)         Vs (V)         Vf (V)")
      .endLine();
  int j = 0, i = 0;
  long last = 0;
  for (int r = 0; r < 1000 && std::lround(mx(r, 0)) > 0; ++r) {
    if (r == 0 || std::lround(mx(r, 0)) != last) {
      ++j;
      i = 0;
    }
    last = std::lround(mx(r, 0));
    ++i;
    t.tab(1).put(std::to_string(i)).tab(10).put(std::to_string(j));
    const int cols[] = {1, 2, 4, 6, 5, 3};
    for (int k = 0; k < 6; ++k) t.tab(20 + 15 * k).put(Num(mx(r, cols[k]), 2));
    t.endLine();
  }
  return t.text();
}

// Opens "Save Data", picks the quantity and the layout, exports to `path`.
void Export(Rig& j, int option, bool addText, const char* button, const fs::path& path) {
  j.click("cmdSave");
  QWidget* w = j.form("frmSaveData");
  ASSERT_TRUE(w && w->isVisible());
  std::string opt = "Option1" + std::to_string(option);
  j.click(w, opt.c_str());
  auto* add = j.in<QCheckBox>(w, "chkAddText");
  if (add->isChecked() != addText) j.click(add);
  j.dialog.paths.push_back(path.string());
  j.click(w, button);
  EXPECT_EQ(j.form("frmSaveData"), nullptr) << "the window closes after an export";
}

// Pixels near (x, y) that are mostly green.
// A pixel within a few pixels of (x, y) close to `colour` (lines are drawn
// smoothly, so the shade varies a little).
bool ColourNear(const QImage& img, double x, double y, QColor colour) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      QPoint p(int(std::lround(x)) + dx, int(std::lround(y)) + dy);
      if (!img.rect().contains(p)) continue;
      QColor c = img.pixelColor(p);
      if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
          std::abs(c.blue() - colour.blue()) < 40)
        return true;
    }
  return false;
}

// Where a point of the X and Y1 axes lands on the plot image.
QPointF PlotPixel(const GraphSettings& g, double x, double y, QSize size) {
  double ux = (x - g.dblXmin) * 1000 / (g.dblXmax - g.dblXmin);
  double uy = (y - g.dblY1min) * 1000 / (g.dblY1max - g.dblY1min);
  return {(ux + 200) * size.width() / 1500, (1200 - uy) * size.height() / 1400};
}

TEST(Journey, OneSessionFromAnEmptyFolderToTheSavedPlot) {
  Rig j;
  ASSERT_TRUE(fs::is_empty(j.dir.path()));

  // First start: the calibration file is created, with its message.
  j.start();
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{"A new calibration file has been created"});
  ASSERT_TRUE(fs::exists(j.file(kCalFile)));
  bool bad = false;
  auto calLines = CrLfLines(test::ReadFile(j.file(kCalFile)), bad);
  EXPECT_FALSE(bad) << "every line of the calibration file ends with CR LF";
  EXPECT_GT(calLines.size(), 10u);
  const std::string calBytes = test::ReadFile(j.file(kCalFile));
  Rig::screenshot(j.main(), "journey_start.png");

  // The set-up of an anode family: Va swept, three grid voltages.
  j.choose("cboMeasType", "I (Va , Vg) with Vs, Vh constant");
  j.type("txtMeasStart", "10");
  j.type("txtMeasStop", "310");
  j.type("txtMeasNintv", "10");
  j.type("txtVar2", "-1 -2 -3");
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(j.app().st.meas.intVar2Count, 3);
  EXPECT_EQ(j.app().st.graph.intXcol, 6);

  // Heater on: ping, ramp, then the button offers the sweep.
  j.click("cmdMeasStart");
  EXPECT_EQ(j.buttonText("cmdMeasStart"), "Measure Curve");
  EXPECT_EQ(j.app().st.intMeasStat, kReady);
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{});

  // A sweep over curves not yet saved (Store does not save them) asks
  // first; the recorder answers Yes.
  auto sweep = [&j](const char* shot, bool overUnsaved = false) {
    j.click("cmdMeasStart");
    if (overUnsaved) {
      EXPECT_EQ(j.takeMessages(), std::vector<std::string>{kMeasureOverUnsavedCurves});
    }
    EXPECT_EQ(j.buttonText("cmdMeasStart"), "Measure Curve");
    EXPECT_EQ(j.app().st.intMeasStat, kReady);
    int c = 0, p = 0;
    Census(j.app().st.mx, 0, c, p);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(p, 11);
    EXPECT_EQ(std::lround(j.app().st.mx(33, 0)), 0) << "the list ends after the last point";
    Rig::screenshot(j.main(), shot);
  };
  sweep("journey_sweep1.png");
  auto first = BlockRows(j.app().st.mx, 0);

  // Store, then a second sweep compared with the stored one on Y2.
  j.click("cmdStore");
  EXPECT_EQ(BlockRows(j.app().st.mx, 1000).size(), first.size());
  for (std::size_t r = 0; r < first.size(); ++r)
    for (int c = 0; c < 7; ++c) EXPECT_EQ(j.app().st.mx(1000 + int(r), c), first[r][c]) << r << "," << c;
  j.choose("cboY2Var", "  stored Ia");
  EXPECT_EQ(j.app().st.graph.intY2Var, 6);
  sweep("journey_sweep2_stored.png", true);
  EXPECT_EQ(j.app().st.mx(1000, 1), first[0][1]) << "the sweep leaves the stored block alone";

  // The fit on Y1 and its slope on Y2: 100 rows per curve in the derived block.
  j.choose("cboY1Var", "  Ia fit");
  j.choose("cboY2Var", "  dIa/dV");
  {
    const auto& mx = j.app().st.mx;
    for (int c = 1; c <= 3; ++c)
      for (int r = 0; r < 100; ++r) ASSERT_EQ(std::lround(mx(2000 + (c - 1) * 100 + r, 0)), c) << r;
    EXPECT_LE(std::lround(mx(2300, 0)), 0) << "the derived block ends after three curves";
    EXPECT_EQ(mx(2000, 6), j.app().st.graph.dblXmin);
    // The fit follows the first measured curve inside its measured range.
    int checked = 0;
    for (int g = 2000; g < 2100; ++g) {
      double va = mx(g, 6);
      for (int r = 0; r < 10; ++r) {
        if (va < mx(r, 6) || va > mx(r + 1, 6)) continue;
        double ia = mx(r, 1) + (va - mx(r, 6)) * (mx(r + 1, 1) - mx(r, 1)) / (mx(r + 1, 6) - mx(r, 6));
        EXPECT_NEAR(mx(g, 1), ia, 0.1 * std::fabs(ia) + 0.2) << "fit at Va " << va;
        ++checked;
      }
    }
    EXPECT_GT(checked, 10);
  }
  Rig::screenshot(j.main(), "journey_fit.png");
  j.choose("cboY1Var", "  Ia");
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{});

  // A triode quick test with nominal values, then its report, new and appended.
  j.click("cmdQT");
  QWidget* qt = j.form("frmQTtriode");
  ASSERT_TRUE(qt && qt->isVisible());
  j.type(qt, "txtVg", "-1.5");
  j.type(qt, "txtRaNom", "60");
  j.type(qt, "txtGmNom", "1.6");
  j.type(qt, "txtMuNom", "100");
  j.type(qt, "txtIa1Nom", "1");
  j.type(qt, "txtIa2Nom", "0");
  auto* title = j.in<QLineEdit>(qt, "txtTitle");
  title->setFocus(Qt::MouseFocusReason);
  for (char c : std::string("sample 1")) j.key(title, 0, QString(QChar(c)));
  Pump();
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{});
  j.click(qt, "cmdTest");
  EXPECT_EQ(qt::WithoutMnemonic(j.in<QPushButton>(qt, "cmdTest")->text()), "Test");
  EXPECT_EQ(j.app().st.intMeasStat, kReady);
  EXPECT_NE(Shown(qt, "lblIa1"), "- - -");
  EXPECT_NE(Shown(qt, "lblMu2"), "- - -");
  Rig::screenshot(qt, "journey_quicktest.png");
  const fs::path report = j.file("tubes.txt");
  j.dialog.paths.push_back(report.string());
  j.click(qt, "cmdReport");
  const std::string expected = ExpectedTriodeReport(qt);
  std::string text = test::ReadFile(report);
  EXPECT_EQ(ExpectReportAt(text, 0, expected), text.size()) << text;
  CrLfLines(text, bad);
  EXPECT_FALSE(bad);
  EXPECT_NE(text.find("\r\nsample 1\r\n"), std::string::npos);
  EXPECT_NE(expected.find(" % of nominal 60 (kohm)"), std::string::npos) << "the nominal Ra is reported";
  EXPECT_EQ(expected.find(" % of nominal 0 (mA)"), std::string::npos) << "a nominal of 0 has no share";
  j.click(qt, "chkAppend");
  j.dialog.paths.push_back(report.string());
  j.click(qt, "cmdReport");
  std::string twice = test::ReadFile(report);
  std::size_t next = ExpectReportAt(twice, 0, expected);
  EXPECT_EQ(ExpectReportAt(twice, next, expected), twice.size()) << "the second report follows the first";
  qt->close();
  Pump();
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{});

  // The quick test used the live block: measure the family again for the
  // distortion analysis.
  sweep("journey_sweep3.png", true);
  QImage before = j.program->plotCanvas()->image().copy();  // no load line yet
  j.click("cmdDistortion");
  QWidget* dist = j.form("frmDist");
  ASSERT_TRUE(dist && dist->isVisible());
  j.type(dist, "txtRload", "100");  // a load for the small currents of this triode
  j.type(dist, "txtVgrid", "-2");
  j.type(dist, "txtVsign", "0.5");
  j.click(dist, "cmdAnalyze");
  // Curves 1 V apart are coarse for a 0.5 V signal: the results come with a
  // warning that says so.
  const std::vector<std::string> coarse = j.takeMessages();
  ASSERT_EQ(coarse.size(), 1u);
  EXPECT_NE(coarse[0].find("coarse for a signal of 0.5 V peak"), std::string::npos) << coarse[0];
  EXPECT_FALSE(j.app().dist.blnError);
  {
    // The operating point lies on the load line: Va = Vsupply - Ia Rload,
    // within the rounding of the Ia shown (2 decimals times 100 kohm).
    double ia = 0, va = 0;
    ASSERT_TRUE(ParseNumber(Shown(dist, "lblIaDC"), ia)) << Shown(dist, "lblIaDC");
    ASSERT_TRUE(ParseNumber(Shown(dist, "lblVaDC"), va)) << Shown(dist, "lblVaDC");
    EXPECT_GT(ia, 0);
    EXPECT_NEAR(va, 300 - ia * 100, 0.5 + 0.01);
  }
  Rig::screenshot(dist, "journey_distortion.png");
  Rig::screenshot(j.main(), "journey_loadline.png");

  // "curves.txt": 17 blocks of a heading and 41 lines, zones of 14 columns.
  {
    auto lines = CrLfLines(test::ReadFile(j.file("curves.txt")), bad);
    EXPECT_FALSE(bad);
    ASSERT_EQ(lines.size(), 17u * 42u);
    const auto& mx = j.app().st.mx;
    int onCurves = 0;
    for (int b = 0; b < 17; ++b) {
      int vg = -16 + b;
      Layout head;
      head.put("Vg = ").zone().put(PrintText(vg));
      EXPECT_EQ(lines[b * 42], head.text());
      for (int k = 0; k <= 40; ++k) {
        const std::string& l = lines[b * 42 + 1 + k];
        ASSERT_GE(l.size(), 16u) << l;
        EXPECT_EQ(l.substr(0, 14), (Layout().put(PrintText(10 * k)).zone().text())) << l;
        double ia = 0;
        ASSERT_TRUE(ParseNumber(l.substr(14), ia)) << l;
        EXPECT_EQ(l.back(), ' ');
        // On a measured curve the plane follows the readings.
        for (int c = 0; c < 3; ++c) {
          int r0 = c * 11;
          if (std::fabs(mx(r0, 4) - vg) > 0.05) continue;
          for (int r = r0; r < r0 + 10; ++r) {
            double va = 10.0 * k;
            if (va < mx(r, 6) || va > mx(r + 1, 6)) continue;
            double want = mx(r, 1) + (va - mx(r, 6)) * (mx(r + 1, 1) - mx(r, 1)) / (mx(r + 1, 6) - mx(r, 6));
            EXPECT_NEAR(ia, want, 0.05 * std::fabs(want) + 0.05) << "Vg " << vg << " Va " << va;
            ++onCurves;
          }
        }
      }
    }
    EXPECT_GE(onCurves, 3 * 29) << "the measured range of each curve is in the table";
  }

  // The load line is on the plot in its colour outside the swing, where the
  // picture without the distortion window has none of it.
  {
    QImage with = j.program->plotCanvas()->image().copy();
    const QColor line = QColor::fromRgb(LoadLineColor(j.app().st.graph));
    const auto& g = j.app().st.graph;
    const auto& d = j.app().dist;
    int seen = 0, tried = 0;
    double h = (g.dblXmax - g.dblXmin) / 100;
    for (int i = 0; i < 100; i += 7) {
      double x = g.dblXmin + (i + 0.5) * h;
      double ia = (d.dblDistVsupply - x) / d.dblDistRload;
      if (ia <= g.dblY1min || ia >= g.dblY1max || (x >= d.dblDistVaMin && x <= d.dblDistVaMax)) continue;
      QPointF p = PlotPixel(g, x, ia, with.size());
      if (ColourNear(before, p.x(), p.y(), line)) continue;  // a curve or grid line of that colour is there anyway
      ++tried;
      seen += ColourNear(with, p.x(), p.y(), line);
    }
    EXPECT_GE(tried, 3) << g.dblXmin << ".." << g.dblXmax << " Y1 " << g.dblY1min << ".." << g.dblY1max << " swing "
                        << d.dblDistVaMin << ".." << d.dblDistVaMax << " " << d.dblDistVsupply << " " << d.dblDistRload;
    EXPECT_EQ(seen, tried) << "load line found at " << seen << " of " << tried << " places";
  }
  EXPECT_GT(j.app().dist.dblDistVaMax, j.app().dist.dblDistVaMin);

  // Save Setup, then a fresh start in the same folder.
  const Kept kept = Snapshot(j);
  const fs::path setup = j.file("family.kvs");
  j.dialog.paths.push_back(setup.string());
  j.click("cmdSaveSetup");
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{});
  ASSERT_TRUE(fs::exists(setup));
  CrLfLines(test::ReadFile(setup), bad);
  EXPECT_FALSE(bad);

  j.start();
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{}) << "the calibration file is there now";
  EXPECT_EQ(test::ReadFile(j.file(kCalFile)), calBytes);
  EXPECT_NE(Shown(j.main(), "txtVar2"), kept.var2);
  j.dialog.paths.push_back(setup.string());
  j.click("cmdOpenSetup");
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{});
  {
    const auto& st = j.app().st;
    EXPECT_EQ(st.meas.intMeasType, kept.meas.intMeasType);
    EXPECT_EQ(st.meas.intVar2Count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(st.meas.dblVar2[i], kept.meas.dblVar2[i]);
    EXPECT_EQ(st.meas.dblVar1Start, kept.meas.dblVar1Start);
    EXPECT_EQ(st.meas.dblVar1Stop, kept.meas.dblVar1Stop);
    EXPECT_EQ(st.meas.intVar1Nintv, kept.meas.intVar1Nintv);
    EXPECT_NEAR(st.meas.dblConst1, kept.meas.dblConst1, 5e-4);
    EXPECT_NEAR(st.meas.dblConst2, kept.meas.dblConst2, 5e-4);
    EXPECT_EQ(st.graph.intXcol, kept.graph.intXcol);
    EXPECT_EQ(st.graph.intY1Var, kept.graph.intY1Var);
    EXPECT_EQ(st.graph.intY2Var, kept.graph.intY2Var);
    EXPECT_EQ(st.graph.dblXmax, kept.graph.dblXmax);
    EXPECT_EQ(st.graph.dblY1max, kept.graph.dblY1max);
    EXPECT_EQ(st.graph.dblY2max, kept.graph.dblY2max);
    EXPECT_EQ(st.graph.intDegree, kept.graph.intDegree);
    EXPECT_EQ(st.qt.dblQTTVg, kept.qt.dblQTTVg);
    EXPECT_EQ(st.qt.dblQTTRaNom, kept.qt.dblQTTRaNom);
    EXPECT_EQ(Shown(j.main(), "txtTitle"), kept.title);
    EXPECT_EQ(Shown(j.main(), "txtVar2"), kept.var2);
    EXPECT_EQ(j.find<QComboBox>("cboY1Var")->currentText().toStdString(), kept.y1);
    EXPECT_EQ(j.find<QComboBox>("cboY2Var")->currentText().toStdString(), kept.y2);
    // Both curve blocks, to the thousandth the file keeps.
    auto rows = BlockRows(st.mx, 0);
    auto stored = BlockRows(st.mx, 1000);
    rows.insert(rows.end(), stored.begin(), stored.end());
    ASSERT_EQ(rows.size(), kept.rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (int c = 0; c < 7; ++c) EXPECT_NEAR(rows[r][c], kept.rows[r][c], 5e-4) << "row " << r << " col " << c;
  }
  Rig::screenshot(j.main(), "journey_reopened.png");

  // The three exports.
  const int xcol = j.app().st.graph.intXcol;
  Export(j, 0, true, "cmdSaveList", j.file("list.kvd"));
  EXPECT_EQ(test::ReadFile(j.file("list.kvd")), ExpectedList(j.app(), 0, 1, "Ia (mA)", xcol));
  {
    auto lines = CrLfLines(test::ReadFile(j.file("list.kvd")), bad);
    EXPECT_FALSE(bad);
    EXPECT_EQ(lines.size(), 2u + 3u * (1u + 11u + 1u));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " Va (V)        Ia (mA)");
    EXPECT_EQ(lines[2], " Vg = -1  V");
  }
  Export(j, 5, true, "cmdSaveBlock", j.file("stored.kvd"));
  EXPECT_EQ(test::ReadFile(j.file("stored.kvd")), ExpectedBlock(j.app(), 1000, 1, "Ia stored (mA)", xcol));
  {
    auto lines = CrLfLines(test::ReadFile(j.file("stored.kvd")), bad);
    EXPECT_EQ(lines.size(), 2u + 11u);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "               Vg = -1  V     Vg = -2  V     Vg = -3  V ");
  }
  Export(j, 0, true, "cmdSaveMeasMX", j.file("matrix.kvd"));
  EXPECT_EQ(test::ReadFile(j.file("matrix.kvd")), ExpectedMatrix(j.app()));
  EXPECT_EQ(CrLfLines(test::ReadFile(j.file("matrix.kvd")), bad).size(), 1u + 33u);
  EXPECT_EQ(j.takeMessages(), std::vector<std::string>{});

  // Save Plot through "Save As ...": the picture as shown, at its size.
  j.click("cmdSavePlot");
  QWidget* sp = j.form("frmSavePlot");
  ASSERT_TRUE(sp && sp->isVisible());
  const fs::path bmp = j.file("plot.bmp");
  j.dialog.paths.push_back(bmp.string());
  j.click(sp, "cmdSavePlot1");
  EXPECT_EQ(j.form("frmSavePlot"), nullptr);
  EXPECT_EQ(test::ReadFile(bmp).substr(0, 2), "BM");
  QImage saved(QString::fromStdString(bmp.string()));
  ASSERT_EQ(saved.size(), QSize(551, 361));
  QImage shown = j.program->plotCanvas()->image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown) << "the file holds the plot as drawn";

  // Every dialog of the session opened in the working directory.
  for (const auto& d : j.dialog.dirs) EXPECT_EQ(fs::path(d), j.dir.path()) << d;
  j.takeMessages();
  EXPECT_EQ(j.all, (std::vector<std::string>{"A new calibration file has been created", kMeasureOverUnsavedCurves,
                                             kMeasureOverUnsavedCurves, coarse[0]}));
  EXPECT_EQ(test::ReadFile(j.file(kCalFile)), calBytes) << "nobody rewrote the calibration file";
}

}  // namespace
}  // namespace kelvaro::journey
