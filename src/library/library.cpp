// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>

namespace kelvaro::library {
namespace {

// Each step brings the file from version i to i + 1. Steps are never edited
// once shipped: a file written by an older program replays the later ones.
const char* const kMigrations[] = {
    // 0 -> 1: tubes, measurements, quick tests.
    R"(CREATE TABLE tubes(
         id INTEGER PRIMARY KEY,
         type TEXT NOT NULL,
         label TEXT NOT NULL,
         sections INTEGER NOT NULL DEFAULT 1 CHECK(sections BETWEEN 1 AND 2),
         notes TEXT NOT NULL DEFAULT '',
         UNIQUE(type, label));
       CREATE TABLE measurements(
         id INTEGER PRIMARY KEY,
         tube_id INTEGER NOT NULL REFERENCES tubes(id) ON DELETE CASCADE,
         taken_at TEXT NOT NULL,
         meas_type INTEGER NOT NULL,
         setup_text TEXT NOT NULL,
         points INTEGER NOT NULL,
         curves BLOB NOT NULL,
         hw_version INTEGER NOT NULL,
         cal_gain1 REAL, cal_gain2 REAL, cal_gain3 REAL, cal_gain4 REAL, cal_gain5 REAL,
         cal_gain6 REAL, cal_gain7 REAL, cal_gain8 REAL, cal_gain9 REAL, cal_gain10 REAL);
       CREATE TABLE quick_tests(
         id INTEGER PRIMARY KEY,
         tube_id INTEGER NOT NULL REFERENCES tubes(id) ON DELETE CASCADE,
         taken_at TEXT NOT NULL,
         kind TEXT NOT NULL CHECK(kind IN ('triode', 'pentode')));
       CREATE TABLE quick_test_values(
         quick_test_id INTEGER NOT NULL REFERENCES quick_tests(id) ON DELETE CASCADE,
         role TEXT NOT NULL CHECK(role IN ('setting', 'nominal')),
         name TEXT NOT NULL,
         value REAL NOT NULL,
         PRIMARY KEY(quick_test_id, role, name));
       CREATE TABLE quick_test_figures(
         quick_test_id INTEGER NOT NULL REFERENCES quick_tests(id) ON DELETE CASCADE,
         section INTEGER NOT NULL,
         name TEXT NOT NULL,
         shown TEXT NOT NULL,
         unit TEXT NOT NULL,
         percent TEXT NOT NULL,
         value REAL,
         PRIMARY KEY(quick_test_id, section, name));)",
    // 1 -> 2: the user's own presets.
    R"(CREATE TABLE presets(
         name TEXT PRIMARY KEY,
         alias TEXT NOT NULL DEFAULT '',
         kind TEXT NOT NULL CHECK(kind IN ('triode', 'pentode')),
         sections INTEGER NOT NULL,
         vf REAL NOT NULL, va REAL NOT NULL, vs REAL NOT NULL, vg REAL NOT NULL,
         ia REAL NOT NULL, is_ REAL NOT NULL, gm REAL NOT NULL, ra REAL NOT NULL, mu REAL NOT NULL,
         source TEXT NOT NULL DEFAULT '');)",
    // 2 -> 3: lookups by tube and by type stay fast in a large library.
    R"(CREATE INDEX measurements_tube ON measurements(tube_id);
       CREATE INDEX quick_tests_tube ON quick_tests(tube_id);
       CREATE INDEX figures_test ON quick_test_figures(quick_test_id);)",
};
// Migrate indexes the steps by version number, so a step added without raising kSchemaVersion, or
// the reverse, must not build.
static_assert(std::size(kMigrations) == kSchemaVersion);

// These words are stored in the file and must match the CHECK lists of quick_tests and presets, or
// the insert fails.
const char* KindText(QuickKind k) { return k == QuickKind::Triode ? "triode" : "pentode"; }
// Any text other than "pentode" reads as triode; the CHECK lists admit only the two words.
QuickKind KindOf(const std::string& s) { return s == "pentode" ? QuickKind::Pentode : QuickKind::Triode; }

// Copies the points as they lie in memory, so the layout of CurvePoint is part of the file format:
// a changed, added or reordered field would make curves already stored read back wrongly.
std::string Blob(const std::vector<CurvePoint>& pts) {
  std::string b(pts.size() * sizeof(CurvePoint), '\0');
  if (!pts.empty()) std::memcpy(b.data(), pts.data(), b.size());
  return b;
}

