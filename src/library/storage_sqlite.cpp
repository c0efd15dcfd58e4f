// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/storage_sqlite.h"

#include "common/file_writer.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace kelvaro::library {
namespace fs = std::filesystem;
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
// Ties the number of steps to kSchemaVersion at build time. Both the creation of a file and the
// upgrade in Open rely on the last step ending at exactly that version.
static_assert(std::size(kMigrations) == kSchemaVersion);

// Packs the points as raw doubles, 7 × 8 = 56 bytes each, so 3 points make 168 bytes. Points() is
// the reverse; both depend on the layout of CurvePoint staying as it is.
std::string Blob(const std::vector<CurvePoint>& pts) {
  std::string b(pts.size() * sizeof(CurvePoint), '\0');
  if (!pts.empty()) std::memcpy(b.data(), pts.data(), b.size());
  return b;
}

// Copies the bytes out at once, because SQLite's pointer holds only until the statement steps on
// or is reset. The division drops an incomplete last point: 120 bytes give 2 points.
std::vector<CurvePoint> Points(const SQLite::Column& c) {
  std::vector<CurvePoint> pts(static_cast<std::size_t>(c.getBytes()) / sizeof(CurvePoint));
  if (!pts.empty()) std::memcpy(pts.data(), c.getBlob(), pts.size() * sizeof(CurvePoint));
  return pts;
}

// Reads the row the statement stands on, five neighbouring columns from `first`: id, type, label,
// sections, notes. Queries that use it must select them in this order and put their own columns
// from index 5 on.
Tube TubeFrom(SQLite::Statement& q, int first) {
  Tube t;
  t.id = q.getColumn(first).getInt64();
  t.type = q.getColumn(first + 1).getString();
  t.label = q.getColumn(first + 2).getString();
  t.sections = q.getColumn(first + 3).getInt();
  t.notes = q.getColumn(first + 4).getString();
  return t;
}

// Looks the tube up and adds it only when missing. The two statements need the write lock that the
// callers take with WriteTransaction; otherwise another process could add the same tube in between
// and the INSERT would break UNIQUE(type, label).
std::int64_t TubeIn(SQLite::Database& db, const std::string& type, const std::string& label, int sections) {
  SQLite::Statement find(db, "SELECT id FROM tubes WHERE type = ? AND label = ?");
  find.bind(1, type);
  find.bind(2, label);
  // An existing tube is returned as stored: `sections` is neither compared nor updated.
  if (find.executeStep()) return find.getColumn(0).getInt64();
  SQLite::Statement add(db, "INSERT INTO tubes(type, label, sections) VALUES(?, ?, ?)");
  add.bind(1, type);
  add.bind(2, label);
  add.bind(3, sections);
  add.exec();
  // tubes.id is an INTEGER PRIMARY KEY and so the same as the rowid.
  return db.getLastInsertRowid();
}

// A write: the write lock is taken at BEGIN, where the busy time-out
// applies, never half-way through as a deferred transaction would.
class WriteTransaction : public SQLite::Transaction {
 public:
  // The base class rolls back in its destructor unless commit() has run, so an exception between
  // the two leaves the file as it was.
  explicit WriteTransaction(SQLite::Database& db) : SQLite::Transaction(db, SQLite::TransactionBehavior::IMMEDIATE) {}
};

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Used twice by Open, before and after it takes the write lock.
std::string NewerMessage(int version) {
  return "it was written by a newer program (layout " + std::to_string(version) + ", this program knows up to " +
         std::to_string(kSchemaVersion) + "); it has been left as it is";
}

