// SPDX-License-Identifier: GPL-3.0-or-later
// The library: saving, reopening, all-or-nothing saves, presets and the
// newest quick tests, on each back end; the file's layout migrations, WAL
// and foreign keys; the server's layout, log-in and lost connections.
#include "library/library.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include "library/backends.h"
#include "support/fakes.h"

namespace kelvaro::library {
namespace {

using backends::OnEachBackEnd;
using LibraryStore = OnEachBackEnd;

Measurement SomeMeasurement(int points, double seed) {
  Measurement m;
  m.takenAt = "2026-03-01 10:00:00";
  m.measType = 3;
  m.setupText = " 0             external heater voltage (*1000)\r\n 'quoted' \"and\" ; DROP TABLE tubes;\r\n";
  for (int i = 0; i < points; ++i) m.curves.push_back({1.0 + i / 100, seed + i * 0.001, 0.5, 6.3, -1.0 - i, 100, 250});
  m.hwVersion = 2;
  for (int k = 0; k < 10; ++k) m.calGains[k] = 1 + k / 1000.0 + seed;
  return m;
}

QuickTest SomeQuickTest(double ia) {
  QuickTest q;
  q.takenAt = "2026-03-02 11:00:00";
  q.kind = QuickKind::Triode;
  q.settings = {{"Va1", 250}, {"Vg", -2}};
  q.nominal = {{"Ia1", 1.2}, {"gm", 1.6}};
  q.figures = {{1, "Ia", "1.25", "(mA)", "104", ia}, {1, "Ra", "> 1M", "(kohm)", "---", std::nullopt},
               {2, "Ia", "1.2", "(mA)", "100", 1.2}};
  return q;
}

TEST_P(LibraryStore, SavedEntriesReadBackAfterReopening) {
  const std::string file = where();
  std::int64_t mid = 0, qid = 0;
  Measurement m = SomeMeasurement(1000, 0.25);
  {
    Library lib(file);
    mid = lib.SaveMeasurement("12AX7", "1", 2, m);
    qid = lib.SaveQuickTest(" 12AX7 ", "1", 2, SomeQuickTest(1.25));
    lib.SaveQuickTest("EL34", "1", 1, SomeQuickTest(9));
  }
  Library lib(file);
  EXPECT_EQ(lib.schemaVersion(), kSchemaVersion);
  auto tubes = lib.Tubes();
  ASSERT_EQ(tubes.size(), 2u) << "the second save of 12AX7 #1 goes to the same tube";
  EXPECT_EQ(tubes[0].type, "12AX7");
  EXPECT_EQ(tubes[0].sections, 2);

  auto back = lib.LoadMeasurement(mid);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->tubeId, tubes[0].id);
  EXPECT_EQ(back->setupText, m.setupText);
  EXPECT_EQ(back->curves, m.curves);
  EXPECT_EQ(back->calGains, m.calGains);
  EXPECT_EQ(back->hwVersion, 2);
  EXPECT_EQ(back->measType, 3);
  EXPECT_EQ(back->takenAt, m.takenAt);

  auto q = lib.LoadQuickTest(qid);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->tubeId, tubes[0].id);
  ASSERT_EQ(q->figures.size(), 3u);
  EXPECT_EQ(q->figures[1].shown, "> 1M");
  EXPECT_FALSE(q->figures[1].value);
  EXPECT_EQ(q->figures[0].value, 1.25);
  EXPECT_EQ(q->figures[2].section, 2);
  EXPECT_EQ(q->settings, (std::vector<std::pair<std::string, double>>{{"Va1", 250}, {"Vg", -2}}));
  EXPECT_EQ(q->nominal.size(), 2u);

  auto entries = lib.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].takenAt, "2026-03-02 11:00:00") << "newest first";
  EXPECT_FALSE(lib.LoadMeasurement(mid + 100));
}

TEST_P(LibraryStore, TextFromOutsideIsStoredAsGiven) {
  Library lib(where());
  const std::string label = "x'); DROP TABLE tubes; --";
  lib.SaveMeasurement("6SN7\"", label, 2, SomeMeasurement(3, 0));
  auto t = lib.FindTube("6SN7\"", label);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->label, label);
  EXPECT_EQ(lib.Tubes().size(), 1u);
  EXPECT_THROW(lib.SaveMeasurement("", "1", 1, SomeMeasurement(3, 0)), LibraryError);
  EXPECT_THROW(lib.SaveMeasurement("EL84", "  ", 1, SomeMeasurement(3, 0)), LibraryError);
}

