// SPDX-License-Identifier: GPL-3.0-or-later
// The "Library" window's table and operations, and "Save to Library".
#include "windows/library_window_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "library/backends.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using library::Entry;
using library::QuickKind;

Entry Row(Entry::Kind kind, std::int64_t id, const char* type, const char* label, const char* when,
          const char* notes = "") {
  Entry e;
  e.kind = kind;
  e.id = id;
  e.tube.type = type;
  e.tube.label = label;
  e.tube.notes = notes;
  e.takenAt = when;
  e.what = kind == Entry::Kind::Measurement ? "sweep, type 3" : "quick test, triode";
  return e;
}

std::vector<std::string> Labels(const LibraryWindowState& s) {
  std::vector<std::string> out;
  for (int i : s.shown) out.push_back(s.entries[i].tube.label);
  return out;
}

TEST(LibraryWindow, FilterAndSortTheTable) {
  LibraryWindowState s;
  s.entries = {Row(Entry::Kind::Measurement, 1, "12AX7", "10", "2026-01-03 00:00:00"),
               Row(Entry::Kind::QuickTest, 1, "12AX7", "9", "2026-01-01 00:00:00", "Shelf B"),
               Row(Entry::Kind::Measurement, 2, "EL34", "2", "2026-01-02 00:00:00")};
  LibraryApplyView(s);
  EXPECT_EQ(Labels(s), (std::vector<std::string>{"10", "2", "9"})) << "newest first";
  s.selected = 2;
  s.sortColumn = 1;
  s.ascending = true;
  LibraryApplyView(s);
  EXPECT_EQ(Labels(s), (std::vector<std::string>{"2", "9", "10"})) << "number labels sort as numbers";
  EXPECT_EQ(s.selected, 1) << "the selection follows its row";
  s.typeFilter = "12AX7";
  LibraryApplyView(s);
  EXPECT_EQ(Labels(s), (std::vector<std::string>{"9", "10"}));
  s.textFilter = "shelf b";  // notes count, case ignored
  LibraryApplyView(s);
  EXPECT_EQ(Labels(s), (std::vector<std::string>{"9"}));
  s.typeFilter.clear();
  s.textFilter = "sweep";
  LibraryApplyView(s);
  EXPECT_EQ(Labels(s), (std::vector<std::string>{"2", "10"}));
}

struct Stocked {
  test::TestApp t;
  App& app = t.app;
  LibraryWindowState s;
  Stocked() {
    library::Measurement m;
    m.curves = {{1, 2.5, 0, 6.3, -1, 100, 150}, {1, 3.5, 0, 6.3, -1, 100, 200}};
    m.setupText = "not a set-up";
    m.measType = 2;
    library::QuickTest q;
    q.figures = {{1, "Ia", "1.2", "(mA)", "100", 1.2}};
    WithLibrary(app, [&](library::Library& lib) {
      lib.SaveMeasurement("12AX7", "1", 2, m);
      lib.SaveQuickTest("12AX7", "2", 2, q);
    });
    LibraryRefresh(app, s);
    t.msg.clear();
  }
  int RowOf(Entry::Kind kind) {
    for (int r = 0; r < static_cast<int>(s.shown.size()); ++r)
      if (s.entries[s.shown[r]].kind == kind) return r;
    return -1;
  }
};

