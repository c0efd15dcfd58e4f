// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quicktest/quicktest_analysis.h"
#include "support/fakes.h"
#include "windows/quicktest_window_logic.h"

namespace kelvaro {
namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

// A triode test as the analysis leaves it: section 1 in range with
// nominals, section 2 partly out of range and not graded, one nominal at
// exactly 0.01.
struct TriodeTest {
  QuickTestSettings q;
  QuickTestResult r;
  TriodeTest() {
    q.dblQTTVa1 = 250; q.dblQTTVa1Proc = 10;
    q.dblQTTVa2 = 200; q.dblQTTVa2Proc = 10;
    q.dblQTTVg = -5; q.dblQTTVgProc = 10;
    q.dblQTTIa1Nom = 10; q.dblQTTIa2Nom = 0; q.dblQTTRaNom = 12; q.dblQTTGmNom = 2.2; q.dblQTTMuNom = 0.01;
    r.valid = true;
    r.vf = 6.3;
    r.figures = {{1, "Va", 250, 0},     {1, "Ia", 10, 10},   {1, "Ra", 12.5, 12},
                 {1, "gm", 2, 2.2},     {1, "mu", 25, 0.01}, {2, "Va", 200, 0},
                 {2, "Ia", 8.5, 0},     {2, "Ra", std::nullopt, 0}, {2, "gm", 0.35, 0},
                 {2, "mu", std::nullopt, 0}};
  }
};

// The usual lines come first, byte for byte: the figures rounded as the
// window shows them, a resistance out of range with the window's unit, a
// percentage only where the nominal as its box shows it lies above 0.01.
// The tube and its verdict follow them.
TEST(TriodeReport, MatchesTheExpectedFileByteForByte) {
  TriodeTest x;
  const std::string usual = test::ReadFile(kData / "triode_report.txt");
  const std::string report =
      ComposeTriodeReport(x.q, x.r, QTTolerances{}, {"ECC82 sample A", "ECC82", "A-1"}, "2024-01-02 03:04:05");
  ASSERT_GT(report.size(), usual.size());
  EXPECT_EQ(report.substr(0, usual.size()), usual);
  EXPECT_EQ(report.substr(usual.size()),
            "Tube type: ECC82\r\nLabel    : A-1\r\nVh       : 6.3 (V)\r\nVerdict  : FAIL\r\n"
            "  Ia  : PASS  100 % of nominal, tolerance +/- 20 %\r\n"
            "  Ra  : PASS  104 % of nominal, tolerance +/- 30 %\r\n"
            "  gm  : PASS  91 % of nominal, tolerance +/- 20 %\r\n"
            "  mu  : FAIL  250000 % of nominal, tolerance +/- 20 %\r\n \r\n");
}

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0, crlf;
  while ((crlf = s.find("\r\n", start)) != std::string::npos) {
    out.push_back(s.substr(start, crlf - start));
    start = crlf + 2;
  }
  EXPECT_EQ(start, s.size()) << "every line ends with CR LF";
  return out;
}

TEST(TriodeReport, NoResultShowsTheDesignTexts) {
  QuickTestSettings q;
  auto lines = Lines(ComposeTriodeReport(q, QuickTestResult{}, QTTolerances{}, {}, "D"));
  ASSERT_EQ(lines.size(), 30u + 5);
  EXPECT_EQ(lines[12], std::string("Ra  : - - - (kohm)").append(64 - 18, ' ') + "Ra = dVa/dIa");
  EXPECT_EQ(lines[13], std::string("Gm  : - - - (mA/V)").append(64 - 18, ' ') + "Gm = dIa/dVg");
  EXPECT_EQ(lines[32], "Vh       : - - - (V)");
  EXPECT_EQ(lines[33], "Verdict  : - - -");
}

TEST(PentodeReport, ColumnsAndFormulas) {
  QuickTestSettings q;
  q.dblQTPVa = 250; q.dblQTPVaProc = 10;
  q.dblQTPIaNom = 8;
  // Only the anode current in the result (not graded): every other figure
  // reads "- - -" with the window's design unit.
  QuickTestResult r;
  r.valid = true;
  r.figures = {{1, "Ia", 10, 0}};
  auto lines = Lines(ComposePentodeReport(q, r, QTTolerances{}, {}, "D T"));
  ASSERT_EQ(lines.size(), 23u + 5);
  EXPECT_EQ(lines[0], "D T  Kelvaro3, GUI  V3.11  Pentode Quick Test");
  EXPECT_EQ(lines[2], "");  // empty title
  EXPECT_EQ(lines[5], "Va  : 250 (V)                Swing +/- 25 V (10%)");
  EXPECT_EQ(lines[10], "Ia  : 10 (mA)                125 % of nominal 8 (mA)             ");
  EXPECT_EQ(lines[12], std::string("Ra  : - - - (ohm)").append(64 - 17, ' ') + "Ra  = dVa/dIa");
  EXPECT_EQ(lines[14], std::string("Gm1 : - - - (mA/V)").append(64 - 18, ' ') + "Gm1 = dIa/dVs");
  // Gms has no formula: blanks to column 64, then one blank.
  EXPECT_EQ(lines[17], std::string("Gms : - - - (mA/V)").append(64 - 18, ' ') + " ");
  EXPECT_EQ(lines[18].substr(64), "Rs  = dVs/dIs");
  EXPECT_EQ(lines[19].substr(64), "mu2 = Gms*Rs");
  EXPECT_EQ(lines[20].substr(64), "Gm2 = dIs/dVa");
  EXPECT_EQ(lines[21], " ");
  EXPECT_EQ(lines[22], " ");
}

