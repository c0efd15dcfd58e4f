// SPDX-License-Identifier: GPL-3.0-or-later
// The tube library: tubes, their measurements (the whole set-up file text
// and the curves) and their quick tests, kept in an SQLite file or on a
// PostgreSQL server (library/storage.h). Every save is one transaction, so
// a crash leaves either the whole entry or nothing. Errors come out as
// exceptions (LibraryError and the back end's own); the front ends catch
// them at their one boundary and show the text.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/storage.h"

namespace SQLite {
class Database;
}

namespace kelvaro::library {

class Library {
 public:
  // Opens or creates the library at `where` (a file, or a libpq URI of a
  // server) and brings its layout up to kSchemaVersion.
  explicit Library(const std::filesystem::path& where);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // The file, or the server without its password: what messages show.
  std::string name() const { return storage_->name(); }
  bool onServer() const;
  int schemaVersion();

  // The tube of that type and label, created when new. An existing tube
  // keeps its section count and notes.
  std::int64_t TubeFor(const std::string& type, const std::string& label, int sections);
  void SetTubeNotes(std::int64_t id, const std::string& notes);
  std::optional<Tube> FindTube(const std::string& type, const std::string& label);
  std::vector<Tube> Tubes();
  // Types of the tubes stored so far, sorted.
  std::vector<std::string> Types();
  // One more than the highest purely numeric label of the type ("1" when none).
  std::string NextLabel(const std::string& type);

  // Each save is one transaction, the tube included when it is new.
  std::int64_t SaveMeasurement(const std::string& type, const std::string& label, int sections, Measurement m);
  std::int64_t SaveQuickTest(const std::string& type, const std::string& label, int sections, QuickTest q);
  // Quick tests of several tubes of a type in one transaction: all are
  // saved or none.
  using NewQuickTest = library::NewQuickTest;
  void SaveQuickTests(const std::string& type, const std::vector<NewQuickTest>& tests);

  std::optional<Measurement> LoadMeasurement(std::int64_t id);
  std::optional<QuickTest> LoadQuickTest(std::int64_t id);
  // Every quick test of a tube of this type, newest first per tube.
  std::vector<std::pair<Tube, QuickTest>> LatestQuickTests(const std::string& type, QuickKind kind);

  // All measurements and quick tests, newest first.
  std::vector<Entry> Entries();

  void DeleteMeasurement(std::int64_t id);
  void DeleteQuickTest(std::int64_t id);
  // The tube with all its measurements and quick tests.
  void DeleteTube(std::int64_t id);

  // User presets, kept in the library; a name of a built-in preset overrides it.
  void SavePreset(const Preset& p);
  void DeletePreset(const std::string& name);
  std::vector<Preset> UserPresets();

  // The SQLite file underneath; LibraryError on a server.
  SQLite::Database& db();
  Storage& storage() { return *storage_; }

 private:
  std::filesystem::path file_;
  std::unique_ptr<Storage> storage_;
};

// The current local time in the library's form.
std::string NowText();

}  // namespace kelvaro::library