// Builds a new library under a random name in the target's folder and
// links it into place. When another process made the file meanwhile, its
// file stays and is the one opened.
void CreateLibraryFile(const fs::path& file) {
  fs::path dir = file.parent_path();
  fs::path made;
  std::string why;
  // The temporary file has to lie in the target's folder, since neither a hard link nor a rename
  // can cross file systems.
  int fd = CreateTemporaryBeside(file, made, why);
  if (fd < 0) throw LibraryError("it cannot be created: " + why);
  ::close(fd);
  const std::string tmp = made.string();
  // Runs on every way out, success included. After the link the temporary name is only a second
  // name for the library, and removing it leaves the library in place; after the rename it is
  // already gone. The other suffixes are the side files SQLite may leave. Declared before the
  // block below, so the database is closed first.
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
    }
  } cleanup{tmp};
  {
    SQLite::Database db(tmp, SQLite::OPEN_READWRITE);
    // SQLite cannot switch to WAL inside a transaction, so this precedes WriteTransaction. The
    // mode is recorded in the file and holds for later connections.
    db.exec("PRAGMA journal_mode = WAL");
    // Holds for this connection only, which is why Open sets it again.
    db.exec("PRAGMA synchronous = FULL");
    WriteTransaction t(db);
    // A new file runs all steps from the first, just as an old one replays those it lacks, so both
    // end with the same tables.
    for (const char* step : kMigrations) db.exec(step);
    // Part of the same transaction as the tables, so the version never stands without them.
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    t.commit();
  }  // the last connection's close moves the log into the file
  // The contents must reach the disk before the library's name appears; otherwise a power cut
  // could leave that name on an incomplete file. SQLite has closed its own descriptor, so the file
  // is opened once more for fsync.
  fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    if (fd >= 0) ::close(fd);
    throw LibraryError(Errno("it cannot be created"));
  }
  ::close(fd);
  // link() fails when the name exists and never replaces a file, so of two processes creating the
  // same library only one succeeds.
  if (::link(tmp.c_str(), file.c_str()) != 0) {
    // The other process was first. Its library is kept, Cleanup removes ours, and the constructor
    // goes on to open the one in place.
    if (errno == EEXIST) return;
    // A file system without hard links: a rename that refuses to replace.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
      throw LibraryError(Errno("it cannot be created"));
    // RENAME_NOREPLACE gives the same promise as link(): an existing file is reported as EEXIST
    // and not overwritten.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) return;
      throw LibraryError(Errno("it cannot be created"));
    }
  }
  SyncFolder(dir);
}

// The windows open the library for every operation; the file is checked
// again only when it changed on disk since this process last checked it.
using FileKey = std::tuple<dev_t, ino_t, off_t, long long>;
// Guards gChecked, which all SqliteStorage objects of the process share.
std::mutex gCheckedMutex;
// Grows while the process runs and is never cleared. A file that changes gets a new key, so its
// old entry simply stops matching.
std::set<FileKey> gChecked;

// Identifies a state of the file by device, inode, size and modification time in nanoseconds: 12 s
// and 5 ns become 12000000005. A write or a replaced file normally changes at least one of them.
// Gives nothing when stat fails.
std::optional<FileKey> KeyOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return FileKey{st.st_dev, st.st_ino, st.st_size,
                 static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// A file whose key cannot be read counts as unchecked, which costs another check but never skips
// one.
bool CheckedBefore(const fs::path& file) {
  auto key = KeyOf(file);
  std::lock_guard<std::mutex> lock(gCheckedMutex);
  return key && gChecked.count(*key);
}

// Called by Open only after the check found nothing. Without a key nothing is recorded.
void MarkChecked(const fs::path& file) {
  auto key = KeyOf(file);
  std::lock_guard<std::mutex> lock(gCheckedMutex);
  if (key) gChecked.insert(*key);
}

// Appends to the lists of `qt`, whose id must be set and whose lists should be empty. The value
// and figure tables have no integer key of their own, so SQLite's hidden rowid gives the order in
// which InsertQuickTest added the rows.
void FillQuickTest(SQLite::Database& db, QuickTest& qt) {
  SQLite::Statement v(db, "SELECT role, name, value FROM quick_test_values WHERE quick_test_id = ? ORDER BY rowid");
  v.bind(1, qt.id);
  while (v.executeStep()) {
    // The CHECK on `role` allows only 'setting' and 'nominal', so the else branch means nominal.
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
    // NULL means that the window showed no number; the optional then stays empty instead of
    // becoming 0.
    if (!f.getColumn(5).isNull()) fig.value = f.getColumn(5).getDouble();
    qt.figures.push_back(std::move(fig));
  }
}

}  // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const fs::path& file) { return std::make_unique<SqliteStorage>(file); }

