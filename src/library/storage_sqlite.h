// SPDX-License-Identifier: GPL-3.0-or-later
// The library in one SQLite file (WAL, synchronous commits, foreign keys).
// Every write is BEGIN IMMEDIATE with a long busy time-out, so stations
// sharing a file queue for the write lock instead of failing. On open the
// file is checked before anything is written: a file that is not SQLite,
// an empty one, a damaged one or one of a newer layout is refused as it is.
// A new file is built beside the target and linked into place, so nobody
// ever sees a half-made library under its name.
#pragma once
#include <filesystem>
#include <memory>

#include "library/storage.h"

namespace SQLite {
class Database;
}

namespace kelvaro::library {

// How long a writer waits for another one's transaction (ms).
inline constexpr int kSqliteBusyTimeoutMs = 30000;
// Files up to this size get the full integrity check on open, larger ones
// the quick check.
inline constexpr std::uintmax_t kFullCheckBytes = 8u << 20;

class SqliteStorage : public Storage {
 public:
  explicit SqliteStorage(const std::filesystem::path& file);
  ~SqliteStorage() override;

  std::string name() const override { return file_.string(); }
  int schemaVersion() override;
  std::int64_t TubeFor(const std::string& type, const std::string& label, int sections) override;
  void SetTubeNotes(std::int64_t id, const std::string& notes) override;
  std::optional<Tube> FindTube(const std::string& type, const std::string& label) override;
  std::vector<Tube> Tubes() override;
  std::vector<std::string> Labels(const std::string& type) override;
  std::int64_t SaveMeasurement(const std::string& type, const std::string& label, int sections,
                               const Measurement& m) override;
  void SaveQuickTests(const std::string& type, const std::vector<NewQuickTest>& tests) override;
  std::int64_t SaveQuickTest(const std::string& type, const std::string& label, int sections,
                             const QuickTest& q) override;
  std::optional<Measurement> LoadMeasurement(std::int64_t id) override;
  std::optional<QuickTest> LoadQuickTest(std::int64_t id) override;
  std::vector<std::pair<Tube, QuickTest>> LatestQuickTests(const std::string& type, QuickKind kind) override;
  std::vector<Entry> Entries() override;
  void DeleteMeasurement(std::int64_t id) override;
  void DeleteQuickTest(std::int64_t id) override;
  void DeleteTube(std::int64_t id) override;
  void SavePreset(const Preset& p) override;
  void DeletePreset(const std::string& name) override;
  std::vector<Preset> UserPresets() override;

  SQLite::Database& db() { return *db_; }

 private:
  void Open();
  void Delete(const char* sql, std::int64_t id);

  std::filesystem::path file_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace kelvaro::library