TEST_P(LibraryStore, NextLabelFollowsTheHighestNumberOfTheType) {
  Library lib(where());
  EXPECT_EQ(lib.NextLabel("12AU7"), "1");
  for (const char* l : {"1", "2", "7", "A3", "08x", "12b"}) lib.TubeFor("12AU7", l, 2);
  lib.TubeFor("EL84", "40", 1);
  EXPECT_EQ(lib.NextLabel("12AU7"), "8");
  EXPECT_EQ(lib.NextLabel("EL84"), "41");
  EXPECT_EQ(lib.Types(), (std::vector<std::string>{"12AU7", "EL84"}));
}

TEST(Library, FileIsInWalModeWithForeignKeys) {
  test::TempDir dir;
  Library lib(dir.path() / "lib.sqlite");
  EXPECT_EQ(lib.db().execAndGet("PRAGMA journal_mode").getString(), "wal");
  EXPECT_EQ(lib.db().execAndGet("PRAGMA foreign_keys").getInt(), 1);
  // A measurement of a tube that does not exist is refused.
  EXPECT_THROW(lib.db().exec("INSERT INTO measurements(tube_id, taken_at, meas_type, setup_text, points, curves, "
                             "hw_version) VALUES(99, 'x', 0, '', 0, x'', 1)"),
               SQLite::Exception);
}

TEST_P(LibraryStore, DeletingATubeTakesItsEntriesAlong) {
  Library lib(where());
  auto mid = lib.SaveMeasurement("EL84", "1", 1, SomeMeasurement(5, 0));
  auto qid = lib.SaveQuickTest("EL84", "1", 1, SomeQuickTest(48));
  auto keep = lib.SaveQuickTest("EL84", "2", 1, SomeQuickTest(47));
  lib.DeleteTube(lib.FindTube("EL84", "1")->id);
  EXPECT_FALSE(lib.LoadMeasurement(mid));
  EXPECT_FALSE(lib.LoadQuickTest(qid));
  ASSERT_TRUE(lib.LoadQuickTest(keep));
  EXPECT_EQ(lib.LoadQuickTest(keep)->figures.size(), 3u) << "tube 2's figures stay";
  EXPECT_EQ(lib.Entries().size(), 1u);
  lib.DeleteQuickTest(keep);
  EXPECT_TRUE(lib.Entries().empty());
  if (!onServer()) {
    EXPECT_EQ(lib.db().execAndGet("SELECT count(*) FROM quick_test_figures").getInt(), 0);
  }
  EXPECT_EQ(lib.Tubes().size(), 1u) << "deleting an entry keeps its tube";
}

TEST_P(LibraryStore, AFailedSaveLeavesNothingBehind) {
  Library lib(where());
  QuickTest bad = SomeQuickTest(1);
  bad.figures.push_back(bad.figures[0]);  // the same figure twice: the insert fails half-way
  EXPECT_THROW(lib.SaveQuickTest("12AT7", "5", 2, bad), std::exception);
  EXPECT_TRUE(lib.Tubes().empty()) << "the new tube goes with the failed save";
  EXPECT_TRUE(lib.Entries().empty());
  if (!onServer()) {
    EXPECT_EQ(lib.db().execAndGet("SELECT count(*) FROM quick_test_figures").getInt(), 0);
  }
  // The library still takes the next save, with only its own figures.
  auto id = lib.SaveQuickTest("12AT7", "5", 2, SomeQuickTest(1));
  EXPECT_EQ(lib.LoadQuickTest(id)->figures.size(), 3u);
}

// The layout as the first release wrote it, with one tube and one entry.
void WriteFirstLayout(const std::filesystem::path& file) {
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec(R"(CREATE TABLE tubes(id INTEGER PRIMARY KEY, type TEXT NOT NULL, label TEXT NOT NULL,
               sections INTEGER NOT NULL DEFAULT 1 CHECK(sections BETWEEN 1 AND 2), notes TEXT NOT NULL DEFAULT '',
               UNIQUE(type, label));
             CREATE TABLE measurements(id INTEGER PRIMARY KEY,
               tube_id INTEGER NOT NULL REFERENCES tubes(id) ON DELETE CASCADE, taken_at TEXT NOT NULL,
               meas_type INTEGER NOT NULL, setup_text TEXT NOT NULL, points INTEGER NOT NULL, curves BLOB NOT NULL,
               hw_version INTEGER NOT NULL, cal_gain1 REAL, cal_gain2 REAL, cal_gain3 REAL, cal_gain4 REAL,
               cal_gain5 REAL, cal_gain6 REAL, cal_gain7 REAL, cal_gain8 REAL, cal_gain9 REAL, cal_gain10 REAL);
             CREATE TABLE quick_tests(id INTEGER PRIMARY KEY,
               tube_id INTEGER NOT NULL REFERENCES tubes(id) ON DELETE CASCADE, taken_at TEXT NOT NULL,
               kind TEXT NOT NULL CHECK(kind IN ('triode', 'pentode')));
             CREATE TABLE quick_test_values(
               quick_test_id INTEGER NOT NULL REFERENCES quick_tests(id) ON DELETE CASCADE,
               role TEXT NOT NULL CHECK(role IN ('setting', 'nominal')), name TEXT NOT NULL, value REAL NOT NULL,
               PRIMARY KEY(quick_test_id, role, name));
             CREATE TABLE quick_test_figures(
               quick_test_id INTEGER NOT NULL REFERENCES quick_tests(id) ON DELETE CASCADE,
               section INTEGER NOT NULL, name TEXT NOT NULL, shown TEXT NOT NULL, unit TEXT NOT NULL,
               percent TEXT NOT NULL, value REAL, PRIMARY KEY(quick_test_id, section, name));
             INSERT INTO tubes(id, type, label, sections, notes) VALUES(1, '6SN7GTB', '3', 2, 'from the attic');
             INSERT INTO quick_tests(id, tube_id, taken_at, kind) VALUES(1, 1, '2025-01-01 09:00:00', 'triode');
             INSERT INTO quick_test_figures VALUES(1, 1, 'Ia', '9.1', '(mA)', '101', 9.1);
             PRAGMA user_version = 1;)");
}