TEST(LibraryWindow, DeleteAsksFirst) {
  Stocked k;
  ASSERT_EQ(k.s.shown.size(), 2u);
  EXPECT_EQ(LibraryFile(k.app), k.app.workDir / "kelvaro-library.sqlite");
  k.s.selected = k.RowOf(Entry::Kind::QuickTest);
  k.t.msg.answers = {false};
  EXPECT_FALSE(LibraryDeleteSelected(k.app, k.s));
  ASSERT_EQ(k.t.msg.shown.size(), 1u);
  EXPECT_TRUE(k.t.msg.shown[0].question);
  EXPECT_NE(k.t.msg.shown[0].text.find("12AX7 2"), std::string::npos);
  EXPECT_EQ(k.s.entries.size(), 2u);
  k.t.msg.answers = {true};
  EXPECT_TRUE(LibraryDeleteSelected(k.app, k.s));
  ASSERT_EQ(k.s.entries.size(), 1u);
  EXPECT_EQ(k.s.entries[0].kind, Entry::Kind::Measurement);
  EXPECT_EQ(k.s.selected, -1) << "the deleted row is gone";

  // Reading the file again keeps the selection on its entry.
  k.s.selected = 0;
  WithLibrary(k.app, [](library::Library& lib) {
    for (int i = 0; i < 5; ++i) lib.TubeFor("EL84", std::to_string(i), 1);
    library::QuickTest q;
    q.takenAt = "2099-01-01 00:00:00";
    lib.SaveQuickTest("EL84", "1", 1, q);
  });
  LibraryRefresh(k.app, k.s);
  ASSERT_EQ(k.s.shown.size(), 2u);
  ASSERT_EQ(k.s.selected, 1);
  EXPECT_EQ(k.s.entries[k.s.shown[k.s.selected]].kind, Entry::Kind::Measurement);
}

TEST(LibraryWindow, OpenAndStoreNeedAMeasurement) {
  Stocked k;
  k.s.selected = -1;
  EXPECT_FALSE(LibraryOpenSelected(k.app, k.s));
  k.s.selected = k.RowOf(Entry::Kind::QuickTest);
  // A quick test opens in its window; only a measurement loads as stored.
  EXPECT_TRUE(LibraryOpenSelected(k.app, k.s));
  EXPECT_FALSE(LibraryLoadSelectedAsStored(k.app, k.s));
  EXPECT_EQ(k.t.msg.shown.size(), 2u);
  k.s.selected = k.RowOf(Entry::Kind::Measurement);
  ASSERT_TRUE(LibraryLoadSelectedAsStored(k.app, k.s));
  EXPECT_EQ(k.app.st.mx(1001, 6), 200);
  EXPECT_EQ(k.app.st.mx(1002, 0), -1);
  // A damaged set-up text is reported, not taken half-silently.
  k.t.msg.clear();
  EXPECT_FALSE(LibraryOpenSelected(k.app, k.s));
  ASSERT_EQ(k.t.msg.shown.size(), 1u);
  EXPECT_NE(k.t.msg.shown[0].text.find("could not be opened"), std::string::npos);
  EXPECT_EQ(k.app.st.mx(1001, 6), 200) << "nothing of a damaged set-up is taken over";

  // Deleted meanwhile (another copy of the program): said so, nothing taken.
  const std::int64_t id = k.s.entries[k.s.shown[k.s.selected]].id;
  WithLibrary(k.app, [id](library::Library& lib) { lib.DeleteMeasurement(id); });
  k.t.msg.clear();
  EXPECT_FALSE(LibraryOpenSelected(k.app, k.s));
  EXPECT_FALSE(LibraryLoadSelectedAsStored(k.app, k.s));
  EXPECT_EQ(k.t.msg.texts(), std::vector<std::string>(2, "The measurement is no longer in the library."));
  EXPECT_EQ(k.app.st.mx(1001, 6), 200);
}

TEST(LibraryWindow, ExportWritesTheRowsShown) {
  Stocked k;
  k.s.textFilter = "quick";
  LibraryApplyView(k.s);
  auto path = k.t.dir.path() / "table.csv";
  k.t.dialog.paths = {path.string()};
  ASSERT_TRUE(LibraryExportCsv(k.app, k.s));
  EXPECT_EQ(k.t.dialog.filters.at(0), kLibraryCsvFilter);
  std::string csv = test::ReadFile(path);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
  EXPECT_NE(csv.find("quick test, triode"), std::string::npos);
  EXPECT_FALSE(LibraryExportCsv(k.app, k.s)) << "cancelled";
}