// Sorts out what stands at the path before SQLite touches it, creates a library when nothing is
// there, then opens it. A file just created goes through the same checks in Open, since it may be
// the one another process made.
SqliteStorage::SqliteStorage(const fs::path& file) : file_(file) {
  std::error_code ec;
  // fs::status follows symbolic links, so a link to a library is accepted like the library itself.
  auto st = fs::status(file, ec);
  if (fs::exists(st)) {
    if (fs::is_directory(st)) throw LibraryError("it is a folder, not a tube library");
    if (!fs::is_regular_file(st)) throw LibraryError("it is not a regular file, so not a tube library");
  } else {
    CreateLibraryFile(file);
  }
  try {
    Open();
  } catch (const SQLite::Exception& e) {
    // Closes the file before the error leaves the constructor.
    db_.reset();
    // SQLite keeps the primary code in the low byte and details above it: 779, a damaged index,
    // masks to 11, SQLITE_CORRUPT.
    int code = e.getErrorCode() & 0xff;
    if (code == SQLITE_NOTADB)
      throw LibraryError("it is not a tube library (not an SQLite file); it has been left as it is");
    if (code == SQLITE_CORRUPT)
      throw LibraryError(std::string("it is damaged (") + e.what() + "); it has been left as it is");
    throw;
  }
}

SqliteStorage::~SqliteStorage() = default;

// The order matters: refuse a newer layout, check for damage, switch on foreign keys, upgrade
// under the write lock, and only then change the journal mode. A file that is refused on the way
// has not been written to.
void SqliteStorage::Open() {
  // Never created here: a file that vanished since is an error, not a
  // new library in its place.
  db_ = std::make_unique<SQLite::Database>(file_.string(), SQLite::OPEN_READWRITE);
  // Without this a lock held by another process would fail the statements below at once with
  // SQLITE_BUSY instead of waiting.
  db_->setBusyTimeout(kSqliteBusyTimeoutMs);
  // Nothing is written before the file is known to be a sound library of
  // a layout this program knows.
  int version = db_->execAndGet("PRAGMA user_version").getInt();
  if (version > kSchemaVersion) throw LibraryError(NewerMessage(version));
  std::error_code ec;
  auto size = fs::file_size(file_, ec);
  // An empty file is passed over here and refused below, under the lock, with a text of its own.
  if (!ec && size > 0 && !CheckedBefore(file_)) {
    // The full check also compares the indexes with their tables and takes longer as the file
    // grows, so files above kFullCheckBytes get quick_check, which leaves that comparison out. The
    // argument 10 stops either one after ten problems.
    SQLite::Statement check(*db_, size <= kFullCheckBytes ? "PRAGMA integrity_check(10)" : "PRAGMA quick_check(10)");
    std::string problems;
    while (check.executeStep()) {
      std::string line = check.getColumn(0).getString();
      // A sound file yields the single row "ok". Otherwise each row is one problem, and they are
      // joined as "a; b".
      if (line == "ok") break;
      problems += (problems.empty() ? "" : "; ") + line;
    }
    if (!problems.empty()) throw LibraryError("it is damaged (" + problems + "); it has been left as it is");
    // Reached only when nothing was found, so a damaged file is checked again at the next opening.
    MarkChecked(file_);
  }
  // SQLite applies this per connection and ignores it inside a transaction, so it stands before
  // the one below. Without it ON DELETE CASCADE would do nothing, and deleting a tube would leave
  // its measurements behind.
  db_->exec("PRAGMA foreign_keys = ON");
  {
    // Under the write lock: a library another process is making or
    // upgrading right now is seen finished, never half-way.
    WriteTransaction t(*db_);
    // Read again because another process may have upgraded the file between the first reading and
    // the lock.
    version = db_->execAndGet("PRAGMA user_version").getInt();
    if (version > kSchemaVersion) throw LibraryError(NewerMessage(version));
    // 0 is SQLite's default, so it may mean a database with nothing in it yet, an empty file, or
    // another program's file that never set a version. The tests below tell these apart.
    if (version == 0) {
      size = fs::file_size(file_, ec);
      if (!ec && size == 0)
        throw LibraryError("it is an empty file (0 bytes), not a tube library; it has been left as it is. "
                           "Remove it, or choose another name, to start a new library");
      // A library of ours gets its tables and its version in one transaction, so tables under
      // version 0 come from elsewhere.
      int tables = db_->execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'table'").getInt();
      if (tables > 0)
        throw LibraryError("it is an SQLite file of another program, not a tube library; it has been left as it is");
    }
    if (version < kSchemaVersion) {
      // Step v leads from version v to v + 1: a file at version 1 runs steps 1 and 2. A file
      // already up to date skips this, and the transaction ends without a commit because it
      // changed nothing.
      for (int v = version; v < kSchemaVersion; ++v) db_->exec(kMigrations[v]);
      // user_version lies in the file's header and is rolled back with the transaction, so a
      // failed step leaves the old number with the old tables.
      db_->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
      t.commit();
    }
  }
  // Readers never wait for a writer. A file in use in another mode stays
  // in it until it is opened alone; its writes are as safe.
  try {
    // Stands after the transaction's block because the mode cannot change inside one. For a
    // library already in WAL nothing changes.
    db_->exec("PRAGMA journal_mode = WAL");
  } catch (const SQLite::Exception& e) {
    // These two codes mean that another connection is using the file, which then keeps its present
    // mode. Other failures are real and go on to the constructor.
    if ((e.getErrorCode() & 0xff) != SQLITE_BUSY && (e.getErrorCode() & 0xff) != SQLITE_LOCKED) throw;
  }
  // A commit is on disk before the save returns: a measurement is never lost
  // to a power cut after the program said it was saved.
  db_->exec("PRAGMA synchronous = FULL");
}

