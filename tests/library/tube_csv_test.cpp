// SPDX-License-Identifier: GPL-3.0-or-later
// Tubes from a spreadsheet: what a row becomes, which rows are bad and on
// which line, a file with a bad row importing nothing, and export then
// import giving back the figures.
#include "library/tube_csv.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "library/library_app.h"
#include "support/fakes.h"
#include "support/tube_box.h"

namespace kelvaro::library {
namespace {

// Names compare exactly, so a column headed "IA" is found here only if the reader stored it as
// "Ia". The result is empty both when the figure is absent and when it is there without a value; a
// test cannot tell the two apart through this helper.
std::optional<double> FigureOf(const QuickTest& q, int section, const std::string& name) {
  for (const auto& f : q.figures)
    if (f.section == section && f.name == name) return f.value;
  return std::nullopt;
}

// Settings carry no section, unlike figures, so the name alone picks one. The first match wins.
std::optional<double> SettingOf(const QuickTest& q, const std::string& name) {
  for (const auto& [n, v] : q.settings)
    if (n == name) return v;
  return std::nullopt;
}

TEST(TubeCsv, RowsBecomeQuickTests) {
  // A byte order mark, CR LF, a quoted label with a comma and a doubled
  // quote, a label over two lines, a guarded negative grid voltage, header
  // names in another case, a blank line, a missing trailing cell.
  const std::string text =
      "\xEF\xBB\xBFLabel,IA,gm,Ra,mu,Vg,taken_at\r\n"
      "\"box 3, \"\"left\"\"\",10.5,2.2,6.25,17,'-2,2024-05-01 10:00:00\r\n"
      "\r\n"
      "\"two\nlines\",10.4,,,,-2.5,2024-05-02\r\n"
      "7,10.6,2.3\r\n";
  // Columns without a section suffix, as here, are read into section 1, which is why the figures
  // below are looked up there.
  auto csv = ReadTubeCsv(text, QuickKind::Triode);
  ASSERT_TRUE(csv.headerOk);
  // The streamed text is evaluated only when the check fails, so problems[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(csv.problems.empty()) << ProblemText(csv.problems[0]);
  ASSERT_EQ(csv.tests.size(), 3u);
  EXPECT_EQ(csv.lines, (std::vector<int>{2, 4, 6}));
  const auto& a = csv.tests[0];
  EXPECT_EQ(a.label, "box 3, \"left\"");
  EXPECT_EQ(a.test.takenAt, "2024-05-01 10:00:00");
  EXPECT_EQ(FigureOf(a.test, 1, "Ia"), 10.5);
  EXPECT_EQ(FigureOf(a.test, 1, "Ra"), 6.25);
  EXPECT_EQ(FigureOf(a.test, 1, "mu"), 17);
  // The cell is '-2 in the file: the leading apostrophe is dropped before the number is read.
  EXPECT_EQ(SettingOf(a.test, "Vg"), -2);
  EXPECT_EQ(csv.tests[1].label, "two\nlines");
  // A date without a time is taken as midnight.
  EXPECT_EQ(csv.tests[1].test.takenAt, "2024-05-02 00:00:00");
  EXPECT_FALSE(FigureOf(csv.tests[1].test, 1, "gm")) << "an empty cell is no figure";
  // This row has three cells under a header of seven. The missing ones count as empty, not as an
  // error.
  EXPECT_EQ(FigureOf(csv.tests[2].test, 1, "gm"), 2.3);
  EXPECT_TRUE(csv.tests[2].test.takenAt.empty()) << "saved with the time of the import";
}

TEST(TubeCsv, BadRowsAreNamedByTheirLine) {
  // Each row is meant to break one rule, so that a single problem is expected. The header below
  // has four columns: "A,10.5,2.2,,9" is one cell too long, while a row ending in a comma has an
  // empty date, which is allowed.
  struct Case {
    const char* what;
    const char* row;
    const char* says;
  } cases[] = {
      {"not a number", "A,abc,2.2,", "Ia is not a number"},
      {"not finite", "A,inf,2.2,", "Ia is not a number"},
      {"below 0", "A,-10.5,2.2,", "Ia is below 0"},
      {"no label", ",10.5,2.2,", "the label is empty"},
      {"no figure", "A,,,2024-01-01", "no figure"},
      {"a bad date", "A,10.5,2.2,2024-13-01", "not a date"},
      {"too many cells", "A,10.5,2.2,,9", "5 cells, the header 4"},
      {"a stray quote", "A,10\"5,2.2,", "quotes do not pair up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The bad row is line 3, between two good ones.
    auto csv = ReadTubeCsv(std::string("label,Ia,gm,taken_at\nB,10.4,2.1,\n") + c.row + "\nC,10.3,2.2,\n",
                           QuickKind::Triode);
    ASSERT_TRUE(csv.headerOk);
    // Asserted, not just expected, because problems[0] is read next.
    ASSERT_EQ(csv.problems.size(), 1u);
    EXPECT_EQ(csv.problems[0].line, 3);
    EXPECT_NE(csv.problems[0].text.find(c.says), std::string::npos) << csv.problems[0].text;
    // This matters most for the stray quote: it must not swallow the line break and take row C
    // along with it.
    EXPECT_EQ(csv.tests.size(), 2u) << "the rows around it are read";
  }
}

// Garbled files: every problem names a line of the file, and a row is
// either read or named.
TEST(TubeCsv, GarbledTextIsReadOrNamedLineByLine) {
  // The fixed seed makes a run repeatable with one standard library. The distributions may map the
  // same numbers differently in another, so the garbled texts can differ between platforms.
  std::mt19937 rng(11);
  const std::string good = "label,Ia,gm,Vg,taken_at\r\n\"a, b\",10.5,2.2,-2,2024-01-01\r\n7,10.6,2.3,'-2,\r\n";
  // The characters are those with a meaning to the parser, plus a zero byte and the first byte of
  // a byte order mark. It is a plain array with no terminator, so sizeof pool - 1 is the index of
  // the last entry.
  const char pool[] = {'"', ',', '\r', '\n', '\'', '-', '1', 'x', '\0', '\xEF'};
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    for (int k = std::uniform_int_distribution<int>(1, 6)(rng); k > 0; --k) {
      // Characters are replaced, never inserted or removed. The length stays the same and
      // text.size() - 1 remains a valid last index through all the rounds.
      auto at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng);
      text[at] = pool[std::uniform_int_distribution<int>(0, sizeof pool - 1)(rng)];
    }
    SCOPED_TRACE(text);
    auto csv = ReadTubeCsv(text, QuickKind::Triode);
    // The text after the last line feed counts as a line too: the three line feeds of the
    // untouched text give 4. Replaced characters can add or remove line feeds, so the bound is
    // worked out for each round.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const auto& p : csv.problems) {
      EXPECT_GE(p.line, 1);
      EXPECT_LE(p.line, lines);
    }
    for (const auto& t : csv.tests) EXPECT_FALSE(t.label.empty());
    // Without a usable header no cell can be assigned to a figure, so no row may come out either.
    if (!csv.headerOk) {
      EXPECT_TRUE(csv.tests.empty());
    }
  }
}