TEST(LibraryWindow, AFileThatIsNoLibraryGivesOneMessage) {
  test::TestApp t;
  t.app.libraryFile = t.dir.path() / "broken.sqlite";
  std::ofstream(t.app.libraryFile) << "this is not a database, just text long enough to be read as a header";
  LibraryWindowState s;
  LibraryRefresh(t.app, s);
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_NE(t.msg.shown[0].text.find("broken.sqlite could not be used"), std::string::npos);
  EXPECT_TRUE(s.entries.empty());
  EXPECT_EQ(test::ReadFile(t.app.libraryFile).substr(0, 8), "this is ");
}

using LibraryWindowOn = library::backends::OnEachBackEnd;

TEST_P(LibraryWindowOn, SaveToLibrarySuggestsTheNextNumberAndSaysWhereItWent) {
  test::TestApp t;
  App& app = t.app;
  app.libraryFile = where();
  auto types = SaveToLibraryTypes(app);
  ASSERT_GE(types.size(), 25u);
  EXPECT_NE(std::find(types.begin(), types.end(), "12AX7"), types.end());
  EXPECT_EQ(SuggestLibraryLabel(app, "12AX7"), "1");
  EXPECT_FALSE(SaveSweepToLibrary(app, "12AX7", "1"));
  EXPECT_NE(t.msg.shown.at(0).text.find("no measured curve"), std::string::npos);
  app.st.mx(0, 0) = 1;
  app.st.mx(0, 6) = 100;
  app.st.mx(1, 0) = 0;
  t.msg.clear();
  ASSERT_TRUE(SaveSweepToLibrary(app, "12AX7", "1"));
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::None);
  EXPECT_EQ(t.msg.shown[0].text, "The measurement has been saved to the library as 12AX7 1.");
  EXPECT_EQ(SuggestLibraryLabel(app, "12AX7"), "2");
  types = SaveToLibraryTypes(app);
  EXPECT_TRUE(SaveQuickTestToLibrary(app, QuickKind::Triode, "12AX7", "2") == false);
  WithLibrary(app, [](library::Library& lib) { EXPECT_EQ(lib.Entries().size(), 1u); });
}

TEST(LibraryWindow, PresetOnlyIntoAWindowOfItsKind) {
  test::TestApp t;
  EXPECT_TRUE(ChooseQuickTestPreset(t.app, QuickKind::Pentode, "EL34"));
  EXPECT_EQ(t.app.st.qt.dblQTPIaNom, 100);
  EXPECT_FALSE(ChooseQuickTestPreset(t.app, QuickKind::Triode, "EL34"));
  EXPECT_EQ(t.app.st.qt.dblQTTIa1Nom, 0);
  EXPECT_FALSE(ChooseQuickTestPreset(t.app, QuickKind::Triode, "no such tube"));
}

TEST_P(LibraryWindowOn, KeptPresetsComeBackInTheWindowsList) {
  test::TestApp t;
  t.app.libraryFile = where();
  auto& q = t.app.st.qt;
  q.dblQTTVa1 = 180;
  q.dblQTTVg = -1.5;
  q.dblQTTIa1Nom = 0.8;
  q.dblQTTIa2Nom = 0.8;
  q.dblQTTMuNom = 95;
  EXPECT_FALSE(KeepQuickTestPreset(t.app, QuickKind::Triode, ""));
  ASSERT_TRUE(KeepQuickTestPreset(t.app, QuickKind::Triode, "12AX7"));  // the user's own condition
  auto names = QuickTestPresetNames(t.app, QuickKind::Triode);
  EXPECT_EQ(std::count(names.begin(), names.end(), "12AX7"), 1);
  auto pentodes = QuickTestPresetNames(t.app, QuickKind::Pentode);
  EXPECT_EQ(std::count(pentodes.begin(), pentodes.end(), "12AX7"), 0);
  q = QuickTestSettings{};
  ASSERT_TRUE(ChooseQuickTestPreset(t.app, QuickKind::Triode, "ecc83"));
  EXPECT_EQ(q.dblQTTVa1, 180);
  EXPECT_EQ(q.dblQTTMuNom, 95);
  EXPECT_EQ(q.dblQTTIa2Nom, 0.8) << "two sections";
  EXPECT_EQ(QuickTestPresetNote(t.app, "12AX7"), "ECC83, Vf 6.3 V; user preset") << "the heater of the built-in type";
}