int SqliteStorage::schemaVersion() { return db_->execAndGet("PRAGMA user_version").getInt(); }

std::int64_t SqliteStorage::TubeFor(const std::string& type, const std::string& label, int sections) {
  WriteTransaction t(*db_);
  auto id = TubeIn(*db_, type, label, sections);
  t.commit();
  return id;
}

// Replaces the whole text. An id that does not exist changes no row and raises no error.
void SqliteStorage::SetTubeNotes(std::int64_t id, const std::string& notes) {
  WriteTransaction t(*db_);
  SQLite::Statement q(*db_, "UPDATE tubes SET notes = ? WHERE id = ?");
  q.bind(1, notes);
  q.bind(2, id);
  q.exec();
  t.commit();
}

// SQLite compares text bytewise by default, so "12ax7" and "12AX7" are different types.
std::optional<Tube> SqliteStorage::FindTube(const std::string& type, const std::string& label) {
  SQLite::Statement q(*db_, "SELECT id, type, label, sections, notes FROM tubes WHERE type = ? AND label = ?");
  q.bind(1, type);
  q.bind(2, label);
  if (!q.executeStep()) return std::nullopt;
  return TubeFrom(q, 0);
}

std::vector<Tube> SqliteStorage::Tubes() {
  std::vector<Tube> out;
  // The default collation sorts by bytes, the order the server version asks for with COLLATE "C".
  SQLite::Statement q(*db_, "SELECT id, type, label, sections, notes FROM tubes ORDER BY type, label");
  while (q.executeStep()) out.push_back(TubeFrom(q, 0));
  return out;
}

std::vector<std::string> SqliteStorage::Labels(const std::string& type) {
  std::vector<std::string> out;
  // The query gives no order, and an unknown type gives an empty list.
  SQLite::Statement q(*db_, "SELECT label FROM tubes WHERE type = ?");
  q.bind(1, type);
  while (q.executeStep()) out.push_back(q.getColumn(0).getString());
  return out;
}