TEST(Library, AnOlderFileIsBroughtUpToDateAndKeepsItsEntries) {
  test::TempDir dir;
  auto file = dir.path() / "old.sqlite";
  WriteFirstLayout(file);
  {
    Library lib(file);
    EXPECT_EQ(lib.schemaVersion(), kSchemaVersion);
    auto t = lib.FindTube("6SN7GTB", "3");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->notes, "from the attic");
    auto q = lib.LoadQuickTest(1);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->figures.at(0).value, 9.1);
    // What the later layouts added works on the migrated file.
    Preset p;
    p.name = "6N8S";
    p.sections = 2;
    lib.SavePreset(p);
    lib.SaveQuickTest("6SN7GTB", "3", 2, SomeQuickTest(9.0));
  }
  Library again(file);
  EXPECT_EQ(again.UserPresets().size(), 1u);
  EXPECT_EQ(again.LatestQuickTests("6SN7GTB", QuickKind::Triode).size(), 1u);
  EXPECT_EQ(again.db().execAndGet("PRAGMA integrity_check").getString(), "ok");
}

TEST(Library, AFileFromANewerProgramIsRefusedUntouched) {
  test::TempDir dir;
  auto file = dir.path() / "new.sqlite";
  {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE future(x); PRAGMA user_version = 99");
  }
  EXPECT_THROW(Library lib(file), LibraryError);
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 99);
  EXPECT_FALSE(db.tableExists("tubes"));
}

TEST_P(LibraryStore, NewestQuickTestOfEachTubeIsTheOneMatched) {
  Library lib(where());
  auto older = SomeQuickTest(1.0);
  older.takenAt = "2026-01-01 08:00:00";
  auto newer = SomeQuickTest(1.3);
  newer.takenAt = "2026-02-01 08:00:00";
  lib.SaveQuickTest("12AX7", "1", 2, newer);
  lib.SaveQuickTest("12AX7", "1", 2, older);  // saved later, measured earlier
  lib.SaveQuickTest("12AX7", "2", 2, older);
  auto pent = SomeQuickTest(40);
  pent.kind = QuickKind::Pentode;
  lib.SaveQuickTest("12AX7", "3", 2, pent);
  auto latest = lib.LatestQuickTests("12AX7", QuickKind::Triode);
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].first.label, "1");
  EXPECT_EQ(latest[0].second.figures.at(0).value, 1.3);
  EXPECT_EQ(latest[1].second.figures.at(0).value, 1.0);
}

TEST_P(LibraryStore, UserPresetsAreKept) {
  const std::string file = where();
  Preset p;
  p.name = "ECC83";
  p.kind = QuickKind::Triode;
  p.sections = 2;
  p.va = 200;
  p.vg = -1.5;
  p.ia = 0.9;
  p.gm = 1.5;
  p.ra = 66;
  p.mu = 100;
  {
    Library lib(file);
    lib.SavePreset(p);
    p.va = 180;
    lib.SavePreset(p);  // saving again replaces it
    Preset other = p;
    other.name = "gone";
    lib.SavePreset(other);
    lib.DeletePreset("gone");
  }
  Library lib(file);
  auto kept = lib.UserPresets();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].va, 180);
  EXPECT_EQ(kept[0].mu, 100);
  EXPECT_EQ(kept[0].sections, 2);
}

KELVARO_ON_EACH_BACK_END(LibraryStore);

}  // namespace
}  // namespace kelvaro::library