TEST(LibraryWindow, MatchingResultLines) {
  Stocked k;
  auto& s = k.s;
  s.matchType = "12AX7";
  s.matchFigures = {"Ia"};
  s.matchTolerance = 0;
  LibraryRunMatch(k.app, s);
  EXPECT_FALSE(s.matched);
  ASSERT_EQ(k.t.msg.shown.size(), 1u);
  WithLibrary(k.app, [](library::Library& lib) {
    library::QuickTest q;
    q.figures = {{1, "Ia", "1.22", "(mA)", "", 1.22}, {2, "Ia", "1.2", "(mA)", "", 1.2}};
    lib.SaveQuickTest("12AX7", "3", 2, q);
    q.figures = {{1, "Ia", "1.9", "(mA)", "", 1.9}, {2, "Ia", "1.2", "(mA)", "", 1.2}};
    lib.SaveQuickTest("12AX7", "4", 2, q);
  });
  s.matchTolerance = 5;
  LibraryRunMatch(k.app, s);
  ASSERT_TRUE(s.matched);
  auto lines = LibraryMatchLines(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0 pairs of 3 tubes within 5 %:");
  // Tube 2 has no section 2 figure, so it pairs with nobody.
  EXPECT_EQ(lines[1], "Left over: 2, 3 (sections 0.83 %), 4 (sections 22.58 %)");
}

KELVARO_ON_EACH_BACK_END(LibraryWindowOn);

TEST(LibraryWindow, EntryColumnNamesTheMeasurementType) {
  Stocked k;
  const auto& e = k.s.entries[k.s.shown[k.RowOf(Entry::Kind::Measurement)]];
  EXPECT_EQ(LibraryCells(e)[4], "sweep: I (Va , Vg) with Vs, Vh constant");
  EXPECT_EQ(LibraryCells(k.s.entries[k.s.shown[k.RowOf(Entry::Kind::QuickTest)]])[4], "quick test, triode");
  // The filter finds it by the name, and the exported table says it too.
  k.s.textFilter = "Va , Vg";
  LibraryApplyView(k.s);
  EXPECT_EQ(k.s.shown.size(), 1u);
  auto path = k.t.dir.path() / "table.csv";
  k.t.dialog.paths = {path.string()};
  ASSERT_TRUE(LibraryExportCsv(k.app, k.s));
  EXPECT_NE(test::ReadFile(path).find("\"sweep: I (Va , Vg) with Vs, Vh constant\""), std::string::npos);
}

TEST(LibraryWindow, NoFileIsCreatedUntilSomethingIsSaved) {
  test::TestApp t;
  App& app = t.app;
  const auto file = LibraryFile(app);
  // What the Library window, the quick-test windows and a match read.
  LibraryWindowState s;
  LibraryRefresh(app, s);
  EXPECT_TRUE(s.entries.empty());
  EXPECT_TRUE(LibraryTypes(app).empty());
  EXPECT_GE(SaveToLibraryTypes(app).size(), 25u) << "the built-in presets";
  EXPECT_EQ(SuggestLibraryLabel(app, "12AX7"), "1");
  EXPECT_FALSE(QuickTestPresetNames(app, QuickKind::Triode).empty());
  EXPECT_EQ(QuickTestPresetNote(app, "12AX7").substr(0, 5), "ECC83");
  EXPECT_EQ(ProposedLibraryType(app), "");
  s.matchType = "12AX7";
  LibraryRunMatch(app, s);
  EXPECT_TRUE(s.matched);
  EXPECT_EQ(LibraryMatchLines(s), std::vector<std::string>{"No triode quick tests of 12AX7 in the library."});
  EXPECT_TRUE(t.msg.shown.empty()) << t.msg.shown[0].text;
  EXPECT_FALSE(std::filesystem::exists(file));
  // The first save makes it.
  app.st.mx(0, 0) = 1;
  app.st.mx(0, 6) = 100;
  app.st.mx(1, 0) = 0;
  ASSERT_TRUE(SaveSweepToLibrary(app, "6SN7", "1"));
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(LibraryWindow, SaveToLibraryProposesTheTypeLastUsed) {
  test::TestApp t;
  App& app = t.app;
  app.st.mx(0, 0) = 1;
  app.st.mx(0, 6) = 100;
  app.st.mx(1, 0) = 0;
  ASSERT_TRUE(SaveSweepToLibrary(app, "6SN7", "1"));
  EXPECT_EQ(ProposedLibraryType(app), "6SN7");
  ASSERT_TRUE(ChooseQuickTestPreset(app, QuickKind::Pentode, "EL34"));
  EXPECT_EQ(ProposedLibraryType(app), "EL34") << "the type chosen for the quick test";
  // A new session: the type of the newest entry in the library.
  test::TestApp next;
  next.app.workDir = app.workDir;
  WithLibrary(next.app, [](library::Library& lib) {
    library::QuickTest q;
    q.takenAt = "2099-01-01 00:00:00";
    lib.SaveQuickTest("EF86", "1", 1, q);
  });
  EXPECT_EQ(ProposedLibraryType(next.app), "EF86");
}

TEST(LibraryWindow, MatchResultAsCsv) {
  Stocked k;
  auto& s = k.s;
  EXPECT_EQ(LibraryMatchCsv(s), "") << "nothing matched yet";
  WithLibrary(k.app, [](library::Library& lib) {
    library::QuickTest q;
    for (auto [label, ia1, ia2] : {std::tuple{"3", 1.22, 1.2}, {"4", 1.21, 1.2}, {"5", 1.9, 1.2}}) {
      q.figures = {{1, "Ia", "", "(mA)", "", ia1}, {2, "Ia", "", "(mA)", "", ia2}};
      lib.SaveQuickTest("12AX7", label, 2, q);
    }
  });
  s.matchType = "12AX7";
  s.matchFigures = {"Ia"};
  s.matchTolerance = 5;
  LibraryRunMatch(k.app, s);
  ASSERT_TRUE(s.matched);
  ASSERT_EQ(s.match.result.sets.size(), 1u) << LibraryMatchLines(s)[0];
  const std::string csv = LibraryMatchCsv(s);
  std::vector<std::string> rows;
  for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    rows.push_back(csv.substr(at, end - at));
  ASSERT_EQ(rows.size(), 1 + s.match.tubes.size()) << csv;
  EXPECT_EQ(rows[0], "set,spread (%),type,label,section balance (%),Ia (section 1),Ia (section 2)");
  EXPECT_EQ(rows[1].substr(0, 2), "1,");
  EXPECT_NE(rows[1].find(",12AX7,3,"), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find(",1.22,1.2"), std::string::npos) << "full figures, a point for decimals: " << rows[1];
  EXPECT_NE(rows[2].find(",12AX7,4,"), std::string::npos) << rows[2];
  EXPECT_EQ(rows.back().substr(0, 11), "left over,,");
  // Through the save dialog, written whole.
  auto path = k.t.dir.path() / "match.csv";
  k.t.dialog.paths = {path.string()};
  ASSERT_TRUE(LibraryExportMatchCsv(k.app, s));
  EXPECT_EQ(test::ReadFile(path), csv);
  EXPECT_EQ(k.t.dialog.filters.back(), kLibraryCsvFilter);
}

}  // namespace
}  // namespace kelvaro
