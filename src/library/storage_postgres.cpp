// SPDX-License-Identifier: GPL-3.0-or-later
// The library on a PostgreSQL server, shared by the stations of a lab or a
// shop. The tables are those of the file (library/storage_sqlite.cpp) in
// the server's types, plus a version table; quick-test values and figures
// keep their order in a serial column where the file has its rowid. The
// layout is made or brought up to date in one transaction under an
// advisory lock, so stations starting at once wait for each other. Text
// sorts bytewise ("C"), as in the file.
#include <pqxx/pqxx>

#include <cstring>
#include <map>

#include "library/storage.h"

namespace kelvaro::library {
namespace {

// Each step brings the server's layout from version i to i + 1, as the
// file's steps of the same number do.
const char* const kPgMigrations[] = {
    R"(CREATE TABLE tubes(
         id BIGSERIAL PRIMARY KEY,
         type TEXT NOT NULL,
         label TEXT NOT NULL,
         sections INTEGER NOT NULL DEFAULT 1 CHECK(sections BETWEEN 1 AND 2),
         notes TEXT NOT NULL DEFAULT '',
         UNIQUE(type, label));
       CREATE TABLE measurements(
         id BIGSERIAL PRIMARY KEY,
         tube_id BIGINT NOT NULL REFERENCES tubes(id) ON DELETE CASCADE,
         taken_at TEXT NOT NULL,
         meas_type INTEGER NOT NULL,
         setup_text TEXT NOT NULL,
         points INTEGER NOT NULL,
         curves BYTEA NOT NULL,
         hw_version INTEGER NOT NULL,
         cal_gain1 DOUBLE PRECISION, cal_gain2 DOUBLE PRECISION, cal_gain3 DOUBLE PRECISION,
         cal_gain4 DOUBLE PRECISION, cal_gain5 DOUBLE PRECISION, cal_gain6 DOUBLE PRECISION,
         cal_gain7 DOUBLE PRECISION, cal_gain8 DOUBLE PRECISION, cal_gain9 DOUBLE PRECISION,
         cal_gain10 DOUBLE PRECISION);
       CREATE TABLE quick_tests(
         id BIGSERIAL PRIMARY KEY,
         tube_id BIGINT NOT NULL REFERENCES tubes(id) ON DELETE CASCADE,
         taken_at TEXT NOT NULL,
         kind TEXT NOT NULL CHECK(kind IN ('triode', 'pentode')));
       CREATE TABLE quick_test_values(
         seq BIGSERIAL NOT NULL,
         quick_test_id BIGINT NOT NULL REFERENCES quick_tests(id) ON DELETE CASCADE,
         role TEXT NOT NULL CHECK(role IN ('setting', 'nominal')),
         name TEXT NOT NULL,
         value DOUBLE PRECISION NOT NULL,
         PRIMARY KEY(quick_test_id, role, name));
       CREATE TABLE quick_test_figures(
         seq BIGSERIAL NOT NULL,
         quick_test_id BIGINT NOT NULL REFERENCES quick_tests(id) ON DELETE CASCADE,
         section INTEGER NOT NULL,
         name TEXT NOT NULL,
         shown TEXT NOT NULL,
         unit TEXT NOT NULL,
         percent TEXT NOT NULL,
         value DOUBLE PRECISION,
         PRIMARY KEY(quick_test_id, section, name));)",
    R"(CREATE TABLE presets(
         name TEXT PRIMARY KEY,
         alias TEXT NOT NULL DEFAULT '',
         kind TEXT NOT NULL CHECK(kind IN ('triode', 'pentode')),
         sections INTEGER NOT NULL,
         vf DOUBLE PRECISION NOT NULL, va DOUBLE PRECISION NOT NULL, vs DOUBLE PRECISION NOT NULL,
         vg DOUBLE PRECISION NOT NULL, ia DOUBLE PRECISION NOT NULL, is_ DOUBLE PRECISION NOT NULL,
         gm DOUBLE PRECISION NOT NULL, ra DOUBLE PRECISION NOT NULL, mu DOUBLE PRECISION NOT NULL,
         source TEXT NOT NULL DEFAULT '');)",
    R"(CREATE INDEX measurements_tube ON measurements(tube_id);
       CREATE INDEX quick_tests_tube ON quick_tests(tube_id);
       CREATE INDEX figures_test ON quick_test_figures(quick_test_id);)",
};
// There is one script per layout step, so raising kSchemaVersion without adding a step, or the
// reverse, stops the build. The constructor indexes this array with every version from the stored
// one up to kSchemaVersion - 1.
static_assert(std::size(kPgMigrations) == kSchemaVersion);

