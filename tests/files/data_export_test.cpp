// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/files_window_logic.h"

#include <gtest/gtest.h>

#include "files/points_csv.h"
#include "graph/derived_traces.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using test::ReadFile;

// Two curves of an anode sweep (X = Va), stepped at Vg -1 and -2.
struct ExportFixture : ::testing::Test {
  test::TestApp t;
  App& app = t.app;
  void SetUp() override {
    app.st.graph.intXcol = 6;
    app.ui.Form1.lblNameVar1.caption = "Va";
    app.ui.Form1.lblNameVar2.caption = "Vg";
    app.st.meas.dblVar2[0] = -1;
    app.st.meas.dblVar2[1] = -2;
    app.st.meas.intVar2Count = 2;
    double ia[6] = {0, 1.234, 3.5, 0, 0.5, 2.25};
    for (int r = 0; r < 6; ++r) {
      app.st.mx(r, 0) = r < 3 ? 1 : 2;
      app.st.mx(r, 6) = 50.0 * (r % 3);
      app.st.mx(r, 1) = ia[r];
    }
    app.st.mx(6, 0) = 0;
    app.st.mx(1000, 0) = -1;
    app.st.mx(2000, 0) = -1;
    ShowSaveDataWindow(app);
  }
  // Runs one export button with the given file name in the dialog.
  std::string Export(void (*click)(App&), const std::string& name = "out.kvd") {
    auto path = t.dir.path() / name;
    t.dialog.paths.push_back(path.string());
    click(app);
    return ReadFile(path);
  }
};

TEST_F(ExportFixture, ListAndBlockLayoutsMatchTheFormat) {
  EXPECT_EQ(Export(CmdSaveList_Click),
            " Va (V)        Ia (mA)\r\n"
            " \r\n"
            " Vg = -1  V\r\n"
            " 0             0 \r\n"
            " 50            1.234 \r\n"
            " 100           3.5 \r\n"
            " \r\n"
            " Vg = -2  V\r\n"
            " 0             0 \r\n"
            " 50            .5 \r\n"
            " 100           2.25 \r\n"
            " \r\n");
  EXPECT_EQ(t.dialog.filters.back(), "Kelvaro datafile (*.kvd)|*.kvd");
  EXPECT_EQ(t.dialog.dirs.back(), t.dir.path().string());
  EXPECT_FALSE(app.ui.frmSaveData.window.loaded) << "the window closes after an export";

  ShowSaveDataWindow(app);
  EXPECT_EQ(Export(CmdSaveBlock_Click),
            " Va (V)        Ia (mA)\r\n"
            "               Vg = -1  V     Vg = -2  V \r\n"
            " 0             0              0  \r\n"
            " 50            1.234          .5  \r\n"
            " 100           3.5            2.25  \r\n");
  EXPECT_TRUE(t.msg.shown.empty());
}

TEST_F(ExportFixture, WithoutAddTextOnlyTheNumbersAndCurveGaps) {
  app.ui.frmSaveData.chkAddText.value = false;
  EXPECT_EQ(Export(CmdSaveList_Click),
            " 0             0 \r\n 50            1.234 \r\n 100           3.5 \r\n \r\n"
            " 0             0 \r\n 50            .5 \r\n 100           2.25 \r\n \r\n");
  ShowSaveDataWindow(app);
  app.ui.frmSaveData.chkAddText.value = false;
  EXPECT_EQ(Export(CmdSaveBlock_Click),
            " 0             0              0  \r\n"
            " 50            1.234          .5  \r\n"
            " 100           3.5            2.25  \r\n");
}