// The reverse of Blob. The count comes from the blob's length, and bytes at the end that do not
// fill a whole point are dropped. An empty blob gives no points and is not copied from.
std::vector<CurvePoint> Points(const SQLite::Column& c) {
  std::vector<CurvePoint> pts(static_cast<std::size_t>(c.getBytes()) / sizeof(CurvePoint));
  if (!pts.empty()) std::memcpy(pts.data(), c.getBlob(), pts.size() * sizeof(CurvePoint));
  return pts;
}

// Reads five columns in the order id, type, label, sections, notes, starting at column `first`.
// Each SELECT that feeds it must list them in this order.
Tube TubeFrom(SQLite::Statement& q, int first) {
  Tube t;
  t.id = q.getColumn(first).getInt64();
  t.type = q.getColumn(first + 1).getString();
  t.label = q.getColumn(first + 2).getString();
  t.sections = q.getColumn(first + 3).getInt();
  t.notes = q.getColumn(first + 4).getString();
  return t;
}

// Runs the steps the file still lacks. A new file has user_version 0 and gets all of them; a file
// at version 1 gets kMigrations[1] and kMigrations[2] and ends at 3. A file above kSchemaVersion
// is refused before anything in its tables is changed.
void Migrate(SQLite::Database& db) {
  int version = db.execAndGet("PRAGMA user_version").getInt();
  if (version > kSchemaVersion)
    throw SQLite::Exception("the library was written by a newer program (layout " + std::to_string(version) + ")");
  for (; version < kSchemaVersion; ++version) {
    // The step and its version number are committed together. If the step throws, the transaction
    // rolls back both, and the next opening starts again at the same step.
    SQLite::Transaction t(db);
    db.exec(kMigrations[version]);
    db.exec("PRAGMA user_version = " + std::to_string(version + 1));
    t.commit();
  }
}

// Strips blanks, tabs and line ends at both ends and keeps those inside; text of nothing else
// becomes empty. Names are trimmed both when stored and when looked up, so " 12 " and "12" mean
// the same tube.
std::string Trimmed(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// NOT NULL in the schema still lets an empty string through, so names that are empty or only
// blanks are refused here.
void RequireName(const std::string& type, const std::string& label) {
  if (Trimmed(type).empty()) throw SQLite::Exception("the tube type is empty");
  if (Trimmed(label).empty()) throw SQLite::Exception("the tube label is empty");
}

// Finds the tube by type and label or adds it, and returns its id. `sections` counts only for a
// new tube; one already stored keeps its own number. It opens no transaction itself: the callers
// do, so that the tube and what is saved for it are stored together.
std::int64_t TubeIn(SQLite::Database& db, const std::string& type, const std::string& label, int sections) {
  RequireName(type, label);
  SQLite::Statement find(db, "SELECT id FROM tubes WHERE type = ? AND label = ?");
  find.bind(1, Trimmed(type));
  find.bind(2, Trimmed(label));
  if (find.executeStep()) return find.getColumn(0).getInt64();
  SQLite::Statement add(db, "INSERT INTO tubes(type, label, sections) VALUES(?, ?, ?)");
  add.bind(1, Trimmed(type));
  add.bind(2, Trimmed(label));
  // Keeps within the table's CHECK: 0 is stored as 1, and 5 as 2.
  add.bind(3, std::clamp(sections, 1, 2));
  add.exec();
  return db.getLastInsertRowid();
}

// Joins the four main figures into one line for the list, in the order given, and skips the
// others. A section above 1 is marked with a 2, as in "Ia 1.2 mA, Ia2 1.1 mA, mu 100".
std::string Summary(const std::vector<Figure>& figs) {
  std::string s;
  for (const auto& f : figs) {
    if (f.name != "Ia" && f.name != "gm" && f.name != "Ra" && f.name != "mu") continue;
    if (!s.empty()) s += ", ";
    s += f.name + (f.section > 1 ? "2" : "") + " " + f.shown;
    // mu is a plain ratio and is shown without a unit.
    if (f.name != "mu") s += " " + f.unit;
  }
  return s;
}

}  // namespace

// Local time with the largest unit first and fixed widths, so that comparing two texts as strings
// orders them by clock time. LatestQuickTests and Entries sort on this.
std::string NowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

