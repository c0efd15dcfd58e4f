// SPDX-License-Identifier: GPL-3.0-or-later
// The library file against what stations and users do to it: several
// processes saving or creating it at once, and files that are damaged,
// empty, foreign or of a newer layout, which must be refused untouched.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs `body` in `n` child processes released at the same moment; the exit
// status of each (0 when `body` returned normally).
std::vector<int> InProcesses(int n, const std::function<void(int)>& body) {
  int go[2];
  if (pipe(go) != 0) return {};
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(90);  // all start when the pipe closes
      try {
        body(i);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "process %d: %s\n", i, e.what());
        _exit(1);
      }
      _exit(0);
    }
    pids.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  std::vector<int> status;
  for (pid_t p : pids) {
    int st = 0;
    waitpid(p, &st, 0);
    status.push_back(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
  }
  return status;
}

TEST(LibraryFile, ConcurrentSavesAllLand) {
  test::TempDir dir;
  auto file = dir.path() / "shared.sqlite";
  for (int round = 0; round < 5; ++round) {
    auto status = InProcesses(8, [&](int station) {
      Library lib(file);
      if (station % 2)
        lib.SaveMeasurement("12AX7", "st" + std::to_string(station), 2, Small(round * 8 + station));
      else
        lib.SaveQuickTest("EL84", "st" + std::to_string(station), 1, QuickTest{});
    });
    EXPECT_EQ(status, std::vector<int>(8, 0)) << "round " << round;
  }
  Library lib(file);
  EXPECT_EQ(lib.Entries().size(), 40u);
  EXPECT_EQ(lib.Tubes().size(), 8u);
}

TEST(LibraryFile, ProcessesCreatingOneNewFileAtOnceAllSucceed) {
  test::TempDir dir;
  for (int round = 0; round < 20; ++round) {
    auto file = dir.path() / ("new" + std::to_string(round) + ".sqlite");
    auto status = InProcesses(2, [&](int station) {
      Library lib(file);
      lib.SaveMeasurement("6V6", std::to_string(station), 1, Small(station));
    });
    ASSERT_EQ(status, std::vector<int>(2, 0)) << "round " << round;
    Library lib(file);
    EXPECT_EQ(lib.Entries().size(), 2u);
    EXPECT_EQ(lib.schemaVersion(), kSchemaVersion);
  }
  // No temporary file of the creation is left behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".sqlite") ++files;
    else ADD_FAILURE() << "left behind: " << e.path();
  EXPECT_EQ(files, 20);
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
