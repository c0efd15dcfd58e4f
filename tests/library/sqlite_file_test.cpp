// SPDX-License-Identifier: GPL-3.0-or-later
// The library file against what users do to it: files that are damaged,
// empty, foreign or of a newer layout must be refused untouched.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <fstream>

#include "library/library.h"
#include "support/fakes.h"

namespace kelvaro::library {
namespace {

namespace fs = std::filesystem;

Measurement Small(int seq) {
  Measurement m;
  m.measType = 3;
  m.setupText = "entry " + std::to_string(seq) + "\r\n";
  for (int i = 0; i < 50; ++i) m.curves.push_back({1, double(seq), double(i), 6.3, -1, 100, 250});
  return m;
}

std::string Bytes(const fs::path& f) { return test::ReadFile(f); }

void Write(const fs::path& f, const std::string& bytes) {
  std::ofstream(f, std::ios::binary) << bytes;
}

// A library with entries whose pages from the second on get their headers
// overwritten.
void Damage(const fs::path& file) {
  {
    Library lib(file);
    for (int i = 0; i < 40; ++i) lib.SaveMeasurement("EL34", std::to_string(i), 1, Small(i));
  }
  std::string b = Bytes(file);
  ASSERT_GT(b.size(), 8192u);
  for (std::size_t i = 4096; i + 4096 <= b.size(); i += 4096)
    for (int k = 0; k < 16; ++k) b[i + k] = static_cast<char>(0x5a ^ k);
  Write(file, b);
}

TEST(LibraryFile, UnusableFilesAreRefusedAndLeftAsTheyAre) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
  } cases[] = {
      {"zero bytes", [](const fs::path& f) { Write(f, ""); }, "empty file"},
      {"text", [](const fs::path& f) { Write(f, std::string(3000, 'x') + "\nnot a library\n"); }, "not an SQLite"},
      {"newer layout",
       [](const fs::path& f) {
         SQLite::Database db(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         db.exec("CREATE TABLE future(x); INSERT INTO future VALUES(1); PRAGMA user_version = 99");
       },
       "newer program"},
      {"newer layout in WAL mode",
       [](const fs::path& f) {
         SQLite::Database db(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         db.exec("PRAGMA journal_mode = WAL; CREATE TABLE future(x); PRAGMA user_version = 4");
       },
       "layout 4"},
      {"another program's database",
       [](const fs::path& f) {
         SQLite::Database db(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         db.exec("CREATE TABLE contacts(name TEXT)");
       },
       "another program"},
      {"damaged", Damage, "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto file = dir.path() / "lib.sqlite";
    c.make(file);
    const std::string before = Bytes(file);
    try {
      Library lib(file);
      ADD_FAILURE() << "opened";
    } catch (const LibraryError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Bytes(file) == before) << "the file was changed";
    EXPECT_FALSE(fs::exists(file.string() + "-journal"));
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  }
}

TEST(LibraryFile, AFolderOrAMissingFolderIsAnError) {
  test::TempDir dir;
  EXPECT_THROW(Library lib(dir.path()), LibraryError);
  EXPECT_THROW(Library lib(dir.path() / "no" / "such.sqlite"), LibraryError);
  EXPECT_FALSE(fs::exists(dir.path() / "no"));
}

}  // namespace
}  // namespace kelvaro::library