// The spreadsheet form reads back to the measured values, and a derived
// trace comes as the last column of the derived block.
TEST_F(ExportFixture, CsvReadsBackToTheMeasuredValues) {
  app.st.mx(2, 7) = -1;  // compliance
  app.st.mx(3, 4) = -2.5;
  const std::string text = Export(CmdSaveCsv_Click, "out.csv");
  EXPECT_EQ(t.dialog.filters.back(), kCsvFileFilter);
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    std::vector<std::string> cells;
    std::string line = text.substr(at, end - at);
    for (std::size_t from = 0;;) {
      auto comma = line.find(',', from);
      cells.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    rows.push_back(cells);
    at = end + 2;
  }
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0][0], "curve");
  for (int r = 0; r < 6; ++r) {
    const auto& c = rows[r + 1];
    ASSERT_EQ(c.size(), 8u) << r;
    EXPECT_EQ(std::stod(c[0]), app.st.mx(r, 0));
    EXPECT_EQ(std::stod(c[2]), app.st.mx(r, 4)) << "Vg";
    EXPECT_EQ(std::stod(c[4]), app.st.mx(r, 6)) << "Va";
    EXPECT_EQ(std::stod(c[5]), app.st.mx(r, 1)) << "Ia";
    EXPECT_EQ(c[7], r == 2 ? "1" : "0");
  }
  EXPECT_EQ(rows[4][2], "-2.5");
  EXPECT_EQ(app.ui.frmSaveData.window.loaded, false) << "the window closes after the export";

  // dIa/dV: the derived block with the slope as an extra column.
  for (int r = 0; r < 2; ++r) {
    app.st.mx(2000 + r, 0) = 1;
    app.st.mx(2000 + r, 6) = 100.0 * r;
    app.st.mx(2000 + r, 2) = 0.125 * (r + 1);
  }
  app.st.mx(2002, 0) = 0;
  ShowSaveDataWindow(app);
  Option1_Click(app, 3);
  const std::string derived = DataCsvText(app);
  EXPECT_EQ(derived.substr(0, derived.find("\r\n")), std::string(kPointsCsvHeader) + ",dIa/dV (mA/V)");
  EXPECT_NE(derived.find(",0.25\r\n"), std::string::npos) << derived;
}

TEST_F(ExportFixture, ParameterChoosesBlockColumnAndTitle) {
  // Stored Is: block 1000, column 2; X rounded to 2 decimals, Y to 3; a
  // negative number takes the place of the blank.
  for (int r = 0; r < 2; ++r) {
    app.st.mx(1000 + r, 0) = 1;
    app.st.mx(1000 + r, 6) = 10.004 * (r + 1);
    app.st.mx(1000 + r, 2) = -0.12345;
  }
  app.st.mx(1002, 0) = -1;
  Option1_Click(app, 6);
  EXPECT_FALSE(app.ui.frmSaveData.Option1[0].value);
  EXPECT_EQ(Export(CmdSaveList_Click),
            " Va (V)        Is stored (mA)\r\n \r\n Vg = -1  V\r\n"
            " 10           -.123 \r\n 20.01        -.123 \r\n \r\n");
}

TEST_F(ExportFixture, ReciprocalSlopeOfAHeaterSweepIsNotTheAbscissa) {
  // With the heater as X the derived block holds the abscissa in column 3 and
  // dV/dIa beside it; the export must write dV/dIa, not the heater voltage.
  app.st.graph.intXcol = 3;
  for (int r = 0; r < 2; ++r) {
    app.st.mx(2000 + r, 0) = 1;
    app.st.mx(2000 + r, 3) = 6.0 + r;
    app.st.mx(2000 + r, DerivedReciprocalColumn(3)) = 42.5 + r;
  }
  app.st.mx(2002, 0) = -1;
  app.ui.Form1.lblNameVar1.caption = "Vh";
  Option1_Click(app, 4);
  app.ui.frmSaveData.chkAddText.value = false;
  EXPECT_EQ(Export(CmdSaveList_Click), " 6             42.5 \r\n 7             43.5 \r\n \r\n");
}

TEST_F(ExportFixture, ElevenPointsOfThreeCurvesGiveFortyOneLines) {
  app.st.meas.dblVar2[2] = -3;
  for (int r = 0; r < 33; ++r) {
    app.st.mx(r, 0) = r / 11 + 1;
    app.st.mx(r, 6) = 10.0 * (r % 11);
  }
  app.st.mx(33, 0) = 0;
  std::string text = Export(CmdSaveList_Click);
  std::size_t lines = 0;
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 1u + 1u + 3u * (1u + 11u + 1u));
}

TEST_F(ExportFixture, CurvesOfUnequalLengthKeepTheirOwnPoints) {
  // The second curve was aborted after two points.
  app.st.mx(5, 0) = 0;
  EXPECT_EQ(Export(CmdSaveList_Click),
            " Va (V)        Ia (mA)\r\n \r\n"
            " Vg = -1  V\r\n 0             0 \r\n 50            1.234 \r\n 100           3.5 \r\n \r\n"
            " Vg = -2  V\r\n 0             0 \r\n 50            .5 \r\n \r\n");
  ShowSaveDataWindow(app);
  app.ui.frmSaveData.chkAddText.value = false;
  EXPECT_EQ(Export(CmdSaveBlock_Click),
            " 0             0              0  \r\n"
            " 50            1.234          .5  \r\n"
            " 100           3.5            \r\n");
}

