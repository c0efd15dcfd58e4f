// SPDX-License-Identifier: GPL-3.0-or-later
// A process writing to the library is killed at random moments; the file
// must stay consistent and hold every entry whose save had returned.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "library/library.h"
#include "support/fakes.h"

namespace kelvaro::library {
namespace {

// Everything of entry `seq` follows from the number, so a reader can tell a
// complete entry from a damaged one.
Measurement EntryOf(std::int64_t seq) {
  Measurement m;
  m.takenAt = "2026-01-01 00:00:00";
  m.measType = static_cast<int>(seq % 13);
  m.setupText = "entry " + std::to_string(seq) + "\r\n" + std::string(static_cast<std::size_t>(seq % 5000), 'x');
  for (int i = 0; i < 20 + seq % 400; ++i) m.curves.push_back({1, double(seq), double(i), 6.3, -1, 100, 250});
  m.hwVersion = 1 + static_cast<int>(seq % 3);
  m.calGains.fill(static_cast<double>(seq));
  return m;
}

QuickTest QuickOf(std::int64_t seq) {
  QuickTest q;
  q.kind = QuickKind::Pentode;
  q.settings = {{"Va", double(seq)}, {"Vs", 250}, {"Vg", -12}};
  for (int f = 0; f < 12; ++f) q.figures.push_back({1, "f" + std::to_string(f), "1", "", "", double(seq)});
  return q;
}

[[noreturn]] void Writer(const std::filesystem::path& file, std::int64_t first, int out) {
  try {
    Library lib(file);
    for (std::int64_t seq = first;; ++seq) {
      std::string label = std::to_string(seq % 7);
      if (seq % 3 == 0)
        lib.SaveQuickTest("EL34", std::to_string(seq), 1, QuickOf(seq));
      else
        lib.SaveMeasurement("12AX7", label, 2, EntryOf(seq));
      // Reported only once the save has returned, that is committed.
      if (write(out, &seq, sizeof seq) != sizeof seq) _exit(3);
    }
  } catch (...) {
    _exit(2);
  }
}

TEST(LibraryCrash, KilledWritersLeaveAConsistentFileWithEveryCommittedEntry) {
  test::TempDir dir;
  auto file = dir.path() / "crash.sqlite";
  std::mt19937 rng(20261222);
  std::set<std::int64_t> committed;
  int rounds = 0;
  for (int round = 0; round < 24; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Writer(file, std::int64_t{round} * 1'000'000, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;
    std::int64_t seq;
    while (read(fds[0], &seq, sizeof seq) == sizeof seq) committed.insert(seq);
    close(fds[0]);
    ++rounds;

    Library lib(file);
    auto& db = lib.db();
    ASSERT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    SQLite::Statement fk(db, "PRAGMA foreign_key_check");
    ASSERT_FALSE(fk.executeStep()) << "an entry points at a tube that is not there";

    std::set<std::int64_t> present;
    SQLite::Statement ms(db, "SELECT id FROM measurements");
    while (ms.executeStep()) {
      auto m = lib.LoadMeasurement(ms.getColumn(0).getInt64());
      ASSERT_TRUE(m);
      ASSERT_FALSE(m->curves.empty());
      auto s = static_cast<std::int64_t>(m->curves[0][1]);
      Measurement want = EntryOf(s);
      ASSERT_EQ(m->setupText, want.setupText);
      ASSERT_EQ(m->curves, want.curves);
      ASSERT_EQ(m->calGains, want.calGains);
      present.insert(s);
    }
    SQLite::Statement qs(db, "SELECT id FROM quick_tests");
    while (qs.executeStep()) {
      auto q = lib.LoadQuickTest(qs.getColumn(0).getInt64());
      ASSERT_TRUE(q);
      ASSERT_EQ(q->figures.size(), 12u) << "a quick test without all its figures";
      ASSERT_EQ(q->settings.size(), 3u);
      auto s = static_cast<std::int64_t>(q->settings[0].second);
      for (const auto& f : q->figures) ASSERT_EQ(f.value, double(s));
      present.insert(s);
    }
    for (auto s : committed) ASSERT_TRUE(present.count(s)) << "committed entry " << s << " is lost";
    // An entry may be in the file without its report (killed between the
    // commit and the write to the pipe), but never more than one per round.
    ASSERT_LE(present.size() - committed.size(), static_cast<std::size_t>(rounds));
  }
  EXPECT_GT(committed.size(), 24u) << "the writers hardly wrote anything; the kills hit nothing";
  RecordProperty("committed", static_cast<int>(committed.size()));
}

}  // namespace
}  // namespace kelvaro::library
