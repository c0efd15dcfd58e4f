// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli library list, and the library from several kelvaro-cli
// processes at once: every save lands; a library that cannot be used is
// exit 3 with a message naming it, and is left as it is.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>

#include "cli/cli_rig.h"
#include "cli/process.h"
#include "library/library.h"

namespace kelvaro::clitest {
namespace {

struct LibraryCommand : ::testing::Test {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
};

TEST_F(LibraryCommand, ConcurrentSweepProcessesAllSave) {
  WriteAnodeSetup(at("anode.kvs"));
  const std::string lib = at("shared.sqlite").string();
  for (int round = 0; round < 5; ++round) {
    std::vector<std::unique_ptr<Child>> stations;
    for (int s = 0; s < 8; ++s)
      stations.push_back(std::make_unique<Child>(
          KELVARO_CLI_PATH,
          std::vector<std::string>{"--simulator", "--quiet", "sweep", "--setup", "anode.kvs", "--heater-already-on",
                                   "--library", lib, "--tube", "12AX7", "--label",
                                   "r" + std::to_string(round) + "s" + std::to_string(s)},
          dir.path(), "station" + std::to_string(s)));
    for (auto& c : stations) {
      auto o = c->wait();
      EXPECT_EQ(o.rc, 0) << "round " << round << ": " << o.err;
    }
  }
  auto o = RunCli({"library", "list", "--library", lib, "--json"}, dir.path());
  ASSERT_EQ(o.rc, 0) << o.err;
  auto j = nlohmann::json::parse(o.out);
  ASSERT_EQ(j["tubes"].size(), 40u);
  for (const auto& t : j["tubes"]) {
    ASSERT_EQ(t["entries"].size(), 1u) << t.dump();
    EXPECT_EQ(t["entries"][0]["kind"], "measurement");
    EXPECT_EQ(t["type"], "12AX7");
  }
}

TEST_F(LibraryCommand, ListShowsTubesAndTheirEntries) {
  const auto file = at("lib.sqlite");
  {
    library::Library lib(file);
    library::Measurement m;
    m.takenAt = "2026-04-01 09:00:00";
    m.measType = 3;
    m.curves.resize(12);
    lib.SaveMeasurement("12AX7", "7", 2, m);
    library::QuickTest q;
    q.takenAt = "2026-04-02 09:00:00";
    q.figures = {{1, "Ia", "1.25", "(mA)", "104", 1.25}, {1, "gm", "1.6", "(mA/V)", "100", 1.6}};
    lib.SaveQuickTest("12AX7", "7", 2, q);
    lib.TubeFor("EL34", "spare", 1);
    lib.SaveQuickTest("EL34", "A\x01\xff", 1, q);  // a label with a control byte and invalid UTF-8
  }
  auto o = RunCli({"library", "list", "--library", file.string(), "--json", "--type", "12AX7"}, dir.path());
  ASSERT_EQ(o.rc, 0) << o.err;
  auto j = nlohmann::json::parse(o.out);
  ASSERT_EQ(j["tubes"].size(), 1u);
  const auto& e = j["tubes"][0]["entries"];
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0]["kind"], "quick test");
  EXPECT_EQ(e[0]["taken_at"], "2026-04-02 09:00:00");
  EXPECT_EQ(e[0]["summary"], "Ia 1.25 (mA), gm 1.6 (mA/V)");
  EXPECT_EQ(e[1]["kind"], "measurement");
  EXPECT_EQ(e[1]["summary"], "12 points");

  o = RunCli({"library", "list", "--library", file.string(), "--json"}, dir.path());
  ASSERT_EQ(o.rc, 0) << o.err;
  j = nlohmann::json::parse(o.out);  // valid JSON despite the label's bytes
  ASSERT_EQ(j["tubes"].size(), 3u);

  o = RunCli({"library", "list", "--library", file.string()}, dir.path());
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_NE(o.out.find("spare"), std::string::npos) << "a tube without entries is listed";
  EXPECT_NE(o.out.find("nothing stored"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("sweep, type 3, 12 points"), std::string::npos) << o.out;
}

TEST_F(LibraryCommand, AnUnusableLibraryIsExit3AndLeftAsItIs) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
  } cases[] = {
      {"zero bytes", [](const fs::path& f) { std::ofstream{f}; }, "empty file"},
      {"not SQLite", [](const fs::path& f) { std::ofstream{f} << std::string(1000, 'k'); }, "not an SQLite file"},
      {"newer layout",
       [](const fs::path& f) {
         SQLite::Database db(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         db.exec("CREATE TABLE t(x); PRAGMA user_version = 42");
       },
       "newer program"},
  };
  WriteAnodeSetup(at("anode.kvs"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = at(std::string(c.name) + ".sqlite");
    c.make(file);
    const std::string before = test::ReadFile(file);
    for (const auto& args : {std::vector<std::string>{"library", "list", "--library", file.string()},
                             std::vector<std::string>{"--simulator", "sweep", "--setup", "anode.kvs",
                                                      "--heater-already-on", "--library", file.string(), "--tube",
                                                      "6L6"}}) {
      auto o = RunCli(args, dir.path());
      EXPECT_EQ(o.rc, 3) << args[1];
      EXPECT_NE(o.err.find(file.string()), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    EXPECT_TRUE(test::ReadFile(file) == before) << "the file was changed";
  }
}

}  // namespace
}  // namespace kelvaro::clitest