Library::Library(const std::filesystem::path& file)
    : file_(file),
      db_(std::make_unique<SQLite::Database>(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)) {
  // Set first, so that the statements below already wait up to 5 seconds for a lock held by
  // another connection instead of failing at once.
  db_->setBusyTimeout(5000);
  // With a write-ahead log, readers can go on while another connection writes.
  db_->exec("PRAGMA journal_mode = WAL");
  // A commit is on disk before the save returns: a measurement is never lost
  // to a power cut after the program said it was saved.
  db_->exec("PRAGMA synchronous = FULL");
  // SQLite keeps this setting per connection, and without it the ON DELETE CASCADE clauses do
  // nothing. It has no effect inside a transaction, so it comes before Migrate opens one.
  db_->exec("PRAGMA foreign_keys = ON");
  Migrate(*db_);
}

// Defined here because destroying the unique_ptr needs the complete SQLite::Database type, which
// this file includes.
Library::~Library() = default;

int Library::schemaVersion() { return db_->execAndGet("PRAGMA user_version").getInt(); }

// Adds the tube if it is not there yet. An exception from TubeIn leaves the transaction
// uncommitted, and its destructor rolls it back.
std::int64_t Library::TubeFor(const std::string& type, const std::string& label, int sections) {
  SQLite::Transaction t(*db_);
  auto id = TubeIn(*db_, type, label, sections);
  t.commit();
  return id;
}

// Unlike TubeFor this never adds a tube; an unknown or empty name gives nullopt.
std::optional<Tube> Library::FindTube(const std::string& type, const std::string& label) {
  SQLite::Statement q(*db_, "SELECT id, type, label, sections, notes FROM tubes WHERE type = ? AND label = ?");
  q.bind(1, Trimmed(type));
  q.bind(2, Trimmed(label));
  if (!q.executeStep()) return std::nullopt;
  return TubeFrom(q, 0);
}

std::vector<Tube> Library::Tubes() {
  std::vector<Tube> out;
  SQLite::Statement q(*db_, "SELECT id, type, label, sections, notes FROM tubes ORDER BY type, label");
  while (q.executeStep()) out.push_back(TubeFrom(q, 0));
  return out;
}

std::vector<std::string> Library::Types() {
  std::vector<std::string> out;
  SQLite::Statement q(*db_, "SELECT DISTINCT type FROM tubes ORDER BY type");
  while (q.executeStep()) out.push_back(q.getColumn(0).getString());
  return out;
}