// A guarded test shows what the analysis made of its points, and its
// verdict says they were not measured.
TEST(PentodeReport, GuardedFiguresShowTheAnalysisAndFail) {
  QuickTestSettings q;
  q.dblQTPIaNom = 8;
  QuickTestResult r;
  r.valid = true;
  QTFigure ia{1, "Ia", std::nullopt, 8};
  ia.guarded = true;
  ia.analysed = 0.5;
  r.figures = {ia};
  auto lines = Lines(ComposePentodeReport(q, r, QTTolerances{}, {}, "D"));
  EXPECT_EQ(lines[10], "Ia  : 0.5 (mA)               6 % of nominal 8 (mA)               ");
  EXPECT_EQ(lines[26], "Verdict  : FAIL");
  EXPECT_EQ(lines[27], "  Ia  : FAIL  out of range, tolerance +/- 20 %");
}

TEST(TriodeReport, PartPastItsColumnStartsANewLine) {
  QuickTestSettings q;
  q.dblQTTIa1Nom = 10;
  QuickTestResult r;
  r.valid = true;
  r.figures = {{1, "Ia", -1.23456789012345e100, 10}};
  auto lines = Lines(ComposeTriodeReport(q, r, QTTolerances{}, {}, "D"));
  EXPECT_EQ(lines[11], "Ia  : -1.23456789012345E+100 (mA)");
  // Part B passes column 65 in turn: the formula (one blank) goes below it.
  EXPECT_EQ(lines[12], std::string(29, ' ') + "-1.23456789012345E+101 % of nominal 10 (mA)");
  EXPECT_EQ(lines[13], std::string(65, ' '));
}

struct ReportFixture {
  test::TestApp t;
  std::filesystem::path file() const { return t.dir.path() / "tubes.txt"; }
  void report(bool append) {
    EnsureTriodeLoaded(t.app);
    t.app.ui.frmQTtriode.chkAppend.value = append;
    t.dialog.paths.push_back(file().string());
    ReportTriode(t.app);
  }
};

TEST(TriodeReport, WritesAnewOrAppendsAfterTheDialog) {
  ReportFixture f;
  { std::ofstream(f.file(), std::ios::binary) << "old\r\n"; }
  f.report(false);
  ASSERT_EQ(f.t.dialog.filters, std::vector<std::string>{"Kelvaro datafile (*.txt)|*.txt"});
  EXPECT_EQ(f.t.dialog.dirs[0], f.t.dir.path().string());
  std::string first = test::ReadFile(f.file());
  // "yyyy-mm-dd hh:mm:ss" then the heading.
  const std::string heading = "  Kelvaro3, GUI  V3.11  Triode Quick Test\r\n";
  ASSERT_GT(first.size(), 19 + heading.size());
  EXPECT_EQ(first.substr(19, heading.size()), heading);
  for (int i : {4, 7}) EXPECT_EQ(first[i], '-');
  EXPECT_EQ(first[10], ' ');
  for (int i : {13, 16}) EXPECT_EQ(first[i], ':');
  EXPECT_EQ(Lines(first).size(), 30u + 5);

  f.report(true);
  std::string both = test::ReadFile(f.file());
  EXPECT_EQ(both.size(), 2 * first.size());
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_TRUE(f.t.msg.shown.empty());
}

TEST(TriodeReport, CancelWritesNothing) {
  ReportFixture f;
  f.report(false);  // a file chosen once
  std::string before = test::ReadFile(f.file());
  f.t.dialog.paths.clear();
  ReportTriode(f.t.app);  // cancelled
  EXPECT_EQ(test::ReadFile(f.file()), before);
  EXPECT_EQ(f.t.dialog.filters.size(), 2u);
  EXPECT_TRUE(f.t.msg.shown.empty());
}

TEST(TriodeReport, UnwritableFileGetsAMessageAndKeepsTheOldOne) {
  ReportFixture f;
  auto dir = f.t.dir.path() / "gone";
  for (bool append : {false, true}) {
    f.t.msg.clear();
    f.t.dialog.paths.push_back((dir / "r.txt").string());
    EnsurePentodeLoaded(f.t.app);
    f.t.app.ui.frmQTpentode.chkAppend.value = append;
    ReportPentode(f.t.app);
    ASSERT_EQ(f.t.msg.shown.size(), 1u);
    EXPECT_NE(f.t.msg.shown[0].text.find("r.txt"), std::string::npos);
    EXPECT_EQ(f.t.msg.shown[0].icon, MsgIcon::Exclamation);
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
  // Nothing half-written beside a file that is replaced.
  f.report(false);
  for (auto& e : std::filesystem::directory_iterator(f.t.dir.path()))
    EXPECT_EQ(e.path().filename(), "tubes.txt");
}

}  // namespace
}  // namespace kelvaro