std::int64_t SqliteStorage::SaveMeasurement(const std::string& type, const std::string& label, int sections,
                                            const Measurement& m) {
  // Covers the tube and the measurement together, so a failed INSERT also takes back a tube added
  // for it.
  WriteTransaction t(*db_);
  auto tubeId = TubeIn(*db_, type, label, sections);
  SQLite::Statement q(*db_,
                      "INSERT INTO measurements(tube_id, taken_at, meas_type, setup_text, points, curves, "
                      "hw_version, cal_gain1, cal_gain2, cal_gain3, cal_gain4, cal_gain5, cal_gain6, cal_gain7, "
                      "cal_gain8, cal_gain9, cal_gain10) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, tubeId);
  q.bind(2, m.takenAt);
  q.bind(3, m.measType);
  q.bind(4, m.setupText);
  // Stored beside the curves so that Entries can show the number of points without reading the
  // blob.
  q.bind(5, static_cast<std::int64_t>(m.curves.size()));
  // bindNoCopy hands SQLite only a pointer, so this string has to stay alive and unchanged until
  // exec() has run.
  std::string blob = Blob(m.curves);
  q.bindNoCopy(6, blob.data(), static_cast<int>(blob.size()));
  q.bind(7, m.hwVersion);
  // calGains[0] to [9] go to parameters 8 to 17.
  for (int k = 0; k < 10; ++k) q.bind(8 + k, m.calGains[k]);
  q.exec();
  // The measurement was the last row inserted; a tube added by TubeIn came before it.
  auto id = db_->getLastInsertRowid();
  t.commit();
  return id;
}

namespace {

// A quick test and, when new, its tube, inside the caller's transaction.
std::int64_t InsertQuickTest(SQLite::Database& db, const std::string& type, const std::string& label, int sections,
                             const QuickTest& qt) {
  auto tubeId = TubeIn(db, type, label, sections);
  SQLite::Statement q(db, "INSERT INTO quick_tests(tube_id, taken_at, kind) VALUES(?, ?, ?)");
  q.bind(1, tubeId);
  q.bind(2, qt.takenAt);
  q.bind(3, KindText(qt.kind));
  q.exec();
  // Must be read before the values and figures go in, since each of those inserts changes the last
  // rowid.
  auto id = db.getLastInsertRowid();
  SQLite::Statement v(db, "INSERT INTO quick_test_values(quick_test_id, role, name, value) VALUES(?, ?, ?, ?)");
  // One prepared statement serves both lists. Its key is test, role and name: the same name may
  // stand in settings and in nominal, but twice in one list fails the whole save.
  auto values = [&](const auto& list, const char* role) {
    for (const auto& [name, value] : list) {
      // SQLite refuses new bindings on a statement that has been run until it is reset.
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
  SQLite::Statement f(db,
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
    // reset() keeps the old bindings, so a figure without a number must bind NULL expressly, or it
    // would be stored with the value of the figure before it.
    if (fig.value)
      f.bind(7, *fig.value);
    else
      f.bind(7);
    f.exec();
  }
  return id;
}

}  // namespace

std::int64_t SqliteStorage::SaveQuickTest(const std::string& type, const std::string& label, int sections,
                                          const QuickTest& qt) {
  WriteTransaction t(*db_);
  const auto id = InsertQuickTest(*db_, type, label, sections, qt);
  t.commit();
  return id;
}

void SqliteStorage::SaveQuickTests(const std::string& type, const std::vector<NewQuickTest>& tests) {
  WriteTransaction t(*db_);
  // All tests share one transaction: a failure in the tenth also takes back the first nine and the
  // tubes added for them. Entries with the same label share one tube, as TubeIn finds the row
  // added earlier in the loop.
  for (const auto& q : tests) InsertQuickTest(*db_, type, q.label, q.sections, q.test);
  t.commit();
}

std::optional<Measurement> SqliteStorage::LoadMeasurement(std::int64_t id) {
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
  // The points are counted from the length of the blob; the `points` column is not read here.
  m.curves = Points(q.getColumn(5));
  m.hwVersion = q.getColumn(6).getInt();
  // The gain columns may be NULL, which getDouble() gives as 0.0.
  for (int k = 0; k < 10; ++k) m.calGains[k] = q.getColumn(7 + k).getDouble();
  return m;
}

std::optional<QuickTest> SqliteStorage::LoadQuickTest(std::int64_t id) {
  SQLite::Statement q(*db_, "SELECT id, tube_id, taken_at, kind FROM quick_tests WHERE id = ?");
  q.bind(1, id);
  if (!q.executeStep()) return std::nullopt;
  QuickTest qt;
  qt.id = q.getColumn(0).getInt64();
  qt.tubeId = q.getColumn(1).getInt64();
  qt.takenAt = q.getColumn(2).getString();
  qt.kind = KindOf(q.getColumn(3).getString());
  // Needs qt.id, set above, to find the rows.
  FillQuickTest(*db_, qt);
  return qt;
}

std::vector<std::pair<Tube, QuickTest>> SqliteStorage::LatestQuickTests(const std::string& type, QuickKind kind) {
  std::vector<std::pair<Tube, QuickTest>> out;
  // The newest quick test of each tube (the highest id among equal times).
  SQLite::Statement q(*db_,
                      "SELECT t.id, t.type, t.label, t.sections, t.notes, q.id, q.taken_at FROM tubes t "
                      "JOIN quick_tests q ON q.tube_id = t.id WHERE t.type = ? AND q.kind = ? AND q.id = "
                      "(SELECT q2.id FROM quick_tests q2 WHERE q2.tube_id = t.id AND q2.kind = q.kind "
                      "ORDER BY q2.taken_at DESC, q2.id DESC LIMIT 1) ORDER BY t.label");
  q.bind(1, type);
  q.bind(2, KindText(kind));
  // The times are compared as text, which works because they are written year first. Tubes without
  // a test of this kind do not appear at all.
  while (q.executeStep()) {
    QuickTest qt;
    qt.id = q.getColumn(5).getInt64();
    qt.takenAt = q.getColumn(6).getString();
    qt.kind = kind;
    out.emplace_back(TubeFrom(q, 0), std::move(qt));
    // Taken from the tube just stored, because the query does not select q.tube_id.
    out.back().second.tubeId = out.back().first.id;
  }
  // Runs two more queries for each test found.
  for (auto& [tube, qt] : out) FillQuickTest(*db_, qt);
  return out;
}

// Lists the measurements first, then the quick tests. Curves and set-up texts are not read, so the
// cost depends on the number of entries and figures and not on the size of the sweeps.
std::vector<Entry> SqliteStorage::Entries() {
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
      e.what = MeasurementWhat(e.measType);
      e.summary = MeasurementSummary(q.getColumn(8).getInt64());
      out.push_back(std::move(e));
    }
  }
  // The figures of all tests are read in one pass and grouped by test id, which saves a query for
  // each test. Only the columns selected here are filled in; percent and value stay at their
  // defaults.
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
    // operator[] makes an empty list for a test that has no figures.
    e.summary = FiguresSummary(figs[e.id]);
    out.push_back(std::move(e));
  }
  return out;
}

