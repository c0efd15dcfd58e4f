// SPDX-License-Identifier: GPL-3.0-or-later
// Several stations (processes) on one library at once, on each back end:
// every save lands, and stations starting on a new library together all
// get it. The server's own cases: its layout version, a refused log-in, a
// server that is not there, a connection lost during a save.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>

#include "library/backends.h"
#include "support/free_port.h"

namespace kelvaro::library {
namespace {

using backends::OnEachBackEnd;
using Stations = OnEachBackEnd;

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

TEST_P(Stations, ConcurrentSavesAllLand) {
  const std::string lib = where();
  // Eight stations saving five entries each at once; some keep the library
  // open, some open it for every save as the windows do, and half of them
  // add the same new tube at the same moment.
  auto status = InProcesses(8, [&](int station) {
    std::unique_ptr<Library> kept;
    if (station % 2) kept = std::make_unique<Library>(lib);
    for (int round = 0; round < 5; ++round) {
      std::unique_ptr<Library> each;
      Library& l = kept ? *kept : *(each = std::make_unique<Library>(lib));
      std::string label = station % 2 ? "shared" + std::to_string(round) : "st" + std::to_string(station);
      if (station % 3)
        l.SaveMeasurement("12AX7", label, 2, Small(round * 8 + station));
      else
        l.SaveQuickTest("EL84", label, 1, QuickTest{});
    }
  });
  EXPECT_EQ(status, std::vector<int>(8, 0));
  Library l(lib);
  EXPECT_EQ(l.Entries().size(), 40u);
  std::set<double> seqs;
  for (const auto& e : l.Entries())
    if (e.kind == Entry::Kind::Measurement) seqs.insert(l.LoadMeasurement(e.id)->curves.at(0)[1]);
  EXPECT_EQ(seqs.size(), 5u * 5u) << "every measurement is its own";
}

TEST_P(Stations, StartingOnANewLibraryTogetherAllSucceed) {
  const int rounds = onServer() ? 8 : 20, stations = onServer() ? 4 : 2;
  for (int round = 0; round < rounds; ++round) {
    const std::string lib = fresh(round + 1);
    auto status = InProcesses(stations, [&](int station) {
      Library l(lib);
      l.SaveMeasurement("6V6", std::to_string(station), 1, Small(station));
    });
    ASSERT_EQ(status, std::vector<int>(stations, 0)) << "round " << round;
    Library l(lib);
    EXPECT_EQ(l.Entries().size(), static_cast<std::size_t>(stations));
    EXPECT_EQ(l.schemaVersion(), kSchemaVersion);
  }
}

KELVARO_ON_EACH_BACK_END(Stations);

TEST(LibraryAddress, PasswordsAreNeverShown) {
  struct Case {
    const char* given;
    const char* shown;
  } cases[] = {
      {"postgresql://ann:s3cret@db.lab/tubes", "postgresql://ann@db.lab/tubes"},
      {"postgres://ann:p%40ss@10.0.0.2:5433/tubes?sslmode=require", "postgres://ann@10.0.0.2:5433/tubes?sslmode=require"},
      {"postgresql://db.lab/tubes?password=s3cret&connect_timeout=3", "postgresql://db.lab/tubes?connect_timeout=3"},
      {"postgresql://ann@db.lab?password=x", "postgresql://ann@db.lab"},
      {"postgresql://ann:@db.lab/tubes", "postgresql://ann@db.lab/tubes"},
      {"/home/ann/tubes:x@y.sqlite", "/home/ann/tubes:x@y.sqlite"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownAddress(c.given), c.shown) << c.given;
  EXPECT_TRUE(IsServerAddress("postgresql://h/d"));
  EXPECT_FALSE(IsServerAddress("postgresql.sqlite"));
}

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!backends::ServerUri()) GTEST_SKIP() << "KELVARO_TEST_PG_URI is not set: no test server";
    db_ = std::make_unique<backends::ServerDatabase>(backends::ServerUri());
  }
  const std::string& uri() const { return db_->uri(); }
  void sql(const std::string& text) {
    pqxx::connection c(uri());
    pqxx::work w(c);
    w.exec(text);
    w.commit();
  }
  std::unique_ptr<backends::ServerDatabase> db_;
};

TEST_F(Server, ANewerLayoutIsRefusedUnchanged) {
  { Library lib(uri()); }
  sql("UPDATE kelvaro_schema SET version = 99; CREATE TABLE later(x INTEGER)");
  try {
    Library lib(uri());
    ADD_FAILURE() << "opened";
  } catch (const LibraryError& e) {
    EXPECT_NE(std::string(e.what()).find("newer program (layout 99"), std::string::npos) << e.what();
  }
  pqxx::connection c(uri());
  pqxx::work w(c);
  EXPECT_EQ(w.exec1("SELECT version FROM kelvaro_schema")[0].as<int>(), 99);
}

TEST_F(Server, ARefusedLogInAndAnAbsentServerSaySoQuickly) {
  // The same user with a wrong password in the address.
  std::string wrong = uri();
  wrong.insert(wrong.find('@'), ":not-the-password");
  try {
    Library lib(wrong);
    ADD_FAILURE() << "opened";
  } catch (const LibraryError& e) {
    EXPECT_NE(std::string(e.what()).find("refused the log-in"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("not-the-password"), std::string::npos) << e.what();
  }
  // A port nobody listens on.
  const int port = test::UnusedLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string absent = "postgresql://kelvaro@127.0.0.1:" + std::to_string(port) + "/tubes";
  auto start = std::chrono::steady_clock::now();
  try {
    Library lib(absent);
    ADD_FAILURE() << "opened";
  } catch (const LibraryError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be reached"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6)) << "beyond the connect time-out";
}

TEST_F(Server, AConnectionLostDuringASaveKeepsWhatWasCommitted) {
  Library lib(uri());
  auto first = lib.SaveMeasurement("EL34", "1", 1, Small(1));
  // The server ends this station's session, as a restart or a network
  // fault would.
  sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
      "pg_backend_pid()");
  try {
    lib.SaveMeasurement("EL34", "2", 1, Small(2));
    ADD_FAILURE() << "the save reported success";
  } catch (const LibraryError& e) {
    EXPECT_NE(std::string(e.what()).find("not stored"), std::string::npos) << e.what();
  }
  Library again(uri());
  EXPECT_TRUE(again.LoadMeasurement(first));
  EXPECT_EQ(again.Entries().size(), 1u);
  EXPECT_FALSE(again.FindTube("EL34", "2"));
}

}  // namespace
}  // namespace kelvaro::library