TEST_F(ExportFixture, EmptyBlockIsReportedAndNothingWritten) {
  for (int opt : {2, 3, 4, 5}) {  // derived traces and the stored block are empty
    t.msg.clear();
    ShowSaveDataWindow(app);
    Option1_Click(app, opt);
    auto path = t.dir.path() / ("none" + std::to_string(opt) + ".kvd");
    t.dialog.paths.push_back(path.string());
    CmdSaveList_Click(app);
    EXPECT_EQ(t.msg.texts(), std::vector<std::string>{"Error, There is no data to be saved"}) << opt;
    EXPECT_EQ(t.msg.shown.at(0).icon, MsgIcon::Exclamation);
    EXPECT_FALSE(std::filesystem::exists(path)) << opt;
    EXPECT_FALSE(app.ui.frmSaveData.window.loaded);
  }
}

TEST_F(ExportFixture, CancelledDialogWritesNothingAndClosesTheWindow) {
  CmdSaveBlock_Click(app);  // no path scripted: cancelled
  EXPECT_TRUE(t.msg.shown.empty());
  EXPECT_TRUE(std::filesystem::is_empty(t.dir.path()));
  EXPECT_FALSE(app.ui.frmSaveData.window.loaded);
  // Reopened, the window starts from its design state again.
  Option1_Click(app, 3);
  app.ui.frmSaveData.chkAddText.value = false;
  UnloadSaveDataWindow(app);
  ShowSaveDataWindow(app);
  EXPECT_TRUE(app.ui.frmSaveData.Option1[0].value);
  EXPECT_FALSE(app.ui.frmSaveData.Option1[3].value);
  EXPECT_TRUE(app.ui.frmSaveData.chkAddText.value);
}

TEST_F(ExportFixture, MatrixNumbersCurvesInOrderOfAppearance) {
  // Curve numbers 5 and 7 in column 0 become curves 1 and 2.
  for (int r = 0; r < 6; ++r) app.st.mx(r, 0) = r < 3 ? 5 : 7;
  app.st.mx(1, 1) = 1.23;
  app.st.mx(1, 2) = 0.05;
  app.st.mx(1, 4) = -1;
  app.st.mx(1, 6) = 50;
  app.st.mx(1, 5) = 50;
  app.st.mx(1, 3) = 6.3;
  std::string text = Export(CmdSaveMeasMX_Click);
  const std::string header =
      "Point    Curve     Ia (mA)        Is (mA)       Vg (V)          Va (V)         Vs (V)         Vf (V)\r\n";
  ASSERT_EQ(text.substr(0, header.size()), header);
  std::vector<std::string> lines;
  for (std::size_t a = 0, b; (b = text.find("\r\n", a)) != std::string::npos; a = b + 2) lines.push_back(text.substr(a, b - a));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "2        1          1.23           .05           -1              50             50             6.3 ");
  EXPECT_EQ(lines[4].substr(0, 10), "1        2");
  EXPECT_EQ(lines[6].substr(0, 10), "3        2");
}

TEST_F(ExportFixture, MatrixOfAnEmptyBlockHoldsTheHeaderOnly) {
  app.st.mx(0, 0) = -1;
  EXPECT_EQ(Export(CmdSaveMeasMX_Click),
            "Point    Curve     Ia (mA)        Is (mA)       Vg (V)          Va (V)         Vs (V)         Vf (V)\r\n");
  EXPECT_TRUE(t.msg.shown.empty());
}

TEST_F(ExportFixture, AFullLiveBlockDoesNotRunIntoTheStoredBlock) {
  for (int r = 0; r < 1000; ++r) app.st.mx(r, 0) = 1;
  for (int r = 1000; r < 1010; ++r) app.st.mx(r, 0) = 1;  // stored curve with the same number
  app.st.mx(1010, 0) = 0;
  auto curves = CurveCensus(app.st.mx, 0);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].points, 1000);
  std::string text = MeasMXText(app.st.mx);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);
}

TEST_F(ExportFixture, WriteFailureIsReported) {
  t.dialog.paths.push_back((t.dir.path() / "missing" / "x.kvd").string());
  CmdSaveMeasMX_Click(app);
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_NE(t.msg.shown[0].text.find("could not be written"), std::string::npos);
  EXPECT_NE(t.msg.shown[0].text.find("x.kvd"), std::string::npos);
}

}  // namespace
}  // namespace kelvaro
