// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli library list and copy, and the library from several
// kelvaro-cli processes at once, in a file and on the test server: every
// save lands; a library that cannot be used is exit 3 with a message naming
// it (never its password), and is left as it is.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>

#include "cli/cli_rig.h"
#include "cli/process.h"
#include "library/backends.h"
#include "library/library.h"
#include "support/free_port.h"

namespace kelvaro::clitest {
namespace {

struct LibraryCommand : ::testing::Test {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
};

// The same cases with the library on the test server.
struct LibraryOnEach : library::backends::OnEachBackEnd {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
};

TEST_P(LibraryOnEach, ConcurrentSweepProcessesAllSave) {
  WriteAnodeSetup(at("anode.kvs"));
  const std::string lib = where();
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


KELVARO_ON_EACH_BACK_END(LibraryOnEach);

// Quick tests of a box of tubes, the same in any library.
void FillBox(library::Library& l) {
  const std::pair<const char*, double> box[] = {{"A", 100}, {"B", 104}, {"C", 105.5}, {"D", 109.5},
                                                {"E", 150}, {"F", 101}, {"G", 149}};
  int n = 0;
  for (const auto& [label, ia] : box) {
    library::QuickTest q;
    q.kind = library::QuickKind::Pentode;
    q.takenAt = "2026-05-0" + std::to_string(1 + n % 3) + " 10:00:00";
    q.settings = {{"Va", 250}, {"Vs", 250}, {"Vg", -12.5}};
    q.nominal = {{"Ia", 100}};
    q.figures = {{1, "Ia", std::to_string(ia), "(mA)", "", ia}, {1, "gm", "11", "(mA/V)", "", 11.0 + n * 0.01},
                 {1, "Ra", "> 1M", "(kohm)", "", std::nullopt}};
    l.SaveQuickTest("EL34", label, 1, q);
    library::Measurement m;
    m.takenAt = "2026-04-0" + std::to_string(1 + n % 3) + " 09:00:00";
    m.measType = 1 + n;
    m.setupText = std::string("set-up of ") + label + "\r\n";
    for (int i = 0; i < 30; ++i) m.curves.push_back({1, ia, i * 0.1, 6.3, -1.0 / 3, 100, 250});
    m.calGains.fill(1.0 / 3 + n);
    l.SaveMeasurement("EL34", label, 1, m);
    ++n;
  }
  l.SetTubeNotes(l.FindTube("EL34", "A")->id, "from the drawer");
  library::Preset p;
  p.name = "EL34 shop";
  p.kind = library::QuickKind::Pentode;
  p.va = 250;
  p.ia = 100.1;
  p.gm = 11.0 / 3;
  l.SavePreset(p);
}

// Everything the library holds, in a form that compares.
std::string Contents(const std::string& where) {
  library::Library l(where);
  nlohmann::json j;
  for (const auto& t : l.Tubes()) j["tubes"].push_back({t.type, t.label, t.sections, t.notes});
  for (const auto& e : l.Entries()) {
    nlohmann::json x = {e.tube.label, e.takenAt, e.what, e.summary};
    if (e.kind == library::Entry::Kind::Measurement) {
      auto m = l.LoadMeasurement(e.id);
      x.push_back(m->setupText);
      x.push_back(m->curves);
      x.push_back(m->calGains);
      x.push_back(m->hwVersion);
    } else {
      auto q = l.LoadQuickTest(e.id);
      x.push_back(q->settings);
      x.push_back(q->nominal);
      for (const auto& f : q->figures)
        x.push_back({f.section, f.name, f.shown, f.unit, f.percent, f.value ? nlohmann::json(*f.value) : nullptr});
    }
    j["entries"].push_back(x);
  }
  for (const auto& p : l.UserPresets()) j["presets"].push_back({p.name, p.kind, p.va, p.ia, p.gm});
  return j.dump();
}

struct LibraryServer : LibraryCommand {
  void SetUp() override {
    if (!library::backends::ServerUri()) GTEST_SKIP() << "KELVARO_TEST_PG_URI is not set: no test server";
  }
  std::string database() {
    dbs.push_back(std::make_unique<library::backends::ServerDatabase>(library::backends::ServerUri()));
    return dbs.back()->uri();
  }
  std::vector<std::unique_ptr<library::backends::ServerDatabase>> dbs;
};

TEST_F(LibraryServer, CopyToTheServerAndBackGivesTheSameLibrary) {
  const auto file = at("bench.sqlite").string();
  {
    library::Library l(file);
    FillBox(l);
  }
  const std::string server = database();
  auto o = RunCli({"library", "copy", "--from", file, "--to", server}, dir.path());
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_NE(o.err.find("copied 7 new tubes, 7 measurements, 7 quick tests and 1 presets"), std::string::npos) << o.err;
  const auto back = at("backup.sqlite").string();
  o = RunCli({"library", "copy", "--from", server, "--to", back}, dir.path());
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(Contents(server), Contents(file));
  EXPECT_EQ(Contents(back), Contents(file));

  // Matching on the server gives the sets it gives on the file.
  for (const char* size : {"2", "4"})
    for (const char* tol : {"1", "3", "50"}) {
      std::vector<std::string> args = {"match", "--type", "EL34", "--size", size, "--tolerance", tol, "--json"};
      auto onFile = args, onServer = args;
      onFile.insert(onFile.end(), {"--library", file});
      onServer.insert(onServer.end(), {"--library", server});
      auto a = RunCli(onFile, dir.path()), b = RunCli(onServer, dir.path());
      ASSERT_EQ(a.rc, 0) << a.err;
      ASSERT_EQ(b.rc, 0) << b.err;
      EXPECT_EQ(a.out, b.out) << size << " at " << tol << " %";
    }

  // A target that holds tubes takes more only with --merge, which adds
  // what it lacks once.
  o = RunCli({"library", "copy", "--from", file, "--to", server}, dir.path());
  EXPECT_EQ(o.rc, 3);
  EXPECT_NE(o.err.find("--merge"), std::string::npos) << o.err;
  {
    library::Library l(file);
    library::QuickTest q;
    q.takenAt = "2026-06-01 08:00:00";
    l.SaveQuickTest("EL34", "A", 1, q);
    l.SaveQuickTest("6L6", "new", 1, q);
  }
  o = RunCli({"library", "copy", "--from", file, "--to", server, "--merge"}, dir.path());
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_NE(o.err.find("copied 1 new tubes, 0 measurements, 2 quick tests and 0 presets"), std::string::npos)
      << o.err;
  EXPECT_EQ(Contents(server), Contents(file));
}

TEST_F(LibraryServer, AStoppedServerOrAWrongPasswordIsExit3NamingTheServer) {
  std::string wrong = library::backends::ServerUri();
  wrong.insert(wrong.find('@'), ":wrong-pass");
  // A port nobody listens on.
  const int port = test::UnusedLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string stopped = "postgresql://kelvaro:secret1@127.0.0.1:" + std::to_string(port) + "/tubes";
  struct Case {
    std::string uri;
    const char* says;
  } cases[] = {{wrong, "refused the log-in"}, {stopped, "cannot be reached"}};
  for (const auto& c : cases) {
    auto o = RunCli({"library", "list", "--library", c.uri}, dir.path());
    EXPECT_EQ(o.rc, 3) << c.uri;
    EXPECT_NE(o.err.find(library::ShownAddress(c.uri)), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("wrong-pass"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("secret1"), std::string::npos) << o.err;
    // The environment chooses the library as --library does.
    o = RunCli({"library", "list"}, dir.path(), {"KELVARO_LIBRARY=" + c.uri});
    EXPECT_EQ(o.rc, 3);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
}

}  // namespace
}  // namespace kelvaro::clitest