// `sql` is one of the fixed statements below, with a single placeholder for the id. An id that is
// already gone deletes nothing and raises no error.
void SqliteStorage::Delete(const char* sql, std::int64_t id) {
  WriteTransaction t(*db_);
  SQLite::Statement q(*db_, sql);
  q.bind(1, id);
  q.exec();
  t.commit();
}

void SqliteStorage::DeleteMeasurement(std::int64_t id) { Delete("DELETE FROM measurements WHERE id = ?", id); }
// The cascade removes the test's values and figures as well.
void SqliteStorage::DeleteQuickTest(std::int64_t id) { Delete("DELETE FROM quick_tests WHERE id = ?", id); }
// Removes the tube's measurements and quick tests too, through the cascades that Open switches on.
void SqliteStorage::DeleteTube(std::int64_t id) { Delete("DELETE FROM tubes WHERE id = ?", id); }

void SqliteStorage::SavePreset(const Preset& p) {
  WriteTransaction t(*db_);
  // The name is the key. REPLACE deletes a row of the same name and inserts the new one; as all
  // columns are given, nothing of the old preset remains.
  SQLite::Statement q(*db_,
                      "INSERT OR REPLACE INTO presets(name, alias, kind, sections, vf, va, vs, vg, ia, is_, gm, ra, "
                      "mu, source) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, p.name);
  q.bind(2, p.alias);
  q.bind(3, KindText(p.kind));
  q.bind(4, p.sections);
  // The order follows the column list: vf goes to parameter 5 and mu to 13, with the source after
  // them in 14.
  double v[] = {p.vf, p.va, p.vs, p.vg, p.ia, p.is, p.gm, p.ra, p.mu};
  for (int k = 0; k < 9; ++k) q.bind(5 + k, v[k]);
  q.bind(14, p.source);
  q.exec();
  t.commit();
}

void SqliteStorage::DeletePreset(const std::string& name) {
  WriteTransaction t(*db_);
  // A name that is not stored deletes nothing, without an error.
  SQLite::Statement q(*db_, "DELETE FROM presets WHERE name = ?");
  q.bind(1, name);
  q.exec();
  t.commit();
}

std::vector<Preset> SqliteStorage::UserPresets() {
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
    // Must stay in the order of the SELECT: v[0] takes column 4 (vf) and v[8] column 12 (mu).
    // Pointers let one loop fill the separate fields.
    double* v[] = {&p.vf, &p.va, &p.vs, &p.vg, &p.ia, &p.is, &p.gm, &p.ra, &p.mu};
    for (int k = 0; k < 9; ++k) *v[k] = q.getColumn(4 + k).getDouble();
    p.source = q.getColumn(13).getString();
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace kelvaro::library