// Held for the migration's transaction; any number that is ours.
constexpr long long kLayoutLockKey = 0x4b656c7661726f;  // "Kelvaro"
// Seconds a connection attempt may take unless the address says otherwise.
constexpr int kConnectTimeoutSeconds = 5;

// Server messages may run over several lines, while the callers put them inside one sentence. Cuts
// at the first newline, then drops spaces and carriage returns left at the end: "ERROR: x\r\nLINE
// 1" gives "ERROR: x". An empty text stays empty.
std::string FirstLine(std::string s) {
  auto nl = s.find('\n');
  if (nl != std::string::npos) s.resize(nl);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// libpq's reason, in a sentence of ours.
std::string ConnectProblem(const std::string& libpq) {
  // Only the first line is quoted to the user, but the tests below search the whole text, so a
  // cause named on a later line still counts.
  std::string reason = FirstLine(libpq);
  auto has = [&](const char* t) { return libpq.find(t) != std::string::npos; };
  // The log-in cases must be tried before "does not exist": a message such as role "anna" does not
  // exist matches both and is about the log-in, while database "lab" does not exist matches only
  // the later test.
  if (has("password authentication failed") || has("no password supplied") || has("authentication failed") ||
      has("role \"") || has("no pg_hba.conf entry"))
    return "the server refused the log-in (" + reason + ")";
  if (has("does not exist")) return "the server has no such database (" + reason + ")";
  // Whatever matched nothing above, such as a refused or timed-out connection, ends here with
  // libpq's reason in brackets.
  return "the server cannot be reached (" + reason + ")";
}

// Adds the time-out as a URI parameter: an address ending in "/lab" gets "?connect_timeout=5", one
// ending in "/lab?sslmode=require" gets "&connect_timeout=5". An address that sets its own value
// is returned unchanged.
std::string WithConnectTimeout(const std::string& uri) {
  if (uri.find("connect_timeout=") != std::string::npos) return uri;
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=" +
         std::to_string(kConnectTimeoutSeconds);
}

// Reads five neighbouring columns from `first` on, in the order id, type, label, sections, notes.
// A query that feeds it must select them in that order; the joins below put their own columns
// after them, from index 5. All five are NOT NULL, so the conversions need no null test.
Tube TubeFrom(const pqxx::row& r, int first) {
  Tube t;
  t.id = r[first].as<std::int64_t>();
  t.type = r[first + 1].as<std::string>();
  t.label = r[first + 2].as<std::string>();
  t.sections = r[first + 3].as<int>();
  t.notes = r[first + 4].as<std::string>();
  return t;
}

// Gives the id of the tube with this type and label, adding it when there is none. `sections`
// counts only for a new row: a tube stored with 1 section and asked for with 2 keeps its 1. The
// caller commits; without that a tube added here disappears again.
std::int64_t TubeIn(pqxx::work& w, const std::string& type, const std::string& label, int sections) {
  // Two stations adding the same tube at once: the second waits for the
  // first's commit and then finds its row.
  auto added = w.exec_params(
      "INSERT INTO tubes(type, label, sections) VALUES($1, $2, $3) ON CONFLICT (type, label) DO NOTHING RETURNING id",
      type, label, sections);
  // DO NOTHING returns no row on a conflict, so an empty result means the tube was there already
  // and its id has to be read separately.
  if (!added.empty()) return added[0][0].as<std::int64_t>();
  // exec_params1 insists on exactly one row. UNIQUE(type, label) rules out a second one, and at
  // read committed this new statement sees a row that another station has just committed.
  return w.exec_params1("SELECT id FROM tubes WHERE type = $1 AND label = $2", type, label)[0].as<std::int64_t>();
}

// A quick test and, when new, its tube, inside the caller's transaction.
std::int64_t InsertQuickTest(pqxx::work& w, const std::string& type, const std::string& label, int sections,
                             const QuickTest& qt) {
  // The tube comes first because quick_tests.tube_id refers to it.
  auto tubeId = TubeIn(w, type, label, sections);
  // The kind is stored as KindText's word, and the table's CHECK accepts only 'triode' and
  // 'pentode'.
  auto id = w.exec_params1("INSERT INTO quick_tests(tube_id, taken_at, kind) VALUES($1, $2, $3) RETURNING id",
                           tubeId, qt.takenAt, std::string(KindText(qt.kind)))[0]
                .as<std::int64_t>();
  // Rows go in one by one in list order, so their serial `seq` rises and FillQuickTest can restore
  // that order. The key is test, role and name: a name may stand in both settings and nominal, but
  // twice in one list makes the server refuse the whole save.
  auto values = [&](const auto& list, const char* role) {
    for (const auto& [name, value] : list)
      w.exec_params("INSERT INTO quick_test_values(quick_test_id, role, name, value) VALUES($1, $2, $3, $4)", id,
                    std::string(role), name, value);
  };
  values(qt.settings, "setting");
  values(qt.nominal, "nominal");
  // The key here is test, section and name, so "Ia" may appear once for section 1 and once for
  // section 2, but not twice for the same section.
  for (const auto& f : qt.figures) {
    const char* sql =
        "INSERT INTO quick_test_figures(quick_test_id, section, name, shown, unit, percent, value) "
        "VALUES($1, $2, $3, $4, $5, $6, $7)";
    // Tests whether a number is present, not whether it is zero: 0.0 is stored as 0, a missing
    // value as NULL.
    if (f.value)
      w.exec_params(sql, id, f.section, f.name, f.shown, f.unit, f.percent, *f.value);
    else
      w.exec_params(sql, id, f.section, f.name, f.shown, f.unit, f.percent, nullptr);
  }
  return id;
}

// Appends the stored values and figures to `qt`, whose id must already be set and whose lists
// should still be empty. A test without rows leaves them empty. It reads inside the caller's
// transaction.
void FillQuickTest(pqxx::work& w, QuickTest& qt) {
  for (const auto& r :
       w.exec_params("SELECT role, name, value FROM quick_test_values WHERE quick_test_id = $1 ORDER BY seq", qt.id)) {
    // The table's CHECK allows only 'setting' and 'nominal', so whatever is not the first must be
    // the second.
    auto& list = r[0].as<std::string>() == "setting" ? qt.settings : qt.nominal;
    list.emplace_back(r[1].as<std::string>(), r[2].as<double>());
  }
  for (const auto& r : w.exec_params("SELECT section, name, shown, unit, percent, value FROM quick_test_figures "
                                     "WHERE quick_test_id = $1 ORDER BY seq",
                                     qt.id)) {
    Figure fig;
    fig.section = r[0].as<int>();
    fig.name = r[1].as<std::string>();
    fig.shown = r[2].as<std::string>();
    fig.unit = r[3].as<std::string>();
    fig.percent = r[4].as<std::string>();
    // NULL leaves the optional empty, the counterpart of the nullptr written by InsertQuickTest.
    if (!r[5].is_null()) fig.value = r[5].as<double>();
    qt.figures.push_back(std::move(fig));
  }
}

// One transaction; the server's failures come out as LibraryError with
// its reason. Nothing of a transaction that did not commit is kept.
template <class Work>
auto Run(pqxx::connection& conn, Work&& work) {
  // The transaction object rolls back when it is destroyed without a commit. A body that writes
  // must therefore commit before it returns, while a body that only reads can simply return. The
  // rollback happens while leaving the try block, before a handler words its message.
  try {
    pqxx::work w(conn);
    return work(w);
  } catch (const LibraryError&) {
    // The layout check in the constructor throws these from inside the transaction with their text
    // already complete.
    throw;
  } catch (const pqxx::in_doubt_error&) {
    // libpqxx throws this when the connection breaks during COMMIT itself, when the server may or
    // may not have finished. The text can promise neither, and a caller that simply repeats a save
    // could store the entry twice.
    throw LibraryError("the connection to the server was lost while the change was being committed; it may or "
                       "may not have been stored");
  } catch (const pqxx::broken_connection& e) {
    // Here the break did not fall within the commit. A server drops an open transaction together
    // with its connection, which is why this text can say that nothing was stored.
    throw LibraryError("the connection to the server was lost; this change was not stored (" + FirstLine(e.what()) +
                       ")");
  } catch (const pqxx::sql_error& e) {
    // Covers statements the server rejects, for example a tube with 3 sections against the CHECK
    // of 1 to 2.
    throw LibraryError("the server refused it: " + FirstLine(e.what()));
  }
}


// Keeps one connection for its whole life and runs each operation as a transaction of its own
// through Run. A libpqxx connection carries one transaction at a time, so a body passed to Run
// must not call another public method; shared steps such as TubeIn take the open transaction
// instead.
class PostgresStorage : public Storage {
 public:
  // The class keeps only the address without its password, for name(); the full one is used for
  // connecting and then dropped.
  explicit PostgresStorage(const std::string& uri) : shown_(ShownAddress(uri)) {
    try {
      conn_ = std::make_unique<pqxx::connection>(WithConnectTimeout(uri));
    } catch (const pqxx::broken_connection& e) {
      // This handler has to stand before the one for std::exception, its base, which would
      // otherwise take connection failures too and call them a bad address.
      throw LibraryError(ConnectProblem(e.what()));
    } catch (const std::exception& e) {
      // A malformed address: libpq's text, which never holds the password.
      throw LibraryError("the server address is not usable (" + FirstLine(e.what()) + ")");
    }
    // Checking, creating and upgrading the layout share one transaction, so any throw below leaves
    // the database as it was found.
    Run(*conn_, [&](pqxx::work& w) {
      // Must come before the version is read. Of two stations starting together the second waits
      // here, then finds the version already raised and has nothing to do. The lock belongs to the
      // transaction and goes with its commit or rollback.
      w.exec_params("SELECT pg_advisory_xact_lock($1)", kLayoutLockKey);
      int version = 0;
      // to_regclass gives NULL for a table that does not exist, where selecting from it would
      // raise an error and spoil the transaction. Version 0 thus stands for a database without a
      // layout of ours.
      if (w.exec("SELECT to_regclass('kelvaro_schema') IS NOT NULL")[0][0].as<bool>())
        version = w.exec1("SELECT version FROM kelvaro_schema")[0].as<int>();
      else if (w.exec("SELECT to_regclass('tubes') IS NOT NULL")[0][0].as<bool>())
        throw LibraryError("the database holds a table \"tubes\" of another program; nothing has been changed");
      // Comes before the first write, so a layout from a newer program is refused untouched.
      if (version > kSchemaVersion)
        throw LibraryError("its layout was made by a newer program (layout " + std::to_string(version) +
                           ", this program knows up to " + std::to_string(kSchemaVersion) +
                           "); nothing has been changed");
      // Nothing was written, so no commit is needed; the rollback also frees the lock.
      if (version == kSchemaVersion) return 0;
      // The table starts with a single row holding 0, because the UPDATE below needs a row to
      // change and exec1 expects exactly one when reading it.
      if (version == 0) w.exec("CREATE TABLE kelvaro_schema(version INTEGER NOT NULL); INSERT INTO kelvaro_schema VALUES(0)");
      // Entry v leads from version v to v + 1: a new database runs entries 0, 1 and 2, one at
      // version 1 runs entries 1 and 2.
      for (int v = version; v < kSchemaVersion; ++v) w.exec(kPgMigrations[v]);
      // Written in the same transaction as the steps, so the number and the tables cannot
      // disagree.
      w.exec_params("UPDATE kelvaro_schema SET version = $1", kSchemaVersion);
      w.commit();
      return 0;
    });
  }

  std::string name() const override { return shown_; }

  // Asks the server each time, so an upgrade made by another station after this one connected is
  // noticed.
  int schemaVersion() override {
    return Run(*conn_, [](pqxx::work& w) { return w.exec1("SELECT version FROM kelvaro_schema")[0].as<int>(); });
  }

  std::int64_t TubeFor(const std::string& type, const std::string& label, int sections) override {
    return Run(*conn_, [&](pqxx::work& w) {
      auto id = TubeIn(w, type, label, sections);
      // Without this Run would roll back, and the caller would hold the id of a tube that is not
      // there.
      w.commit();
      return id;
    });
  }

  // Replaces the whole text. An id that no longer exists changes no row and raises no error.
  void SetTubeNotes(std::int64_t id, const std::string& notes) override {
    Run(*conn_, [&](pqxx::work& w) {
      w.exec_params("UPDATE tubes SET notes = $1 WHERE id = $2", notes, id);
      w.commit();
      return 0;
    });
  }

  std::optional<Tube> FindTube(const std::string& type, const std::string& label) override {
    // The return type is spelled out because the body returns both nullopt and a Tube.
    // UNIQUE(type, label) means there is at most one row.
    return Run(*conn_, [&](pqxx::work& w) -> std::optional<Tube> {
      auto r = w.exec_params("SELECT id, type, label, sections, notes FROM tubes WHERE type = $1 AND label = $2",
                             type, label);
      if (r.empty()) return std::nullopt;
      return TubeFrom(r[0], 0);
    });
  }

  std::vector<Tube> Tubes() override {
    return Run(*conn_, [&](pqxx::work& w) {
      std::vector<Tube> out;
      // Without COLLATE "C" the order would follow the database's own locale, which may differ
      // from one server to another. Bytewise, digits come before capitals and capitals before
      // small letters.
      for (const auto& r : w.exec("SELECT id, type, label, sections, notes FROM tubes "
                                  "ORDER BY type COLLATE \"C\", label COLLATE \"C\""))
        out.push_back(TubeFrom(r, 0));
      return out;
    });
  }

  // The query gives no order, so callers cannot count on one. An unknown type gives an empty list.
  std::vector<std::string> Labels(const std::string& type) override {
    return Run(*conn_, [&](pqxx::work& w) {
      std::vector<std::string> out;
      for (const auto& r : w.exec_params("SELECT label FROM tubes WHERE type = $1", type))
        out.push_back(r[0].as<std::string>());
      return out;
    });
  }

  std::int64_t SaveMeasurement(const std::string& type, const std::string& label, int sections,
                               const Measurement& m) override {
    return Run(*conn_, [&](pqxx::work& w) {
      auto tubeId = TubeIn(w, type, label, sections);
      // The points are stored as raw doubles, 7 × 8 = 56 bytes each, so 100 points take 5600
      // bytes. LoadMeasurement copies them back the same way; a change to CurvePoint would make
      // stored curves unreadable.
      pqxx::binarystring curves(m.curves.data(), m.curves.size() * sizeof(CurvePoint));
      const auto& g = m.calGains;
      // The number of points is stored beside the curves so that Entries can show it without
      // fetching the curves.
      auto id = w.exec_params1(
                     "INSERT INTO measurements(tube_id, taken_at, meas_type, setup_text, points, curves, "
                     "hw_version, cal_gain1, cal_gain2, cal_gain3, cal_gain4, cal_gain5, cal_gain6, cal_gain7, "
                     "cal_gain8, cal_gain9, cal_gain10) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, "
                     "$13, $14, $15, $16, $17) RETURNING id",
                     tubeId, m.takenAt, m.measType, m.setupText, static_cast<std::int64_t>(m.curves.size()), curves,
                     m.hwVersion, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9])[0]
                    .as<std::int64_t>();
      Commit(w);
      return id;
    });
  }

  std::int64_t SaveQuickTest(const std::string& type, const std::string& label, int sections,
                             const QuickTest& qt) override {
    return Run(*conn_, [&](pqxx::work& w) {
      const auto id = InsertQuickTest(w, type, label, sections, qt);
      Commit(w);
      return id;
    });
  }

  void SaveQuickTests(const std::string& type, const std::vector<NewQuickTest>& tests) override {
    Run(*conn_, [&](pqxx::work& w) {
      // All tests share the transaction: if the tenth fails, the nine before it go too, along with
      // tubes added for them. Two entries with the same label end up on one tube, since TubeIn
      // sees the row added earlier in the loop.
      for (const auto& q : tests) InsertQuickTest(w, type, q.label, q.sections, q.test);
      Commit(w);
      return 0;
    });
  }

  std::optional<Measurement> LoadMeasurement(std::int64_t id) override {
    return Run(*conn_, [&](pqxx::work& w) -> std::optional<Measurement> {
      auto res = w.exec_params(
          "SELECT id, tube_id, taken_at, meas_type, setup_text, curves, hw_version, cal_gain1, cal_gain2, cal_gain3, "
          "cal_gain4, cal_gain5, cal_gain6, cal_gain7, cal_gain8, cal_gain9, cal_gain10 FROM measurements WHERE id = $1",
          id);
      if (res.empty()) return std::nullopt;
      const auto& r = res[0];
      Measurement m;
      m.id = r[0].as<std::int64_t>();
      m.tubeId = r[1].as<std::int64_t>();
      m.takenAt = r[2].as<std::string>();
      m.measType = r[3].as<int>();
      m.setupText = r[4].as<std::string>();
      pqxx::binarystring blob(r[5]);
      // The count comes from the length of the bytes and not from the `points` column. The
      // division drops an incomplete last point: 120 bytes give 2 points, of 112 bytes.
      m.curves.resize(blob.size() / sizeof(CurvePoint));
      if (!m.curves.empty()) std::memcpy(m.curves.data(), blob.data(), m.curves.size() * sizeof(CurvePoint));
      m.hwVersion = r[6].as<int>();
      // The gain columns may be NULL, which is read as 0.0. calGains[0] to [9] are result columns
      // 7 to 16.
      for (int k = 0; k < 10; ++k) m.calGains[k] = r[7 + k].is_null() ? 0.0 : r[7 + k].as<double>();
      return m;
    });
  }

  std::optional<QuickTest> LoadQuickTest(std::int64_t id) override {
    return Run(*conn_, [&](pqxx::work& w) -> std::optional<QuickTest> {
      auto res = w.exec_params("SELECT id, tube_id, taken_at, kind FROM quick_tests WHERE id = $1", id);
      if (res.empty()) return std::nullopt;
      QuickTest qt;
      qt.id = res[0][0].as<std::int64_t>();
      qt.tubeId = res[0][1].as<std::int64_t>();
      qt.takenAt = res[0][2].as<std::string>();
      qt.kind = KindOf(res[0][3].as<std::string>());
      // Needs qt.id, set above, and reads in the same transaction as the head row.
      FillQuickTest(w, qt);
      return qt;
    });
  }

  std::vector<std::pair<Tube, QuickTest>> LatestQuickTests(const std::string& type, QuickKind kind) override {
    return Run(*conn_, [&](pqxx::work& w) {
      std::vector<std::pair<Tube, QuickTest>> out;
      // The inner query picks one test per tube: latest time first, then the highest id. Of ids 4
      // and 9 with equal times 9 wins, while id 12 with an earlier time loses. Times written year
      // first sort correctly as text. The join leaves out tubes without a test of this kind.
      for (const auto& r : w.exec_params(
               "SELECT t.id, t.type, t.label, t.sections, t.notes, q.id, q.taken_at FROM tubes t "
               "JOIN quick_tests q ON q.tube_id = t.id WHERE t.type = $1 AND q.kind = $2 AND q.id = "
               "(SELECT q2.id FROM quick_tests q2 WHERE q2.tube_id = t.id AND q2.kind = q.kind "
               "ORDER BY q2.taken_at COLLATE \"C\" DESC, q2.id DESC LIMIT 1) ORDER BY t.label COLLATE \"C\"",
               type, std::string(KindText(kind)))) {
        QuickTest qt;
        qt.id = r[5].as<std::int64_t>();
        qt.takenAt = r[6].as<std::string>();
        qt.kind = kind;
        out.emplace_back(TubeFrom(r, 0), std::move(qt));
        // Copied from the tube just stored, because the query does not select q.tube_id.
        out.back().second.tubeId = out.back().first.id;
      }
      // Each test found costs two more queries, in the same transaction.
      for (auto& [tube, qt] : out) FillQuickTest(w, qt);
      return out;
    });
  }

  // Three queries build the list: measurements, the figures of all quick tests, then the quick
  // tests. The curves and set-up texts are not fetched, which keeps the table cheap to fill.
  std::vector<Entry> Entries() override {
    return Run(*conn_, [&](pqxx::work& w) {
      std::vector<Entry> out;
      for (const auto& r : w.exec("SELECT t.id, t.type, t.label, t.sections, t.notes, m.id, m.taken_at, "
                                  "m.meas_type, m.points FROM measurements m JOIN tubes t ON t.id = m.tube_id "
                                  "ORDER BY m.id")) {
        Entry e;
        e.kind = Entry::Kind::Measurement;
        e.tube = TubeFrom(r, 0);
        e.id = r[5].as<std::int64_t>();
        e.takenAt = r[6].as<std::string>();
        e.measType = r[7].as<int>();
        e.what = MeasurementWhat(e.measType);
        e.summary = MeasurementSummary(r[8].as<std::int64_t>());
        out.push_back(std::move(e));
      }
      // Figures are collected by quick-test id from a single query, instead of one query for each
      // test.
      std::map<std::int64_t, std::vector<Figure>> figs;
      // `percent` and `value` are not selected and stay at their defaults here. Sorting by seq
      // keeps each test's figures in the order they were saved.
      for (const auto& r : w.exec("SELECT quick_test_id, section, name, shown, unit FROM quick_test_figures "
                                  "ORDER BY seq")) {
        Figure fig;
        fig.section = r[1].as<int>();
        fig.name = r[2].as<std::string>();
        fig.shown = r[3].as<std::string>();
        fig.unit = r[4].as<std::string>();
        figs[r[0].as<std::int64_t>()].push_back(std::move(fig));
      }
      for (const auto& r : w.exec("SELECT t.id, t.type, t.label, t.sections, t.notes, q.id, q.taken_at, q.kind "
                                  "FROM quick_tests q JOIN tubes t ON t.id = q.tube_id ORDER BY q.id")) {
        Entry e;
        e.kind = Entry::Kind::QuickTest;
        e.tube = TubeFrom(r, 0);
        e.id = r[5].as<std::int64_t>();
        e.takenAt = r[6].as<std::string>();
        e.what = "quick test, " + r[7].as<std::string>();
        // For a test without figures operator[] makes an empty list, so the summary is still asked
        // for.
        e.summary = FiguresSummary(figs[e.id]);
        out.push_back(std::move(e));
      }
      return out;
    });
  }

  void DeleteMeasurement(std::int64_t id) override { Delete("DELETE FROM measurements WHERE id = $1", id); }
  // The test's values and figures go with it through ON DELETE CASCADE.
  void DeleteQuickTest(std::int64_t id) override { Delete("DELETE FROM quick_tests WHERE id = $1", id); }
  // Takes the tube's measurements and quick tests along, and through those their values and
  // figures.
  void DeleteTube(std::int64_t id) override { Delete("DELETE FROM tubes WHERE id = $1", id); }

  void SavePreset(const Preset& p) override {
    Run(*conn_, [&](pqxx::work& w) {
      // The name is the key: saving "12AX7" a second time overwrites every other column of its
      // row. EXCLUDED is the row that could not be inserted. The column is called is_ because IS
      // is a reserved word in SQL.
      w.exec_params(
          "INSERT INTO presets(name, alias, kind, sections, vf, va, vs, vg, ia, is_, gm, ra, mu, source) "
          "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) ON CONFLICT (name) DO UPDATE SET "
          "alias = EXCLUDED.alias, kind = EXCLUDED.kind, sections = EXCLUDED.sections, vf = EXCLUDED.vf, "
          "va = EXCLUDED.va, vs = EXCLUDED.vs, vg = EXCLUDED.vg, ia = EXCLUDED.ia, is_ = EXCLUDED.is_, "
          "gm = EXCLUDED.gm, ra = EXCLUDED.ra, mu = EXCLUDED.mu, source = EXCLUDED.source",
          p.name, p.alias, std::string(KindText(p.kind)), p.sections, p.vf, p.va, p.vs, p.vg, p.ia, p.is, p.gm, p.ra,
          p.mu, p.source);
      Commit(w);
      return 0;
    });
  }

  void DeletePreset(const std::string& name) override {
    Run(*conn_, [&](pqxx::work& w) {
      // A name that is not stored deletes nothing and is no error.
      w.exec_params("DELETE FROM presets WHERE name = $1", name);
      Commit(w);
      return 0;
    });
  }

  std::vector<Preset> UserPresets() override {
    return Run(*conn_, [&](pqxx::work& w) {
      std::vector<Preset> out;
      for (const auto& r : w.exec("SELECT name, alias, kind, sections, vf, va, vs, vg, ia, is_, gm, ra, mu, source "
                                  "FROM presets ORDER BY name COLLATE \"C\"")) {
        Preset p;
        p.name = r[0].as<std::string>();
        p.alias = r[1].as<std::string>();
        p.kind = KindOf(r[2].as<std::string>());
        p.sections = r[3].as<int>();
        // The order must match the SELECT: v[0] is column 4 (vf), v[8] is column 12 (mu), and the
        // source follows in column 13.
        double* v[] = {&p.vf, &p.va, &p.vs, &p.vg, &p.ia, &p.is, &p.gm, &p.ra, &p.mu};
        for (int k = 0; k < 9; ++k) *v[k] = r[4 + k].as<double>();
        p.source = r[13].as<std::string>();
        out.push_back(std::move(p));
      }
      return out;
    });
  }

 private:
  static void Commit(pqxx::work& w) { w.commit(); }

  // `sql` is one of the fixed statements above with $1 for the id. An id already gone, perhaps
  // deleted by another station, passes without an error.
  void Delete(const char* sql, std::int64_t id) {
    Run(*conn_, [&](pqxx::work& w) {
      w.exec_params(sql, id);
      w.commit();
      return 0;
    });
  }

  std::string shown_;
  // Set once by the constructor, which throws if it cannot connect, so the methods use it without
  // a null test.
  std::unique_ptr<pqxx::connection> conn_;
};

}  // namespace

// Connects and brings the layout up to date before returning, so it may wait for the server or for
// another station's upgrade.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& uri) { return std::make_unique<PostgresStorage>(uri); }

}  // namespace kelvaro::library