TEST(TubeCsv, ABadHeaderMakesTheWholeFileUnusable) {
  // Column names match whatever their case, so "Ia" and "ia" clash. A bare name means section 1,
  // so "Ia" and "Ia_1" clash as well. Section suffixes are refused for a setting such as Vg and
  // for a pentode.
  struct Case {
    const char* header;
    QuickKind kind;
    const char* says;
  } cases[] = {
      {"label,Ia,Gain", QuickKind::Triode, "unknown column \"Gain\""},
      {"Ia,gm", QuickKind::Triode, "no \"label\" column"},
      {"label,Ia,Is", QuickKind::Triode, "\"Is\" is a pentode figure"},
      {"label,Ia,ia", QuickKind::Triode, "there twice"},
      {"label,Ia,Ia_1", QuickKind::Triode, "there twice"},
      {"label,Ia_1,Vg_2", QuickKind::Triode, "\"Vg_2\" has no sections"},
      {"label,Ia_1,Ia_2", QuickKind::Pentode, "has no sections"},
      {"", QuickKind::Triode, "no header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    // The empty header stands for a completely empty file. The others get a data row, so that an
    // empty list of tests shows the row was passed over and not that there was none.
    auto csv = ReadTubeCsv(std::string(c.header) + (*c.header ? "\nA,1,2\n" : ""), c.kind);
    EXPECT_FALSE(csv.headerOk);
    EXPECT_TRUE(csv.tests.empty());
    // More than one problem is allowed here; only the first is compared, and it must point at the
    // header line.
    ASSERT_FALSE(csv.problems.empty());
    EXPECT_EQ(csv.problems[0].line, 1);
    EXPECT_NE(csv.problems[0].text.find(c.says), std::string::npos) << csv.problems[0].text;
  }
}

TEST(TubeCsv, AFileWithABadRowImportsNothingUnlessToldToSkipIt) {
  test::TempDir dir;
  Library lib(dir.path() / "lib.sqlite");
  const std::string text = "label,Ia,gm\n1,10.5,2.2\n2,10.5,x\n3,10.4,2.2\n";
  auto r = ImportTubeCsv(lib, "6V6", QuickKind::Pentode, text, false);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.imported, 0);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(ProblemText(r.problems[0]).substr(0, 8), "line 3: ");
  // Neither tubes nor entries may remain: a tube created before the bad row was noticed would show
  // up here.
  EXPECT_TRUE(lib.Tubes().empty());
  EXPECT_TRUE(lib.Entries().empty());

  // The same text goes into the same library, still empty after the refusal. Rows 1 and 3 are
  // saved, and tube 2 must not be created even without a test.
  r = ImportTubeCsv(lib, "6V6", QuickKind::Pentode, text, true);
  EXPECT_TRUE(r.saved);
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(lib.LatestQuickTests("6V6", QuickKind::Pentode).size(), 2u);
  EXPECT_FALSE(lib.FindTube("6V6", "2"));

  // A bad header imports nothing even so.
  r = ImportTubeCsv(lib, "6V6", QuickKind::Pentode, "label,Ia,Gain\n9,1,2\n", true);
  EXPECT_FALSE(r.saved);
  EXPECT_FALSE(lib.FindTube("6V6", "9"));
}