// One more than the highest label made only of digits. Labels "1", "07", "A3" and "12" give "13";
// a type without numbered tubes gives "1". Gaps left by deleted tubes are not filled.
std::string Library::NextLabel(const std::string& type) {
  SQLite::Statement q(*db_, "SELECT label FROM tubes WHERE type = ?");
  q.bind(1, Trimmed(type));
  long long highest = 0;
  while (q.executeStep()) {
    std::string l = q.getColumn(0).getString();
    // Up to 15 digits fit a long long, so std::stoll below cannot throw for a long serial number
    // entered as a label.
    if (l.empty() || l.size() > 15 || !std::all_of(l.begin(), l.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    highest = std::max(highest, std::stoll(l));
  }
  return std::to_string(highest + 1);
}

// The tube, if new, and the measurement go in as one transaction: if the insert fails, no empty
// tube is left behind. The id and tubeId in `m` are not used; the file gives the one and TubeIn
// the other.
std::int64_t Library::SaveMeasurement(const std::string& type, const std::string& label, int sections,
                                      Measurement m) {
  SQLite::Transaction t(*db_);
  m.tubeId = TubeIn(*db_, type, label, sections);
  SQLite::Statement q(*db_,
                      "INSERT INTO measurements(tube_id, taken_at, meas_type, setup_text, points, curves, "
                      "hw_version, cal_gain1, cal_gain2, cal_gain3, cal_gain4, cal_gain5, cal_gain6, cal_gain7, "
                      "cal_gain8, cal_gain9, cal_gain10) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, m.tubeId);
  q.bind(2, m.takenAt.empty() ? NowText() : m.takenAt);
  q.bind(3, m.measType);
  q.bind(4, m.setupText);
  // The count is kept beside the blob so that Entries can show it without reading the curves.
  q.bind(5, static_cast<std::int64_t>(m.curves.size()));
  std::string blob = Blob(m.curves);
  // SQLite reads this buffer during exec without taking a copy, so `blob` must stay alive and
  // unchanged until then.
  q.bindNoCopy(6, blob.data(), static_cast<int>(blob.size()));
  q.bind(7, m.hwVersion);
  // Parameters 8 to 17 are cal_gain1 to cal_gain10, so the column order in the INSERT must stay as
  // it is.
  for (int k = 0; k < 10; ++k) q.bind(8 + k, m.calGains[k]);
  q.exec();
  auto id = db_->getLastInsertRowid();
  t.commit();
  return id;
}

// Writes one row for the test, then its settings, nominal values and figures in the order given.
// All of it is one transaction, so a failure at any row leaves nothing of the test in the file.
std::int64_t Library::SaveQuickTest(const std::string& type, const std::string& label, int sections, QuickTest qt) {
  SQLite::Transaction t(*db_);
  qt.tubeId = TubeIn(*db_, type, label, sections);
  SQLite::Statement q(*db_, "INSERT INTO quick_tests(tube_id, taken_at, kind) VALUES(?, ?, ?)");
  q.bind(1, qt.tubeId);
  q.bind(2, qt.takenAt.empty() ? NowText() : qt.takenAt);
  q.bind(3, KindText(qt.kind));
  q.exec();
  // Taken before the rows below are inserted, because each insert changes the last row id.
  auto id = db_->getLastInsertRowid();
  SQLite::Statement v(*db_, "INSERT INTO quick_test_values(quick_test_id, role, name, value) VALUES(?, ?, ?, ?)");
  // A name may stand once in each list; the same name in both is fine because the role is part of
  // the key. A repeated name within one list breaks the primary key, and the whole save is rolled
  // back.
  auto values = [&](const auto& list, const char* role) {
    for (const auto& [name, value] : list) {
      // A statement that has run must be reset before it takes new values.
      v.reset();
      v.bind(1, id);
      v.bind(2, role);
      v.bind(3, name);
      v.bind(4, value);
      v.exec();
    }
  };
  values(qt.settings, "setting");
  values(qt.nominal, "nominal");
  SQLite::Statement f(*db_,
                      "INSERT INTO quick_test_figures(quick_test_id, section, name, shown, unit, percent, value) "
                      "VALUES(?, ?, ?, ?, ?, ?, ?)");
  for (const auto& fig : qt.figures) {
    f.reset();
    f.bind(1, id);
    f.bind(2, fig.section);
    f.bind(3, fig.name);
    f.bind(4, fig.shown);
    f.bind(5, fig.unit);
    f.bind(6, fig.percent);
    // A figure without a number is stored as NULL. It has to be bound explicitly, because reset
    // keeps the value bound for the figure before.
    if (fig.value)
      f.bind(7, *fig.value);
    else
      f.bind(7);
    f.exec();
  }
  t.commit();
  return id;
}

// An unknown id gives nullopt. The points come from the blob alone; the stored count is not read.
std::optional<Measurement> Library::LoadMeasurement(std::int64_t id) {
  SQLite::Statement q(*db_,
                      "SELECT id, tube_id, taken_at, meas_type, setup_text, curves, hw_version, cal_gain1, "
                      "cal_gain2, cal_gain3, cal_gain4, cal_gain5, cal_gain6, cal_gain7, cal_gain8, cal_gain9, "
                      "cal_gain10 FROM measurements WHERE id = ?");
  q.bind(1, id);
  if (!q.executeStep()) return std::nullopt;
  Measurement m;
  m.id = q.getColumn(0).getInt64();
  m.tubeId = q.getColumn(1).getInt64();
  m.takenAt = q.getColumn(2).getString();
  m.measType = q.getColumn(3).getInt();
  m.setupText = q.getColumn(4).getString();
  m.curves = Points(q.getColumn(5));
  m.hwVersion = q.getColumn(6).getInt();
  // The gain columns may be NULL, and SQLite reads a NULL as 0.
  for (int k = 0; k < 10; ++k) m.calGains[k] = q.getColumn(7 + k).getDouble();
  return m;
}

namespace {

// Adds the values and figures of the test qt.id to its lists, which should be empty at the call.
// Ordering by rowid gives them back in the order SaveQuickTest wrote them; the primary keys would
// sort them by name instead.
void FillQuickTest(SQLite::Database& db, QuickTest& qt) {
  SQLite::Statement v(db, "SELECT role, name, value FROM quick_test_values WHERE quick_test_id = ? ORDER BY rowid");
  v.bind(1, qt.id);
  while (v.executeStep()) {
    auto& list = v.getColumn(0).getString() == "setting" ? qt.settings : qt.nominal;
    list.emplace_back(v.getColumn(1).getString(), v.getColumn(2).getDouble());
  }
  SQLite::Statement f(db,
                      "SELECT section, name, shown, unit, percent, value FROM quick_test_figures "
                      "WHERE quick_test_id = ? ORDER BY rowid");
  f.bind(1, qt.id);
  while (f.executeStep()) {
    Figure fig;
    fig.section = f.getColumn(0).getInt();
    fig.name = f.getColumn(1).getString();
    fig.shown = f.getColumn(2).getString();
    fig.unit = f.getColumn(3).getString();
    fig.percent = f.getColumn(4).getString();
    // Without this test a NULL would read as 0 and pass for a measured value.
    if (!f.getColumn(5).isNull()) fig.value = f.getColumn(5).getDouble();
    qt.figures.push_back(std::move(fig));
  }
}

}  // namespace

std::optional<QuickTest> Library::LoadQuickTest(std::int64_t id) {
  SQLite::Statement q(*db_, "SELECT id, tube_id, taken_at, kind FROM quick_tests WHERE id = ?");
  q.bind(1, id);
  if (!q.executeStep()) return std::nullopt;
  QuickTest qt;
  qt.id = q.getColumn(0).getInt64();
  qt.tubeId = q.getColumn(1).getInt64();
  qt.takenAt = q.getColumn(2).getString();
  qt.kind = KindOf(q.getColumn(3).getString());
  FillQuickTest(*db_, qt);
  return qt;
}

// Only tests of the kind asked for compete: a triode test is still found when the same tube has a
// newer pentode test. Tubes without a test of that kind are left out. The result is in label
// order, compared as text, so "10" comes before "2".
std::vector<std::pair<Tube, QuickTest>> Library::LatestQuickTests(const std::string& type, QuickKind kind) {
  std::vector<std::pair<Tube, QuickTest>> out;
  // The newest quick test of each tube (the highest id among equal times).
  SQLite::Statement q(*db_,
                      "SELECT t.id, t.type, t.label, t.sections, t.notes, q.id, q.taken_at FROM tubes t "
                      "JOIN quick_tests q ON q.tube_id = t.id WHERE t.type = ? AND q.kind = ? AND q.id = "
                      "(SELECT q2.id FROM quick_tests q2 WHERE q2.tube_id = t.id AND q2.kind = q.kind "
                      "ORDER BY q2.taken_at DESC, q2.id DESC LIMIT 1) ORDER BY t.label");
  q.bind(1, Trimmed(type));
  q.bind(2, KindText(kind));
  while (q.executeStep()) {
    QuickTest qt;
    qt.id = q.getColumn(5).getInt64();
    qt.takenAt = q.getColumn(6).getString();
    qt.kind = kind;
    out.emplace_back(TubeFrom(q, 0), std::move(qt));
    // TubeFrom has already read the tube's id, so the query does not select it a second time.
    out.back().second.tubeId = out.back().first.id;
  }
  // The lists are filled once the main query has run to its end, with two more queries for each
  // test.
  for (auto& [tube, qt] : out) FillQuickTest(*db_, qt);
  return out;
}

// Lists measurements and quick tests together, newest first. The curves are not loaded; an entry's
// kind and id tell which load or delete call it belongs to, as the two tables number their rows
// separately.
std::vector<Entry> Library::Entries() {
  std::vector<Entry> out;
  {
    SQLite::Statement q(*db_,
                        "SELECT t.id, t.type, t.label, t.sections, t.notes, m.id, m.taken_at, m.meas_type, m.points "
                        "FROM measurements m JOIN tubes t ON t.id = m.tube_id");
    while (q.executeStep()) {
      Entry e;
      e.kind = Entry::Kind::Measurement;
      e.tube = TubeFrom(q, 0);
      e.id = q.getColumn(5).getInt64();
      e.takenAt = q.getColumn(6).getString();
      e.measType = q.getColumn(7).getInt();
      e.what = "sweep, type " + std::to_string(e.measType);
      e.summary = std::to_string(q.getColumn(8).getInt()) + " points";
      out.push_back(std::move(e));
    }
  }
  // All figures are read in one pass and grouped by test, which saves a query for each quick test
  // below.
  std::map<std::int64_t, std::vector<Figure>> figs;
  {
    SQLite::Statement f(*db_, "SELECT quick_test_id, section, name, shown, unit FROM quick_test_figures ORDER BY rowid");
    while (f.executeStep()) {
      Figure fig;
      fig.section = f.getColumn(1).getInt();
      fig.name = f.getColumn(2).getString();
      fig.shown = f.getColumn(3).getString();
      fig.unit = f.getColumn(4).getString();
      figs[f.getColumn(0).getInt64()].push_back(std::move(fig));
    }
  }
  SQLite::Statement q(*db_,
                      "SELECT t.id, t.type, t.label, t.sections, t.notes, q.id, q.taken_at, q.kind "
                      "FROM quick_tests q JOIN tubes t ON t.id = q.tube_id");
  while (q.executeStep()) {
    Entry e;
    e.kind = Entry::Kind::QuickTest;
    e.tube = TubeFrom(q, 0);
    e.id = q.getColumn(5).getInt64();
    e.takenAt = q.getColumn(6).getString();
    e.what = "quick test, " + q.getColumn(7).getString();
    // For a test without figures the map supplies an empty list, and the summary is empty.
    e.summary = Summary(figs[e.id]);
    out.push_back(std::move(e));
  }
  // Compares the times as text. The sort is stable, so at equal times measurements stay ahead of
  // quick tests, as they were added.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.takenAt > b.takenAt; });
  return out;
}

// The tube stays, even when this was its last measurement. An id that is not there changes nothing
// and raises no error.
void Library::DeleteMeasurement(std::int64_t id) {
  SQLite::Statement q(*db_, "DELETE FROM measurements WHERE id = ?");
  q.bind(1, id);
  q.exec();
}

// The values and figures go with it through ON DELETE CASCADE.
void Library::DeleteQuickTest(std::int64_t id) {
  SQLite::Statement q(*db_, "DELETE FROM quick_tests WHERE id = ?");
  q.bind(1, id);
  q.exec();
}

// Takes everything stored for the tube along: its measurements and quick tests, and through these
// their values and figures.
void Library::DeleteTube(std::int64_t id) {
  SQLite::Statement q(*db_, "DELETE FROM tubes WHERE id = ?");
  q.bind(1, id);
  q.exec();
}

// The trimmed name is the key: saving under a name already present replaces the whole row, with no
// field of the old preset kept.
void Library::SavePreset(const Preset& p) {
  if (Trimmed(p.name).empty()) throw SQLite::Exception("the preset has no type name");
  SQLite::Statement q(*db_,
                      "INSERT OR REPLACE INTO presets(name, alias, kind, sections, vf, va, vs, vg, ia, is_, gm, ra, "
                      "mu, source) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, Trimmed(p.name));
  q.bind(2, p.alias);
  q.bind(3, KindText(p.kind));
  q.bind(4, std::clamp(p.sections, 1, 2));
  // The order must match the INSERT's columns from vf to mu, which are parameters 5 to 13; a swap
  // would store values under the wrong names without any error.
  double v[] = {p.vf, p.va, p.vs, p.vg, p.ia, p.is, p.gm, p.ra, p.mu};
  for (int k = 0; k < 9; ++k) q.bind(5 + k, v[k]);
  q.bind(14, p.source);
  q.exec();
}

// Trimmed as in SavePreset, so the name matches however it was typed; an unknown name changes
// nothing.
void Library::DeletePreset(const std::string& name) {
  SQLite::Statement q(*db_, "DELETE FROM presets WHERE name = ?");
  q.bind(1, Trimmed(name));
  q.exec();
}

std::vector<Preset> Library::UserPresets() {
  std::vector<Preset> out;
  SQLite::Statement q(*db_,
                      "SELECT name, alias, kind, sections, vf, va, vs, vg, ia, is_, gm, ra, mu, source FROM presets "
                      "ORDER BY name");
  while (q.executeStep()) {
    Preset p;
    p.name = q.getColumn(0).getString();
    p.alias = q.getColumn(1).getString();
    p.kind = KindOf(q.getColumn(2).getString());
    p.sections = q.getColumn(3).getInt();
    // The same order as in SavePreset, here for result columns 4 to 12; a field added to presets
    // has to go into both lists and both statements.
    double* v[] = {&p.vf, &p.va, &p.vs, &p.vg, &p.ia, &p.is, &p.gm, &p.ra, &p.mu};
    for (int k = 0; k < 9; ++k) *v[k] = q.getColumn(4 + k).getDouble();
    p.source = q.getColumn(13).getString();
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace kelvaro::library
