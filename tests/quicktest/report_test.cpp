// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quicktest/quicktest_window_logic.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

// A triode window as a test leaves it: section 1 in range with nominals,
// section 2 partly out of range, one nominal at exactly 0.01.
void FillTriode(FrmQTtriodeControls& w) {
  w.txtTitle.text = "ECC82 sample A";
  w.txtVa1.text = "250"; w.txtVa1Step.text = "25"; w.txtVa1Proc.text = "10";
  w.txtVa2.text = "200"; w.txtVa2Step.text = "20"; w.txtVa2Proc.text = "10";
  w.txtVg.text = "-5"; w.txtVgStep.text = "0.5"; w.txtVgProc.text = "10";
  w.txtIa1Nom.text = "10"; w.txtIa2Nom.text = "0"; w.txtRaNom.text = "12";
  w.txtGmNom.text = "2.2"; w.txtMuNom.text = "0.01";
  w.lblIa1.caption = "10"; w.lblIa1Proc.caption = "100";
  w.lblVa1Ia1.caption = "12.5"; w.lblRa1Proc.caption = "104";
  w.lblIa1Vg.caption = "2"; w.lblGm1Proc.caption = "91";
  w.lblMu1.caption = "25"; w.lblMu1Proc.caption = ">>>";
  w.lblIa2.caption = "8.5";
  w.lblVa2Ia2.caption = "> 1M"; w.lblRa2Proc.caption = "---";
  w.lblIa2Vg.caption = "350"; w.lblIa2VgmA.caption = "(uA/V)"; w.lblGm2Proc.caption = "16";
  w.lblMu2.caption = "N.A."; w.lblMu2Proc.caption = "---";
}

// The usual lines come first, byte for byte; the tube and its verdict
// follow them.
TEST(TriodeReport, MatchesTheExpectedFileByteForByte) {
  FrmQTtriodeControls w;
  FillTriode(w);
  const std::string usual = test::ReadFile(kData / "triode_report.txt");
  const std::string report = ComposeTriodeReport(w, "2024-01-02 03:04:05");
  ASSERT_GT(report.size(), usual.size());
  EXPECT_EQ(report.substr(0, usual.size()), usual);
  EXPECT_EQ(report.substr(usual.size()),
            "Tube type: \r\nLabel    : \r\nVh       : - - - (V)\r\nVerdict  : - - -\r\n \r\n");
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

TEST(PentodeReport, ColumnsAndFormulas) {
  FrmQTpentodeControls w;  // design state: "- - -" everywhere
  w.txtVa.text = "250"; w.txtVaStep.text = "25"; w.txtVaProc.text = "10";
  w.txtIaNom.text = "8"; w.txtGmNom.text = "0"; w.txtRaNom.text = "0"; w.txtMuNom.text = "0"; w.txtIsNom.text = "0";
  w.lblIaProc.caption = "125";
  auto lines = Lines(ComposePentodeReport(w, "D T"));
  ASSERT_EQ(lines.size(), 23u + 5);
  EXPECT_EQ(lines[0], "D T  Kelvaro3, GUI  V3.11  Pentode Quick Test");
  EXPECT_EQ(lines[2], "");  // empty title
  EXPECT_EQ(lines[5], "Va  : 250 (V)                Swing +/- 25 V (10%)");
  EXPECT_EQ(lines[10], "Ia  : - - - (mA)             125 % of nominal 8 (mA)             ");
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

TEST(TriodeReport, PartPastItsColumnStartsANewLine) {
  FrmQTtriodeControls w;
  w.txtVa1.text = "a very long text for the anode";
  auto lines = Lines(ComposeTriodeReport(w, "D"));
  EXPECT_EQ(lines[7], "Va  : a very long text for the anode (V)");
  EXPECT_EQ(lines[8], std::string(29, ' ') + "Swing +/-  V (%)");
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