// Figures of every quick test, by label and date, as compared after a
// round trip.
std::map<std::string, std::vector<std::pair<std::string, double>>> Figures(Library& lib, const std::string& type,
                                                                           QuickKind kind) {
  // The date in the key keeps several tests of one tube apart. Two tests with the same label and
  // time would run together in one list, so the test data must avoid that.
  std::map<std::string, std::vector<std::pair<std::string, double>>> out;
  for (const auto& e : lib.Entries()) {
    if (e.kind != Entry::Kind::QuickTest || e.tube.type != type) continue;
    auto q = lib.LoadQuickTest(e.id);
    if (!q || q->kind != kind) continue;
    auto& list = out[e.tube.label + " " + q->takenAt];
    // Figures without a value are left out, so a missing figure and an empty one compare equal.
    // The section is appended to the name, as in "Ia2"; settings keep their plain name.
    for (const auto& f : q->figures)
      if (f.value) list.emplace_back(f.name + std::to_string(f.section), *f.value);
    for (const auto& [n, v] : q->settings) list.emplace_back(n, v);
    // Sorted so that the comparison does not depend on the order in which a library returns its
    // figures and settings.
    std::sort(list.begin(), list.end());
  }
  return out;
}

TEST(TubeCsv, ExportThenImportGivesBackTheFigures) {
  // Tube "1" appears twice under different dates, so the export must carry its history and not
  // just the latest test. The label "=SUM(A1)" has to be guarded and restored, and 0.1234567890123
  // shows whether digits are lost when numbers are written out.
  struct Case {
    const char* what;
    const char* type;
    QuickKind kind;
    std::string text;
  } cases[] = {
      {"twin triodes by section", "12AX7", QuickKind::Triode,
       "label,taken_at,Va_1,Ia_1,gm_1,Ra_1,mu_1,Ia_2,gm_2,Vg,Vf\n"
       "1,2024-01-01 08:00:00,250,1.2,1.6,62.5,100.1,1.25,1.55,-2,12.6\n"
       "1,2024-02-01 08:00:00,250,1.1,1.5,66,99,1.2,1.5,-2,12.6\n"
       "\"=SUM(A1)\",2024-01-02 09:30:00,250,0.1234567890123,1.7,,,1.3,1.62,-2,12.6\n"},
      {"pentodes", "EL34", QuickKind::Pentode,
       "label,Ia,Is,gm,Vs,Va,Vg,taken_at\nA,100,14.9,11,265,250,-13.5,2024-03-03 03:03:03\n"
       "B,98.5,15.2,10.8,265,250,-13.5,2024-03-03 03:04:03\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    // The second library starts empty, so whatever it holds afterwards came through the exported
    // text alone.
    Library first(dir.path() / "a.sqlite"), second(dir.path() / "b.sqlite");
    auto r = ImportTubeCsv(first, c.type, c.kind, c.text, false);
    ASSERT_TRUE(r.saved) << (r.problems.empty() ? "" : ProblemText(r.problems[0]));
    const std::string exported = ExportTubeCsv(first, c.type, c.kind);
    auto again = ImportTubeCsv(second, c.type, c.kind, exported, false);
    ASSERT_TRUE(again.saved) << exported;
    EXPECT_EQ(again.imported, r.imported);
    // Doubles are compared exactly, without a tolerance: the text must hold enough digits to read
    // back the same value.
    EXPECT_EQ(Figures(second, c.type, c.kind), Figures(first, c.type, c.kind)) << exported;
    // Exporting the copy must give the same text, which also covers the order of rows and columns
    // that the sorted comparison hides.
    EXPECT_EQ(ExportTubeCsv(second, c.type, c.kind), exported);
  }
}

TEST(TubeCsv, CellsThatLookLikeFormulasAreGuardedOnExport) {
  test::TempDir dir;
  Library lib(dir.path() / "lib.sqlite");
  ASSERT_TRUE(ImportTubeCsv(lib, "6SN7", QuickKind::Triode, "label,Ia,Vg\n\"=1+1\",9,-8\n@home,9.1,-8\n", false).saved);
  const std::string out = ExportTubeCsv(lib, "6SN7", QuickKind::Triode);
  // A leading equals sign, at sign or minus gets an apostrophe in front, which keeps a spreadsheet
  // from running the cell as a formula. The reader takes it off again, so negative settings
  // survive the round trip.
  EXPECT_NE(out.find("'=1+1,"), std::string::npos) << out;
  EXPECT_NE(out.find("'@home,"), std::string::npos) << out;
  EXPECT_NE(out.find(",'-8\r\n"), std::string::npos) << out;
  // Only columns with data are written: there is no gm here. Lines end in CR LF although the
  // imported text used bare line feeds.
  EXPECT_NE(out.find("label,taken_at,Ia,Vg\r\n"), std::string::npos) << out;
}

// Twin triodes brought in with one section's figures match on those, as
// measured ones match on both.
TEST(TubeCsv, ImportedTubesMatchLikeMeasuredOnes) {
  test::TempDir dir;
  Library lib(dir.path() / "lib.sqlite");
  auto box = test::ProductionBox(40, 5, 2);
  std::string text = "label,Ia,gm\n";
  // Labels run from "1" to "40". For floating-point values std::to_string writes six decimals, so
  // the imported figures are rounded versions of those in the box.
  for (std::size_t i = 0; i < box.size(); ++i)
    text += std::to_string(i + 1) + "," + std::to_string(box[i][0]) + "," + std::to_string(box[i][1]) + "\n";
  ASSERT_TRUE(ImportTubeCsv(lib, "12AX7", QuickKind::Triode, text, false).saved);
  // The file has plain Ia and gm columns only, yet the tube gets two sections: the number comes
  // from the type, not from the columns present.
  EXPECT_EQ(lib.FindTube("12AX7", "1")->sections, 2) << "the type's sections";
  auto out = MatchLibrary(lib, "12AX7", QuickKind::Triode, {"Ia", "gm"}, 2, 3);
  ASSERT_EQ(out.tubes.size(), 40u);
  // Two values, one each for Ia and gm, and not four: the section without figures adds nothing and
  // does not rule the tube out.
  for (const auto& t : out.tubes) EXPECT_EQ(t.values.size(), 2u);
  EXPECT_GE(out.result.sets.size(), 10u);
}

}  // namespace
}  // namespace kelvaro::library
