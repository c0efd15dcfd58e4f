// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "support/fakes.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

// Checks how WriteFileAtomically and AppendToFile treat what already stands at the target, in a
// new temporary folder for each test. A regular file is replaced by a new one with the same
// permissions, a link is followed and stays a link, a device or FIFO is written in place, and a
// folder is refused. A leftover temporary file would not show in the target's content, so the
// tests also list the folder, mostly through strays().
struct FileWriterTest : ::testing::Test {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
  // Every name in the folder that is not one of `expected` (a temporary file
  // left behind).
  std::vector<std::string> strays(std::initializer_list<std::string> expected) const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      // Only surplus names are reported. An expected file that is missing goes unnoticed here, so
      // callers check its content separately.
      if (std::find(expected.begin(), expected.end(), n) == expected.end()) out.push_back(n);
    }
    return out;
  }
  // Uses lstat, so a link is described itself and not what it points to. The result holds the file
  // type as well as the permissions: callers mask it with 0777 or 07777, or hand it to S_ISFIFO.
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
  }
};

TEST_F(FileWriterTest, ReplacesAFileWholeAndKeepsItsPermissions) {
  std::string err;
  ASSERT_TRUE(WriteFileAtomically(at("f.txt"), "one\r\n", err)) << err;
  // A new file's mode is the umask's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The mask can only be read by setting it, hence the two umask calls before this. With a mask of
  // 022 the file must have mode 0644.
  EXPECT_EQ(Mode(at("f.txt")) & 0777, 0666 & ~mask);
  // A mode that differs from the one a new file gets under a usual mask, so the check after the
  // second write can tell a kept mode from a fresh one.
  ASSERT_EQ(::chmod(at("f.txt").c_str(), 0600), 0);
  struct stat old {};
  ASSERT_EQ(::stat(at("f.txt").c_str(), &old), 0);
  ASSERT_TRUE(WriteFileAtomically(at("f.txt"), "two\r\n", err)) << err;
  EXPECT_EQ(test::ReadFile(at("f.txt")), "two\r\n");
  EXPECT_EQ(Mode(at("f.txt")) & 07777, 0600u);
  struct stat st {};
  ::stat(at("f.txt").c_str(), &st);
  EXPECT_NE(st.st_ino, old.st_ino) << "replaced by a new file, not rewritten in place";
  EXPECT_TRUE(strays({"f.txt"}).empty());
}

// Outputs a user or a script may hand over: each is written (or refused)
// as it should be, nothing else in its folder is changed and no temporary
// file is left.
TEST_F(FileWriterTest, HostileTargets) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& d)> make;  // the target given, made in folder d
    bool written;
    const char* error;  // part of the reason when refused
    // Null when the error text and the folder listing say enough.
    std::function<void(const fs::path& d, const fs::path& target)> after;
  };
  const Case cases[] = {
      {"symlink to a file",
       [](const fs::path& d) {
         std::ofstream(d / "real.csv") << "old";
         // The link text is relative, so it has to be resolved from the link's own folder and not
         // from the working directory of the test.
         fs::create_symlink("real.csv", d / "link.csv");
         return d / "link.csv";
       },
       true, "",
       [](const fs::path& d, const fs::path& p) {
         EXPECT_TRUE(fs::is_symlink(p)) << "the link stays a link";
         EXPECT_EQ(test::ReadFile(d / "real.csv"), "new");
       }},
      {"dangling symlink",
       [](const fs::path& d) {
         fs::create_symlink("made.csv", d / "dangling.csv");
         return d / "dangling.csv";
       },
       true, "",
       [](const fs::path& d, const fs::path& p) {
         EXPECT_TRUE(fs::is_symlink(p));
         EXPECT_EQ(test::ReadFile(d / "made.csv"), "new");
       }},
      {"symlink loop",
       [](const fs::path& d) {
         // a points to b and b back to a, so following the links never ends at a file.
         fs::create_symlink("b", d / "a");
         fs::create_symlink("a", d / "b");
         return d / "a";
       },
       false, "symbolic links", nullptr},
      {"folder", [](const fs::path& d) { return d; }, false, "it is a folder", nullptr},
      {"symlink to a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         fs::create_symlink("sub", d / "sublink");
         return d / "sublink";
       },
       false, "it is a folder", nullptr},
      {"empty name", [](const fs::path&) { return fs::path(); }, false, "no file name", nullptr},
      {"missing folder", [](const fs::path& d) { return d / "none" / "x.csv"; }, false, "No such file", nullptr},
      {"device", [](const fs::path&) { return fs::path("/dev/null"); }, true, "",
       [](const fs::path&, const fs::path& p) { EXPECT_TRUE(fs::is_character_file(p)); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that one case's files cannot pass for another's leftovers.
    const fs::path d = at("case" + std::to_string(++n));
    fs::create_directory(d);
    const fs::path target = c.make(d);
    std::vector<std::string> before;
    // Listed after make() has run, so the links and files of the case itself count as present. The
    // only name allowed to appear later is made.csv, which the dangling link points to.
    for (auto& e : fs::directory_iterator(d)) before.push_back(e.path().filename().string());
    std::string err;
    EXPECT_EQ(WriteFileAtomically(target, "new", err), c.written) << err;
    if (!c.written) {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    if (c.after) c.after(d, target);
    for (auto& e : fs::directory_iterator(d)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "made.csv" || std::find(before.begin(), before.end(), name) != before.end())
          << "left: " << name;
    }
  }
}

TEST_F(FileWriterTest, AFifoIsWrittenNotReplaced) {
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  // Opening a FIFO blocks until the other end is opened too, so the reader needs its own thread.
  // launch::async matters: a deferred reader would start only at get(), after the write that is
  // waiting for it.
  auto reader = std::async(std::launch::async, [p = at("pipe")] { return test::ReadFile(p); });
  std::string err;
  ASSERT_TRUE(WriteFileAtomically(at("pipe"), "curve,Vf\r\n", err)) << err;
  EXPECT_EQ(reader.get(), "curve,Vf\r\n");
  EXPECT_TRUE(S_ISFIFO(Mode(at("pipe"))));
  EXPECT_TRUE(strays({"pipe"}).empty());
}

TEST_F(FileWriterTest, AFailedWriteKeepsTheTargetAndLeavesNoTemporaryFile) {
  std::string err;
  // A full device: written in place, the error reported, the node untouched.
  if (fs::exists("/dev/full")) {
    // On Linux each write to /dev/full fails with "no space left", which gives a write error
    // without filling a disk.
    EXPECT_FALSE(WriteFileAtomically("/dev/full", "x", err));
    EXPECT_NE(err.find("No space left"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
  // A folder that cannot be written to (as root every folder can).
  std::ofstream(at("kept.csv")) << "old";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  // kept.csv itself is still writable; it is the folder that allows no new entry. The super-user
  // passes such permission checks, so the case is left out for root.
  if (::geteuid() != 0) {
    EXPECT_FALSE(WriteFileAtomically(at("kept.csv"), "new", err));
    EXPECT_NE(err.find("Permission denied"), std::string::npos) << err;
    EXPECT_EQ(test::ReadFile(at("kept.csv")), "old");
  }
  ::chmod(dir.path().c_str(), 0755);
  // Too large an output is refused before anything is made.
  EXPECT_FALSE(WriteFileAtomically(at("kept.csv"), std::string(kMaxOutputBytes + 1, 'x'), err));
  // One byte over the limit. The folder is writable again by now, so only the size can be the
  // reason.
  EXPECT_NE(err.find("512 MB"), std::string::npos);
  EXPECT_EQ(test::ReadFile(at("kept.csv")), "old");
  EXPECT_TRUE(strays({"kept.csv"}).empty());
}

TEST_F(FileWriterTest, AFileOfTheTemporaryNameIsNeverWrittenThrough) {
  // Whatever sits in the folder under names like the temporary ones (a link
  // planted to redirect the write) stays as it was.
  std::ofstream(at("victim")) << "safe";
  // The links are named .~out.csv.0.tmp to .~out.csv.49.tmp. A write that followed one of them
  // would change victim.
  for (int i = 0; i < 50; ++i) fs::create_symlink("victim", at(".~out.csv." + std::to_string(i) + ".tmp"));
  std::string err;
  ASSERT_TRUE(WriteFileAtomically(at("out.csv"), "data", err)) << err;
  EXPECT_EQ(test::ReadFile(at("victim")), "safe");
  EXPECT_EQ(test::ReadFile(at("out.csv")), "data");
  EXPECT_FALSE(fs::is_symlink(at("out.csv")));
}

TEST_F(FileWriterTest, AppendAddsToTheEndByTheSameRules) {
  std::string err;
  ASSERT_TRUE(AppendToFile(at("r.txt"), "a\r\n", err)) << err;  // made
  ASSERT_EQ(::chmod(at("r.txt").c_str(), 0640), 0);
  fs::create_symlink("r.txt", at("link.txt"));
  // Through the link, to a file with a mode of its own: the text must land in r.txt, with the link
  // and mode 0640 left as they are.
  ASSERT_TRUE(AppendToFile(at("link.txt"), "b\r\n", err)) << err;
  EXPECT_EQ(test::ReadFile(at("r.txt")), "a\r\nb\r\n");
  EXPECT_TRUE(fs::is_symlink(at("link.txt")));
  EXPECT_EQ(Mode(at("r.txt")) & 07777, 0640u);
  EXPECT_FALSE(AppendToFile(dir.path(), "x", err));
  EXPECT_TRUE(strays({"r.txt", "link.txt"}).empty());
}

// Two programs adding to one report at once (two stations, a script loop run
// twice): every record they add is there afterwards.
TEST_F(FileWriterTest, ProcessesAppendingAtOnceLoseNoRecord) {
  const fs::path report = at("box.txt");
  constexpr int kProcesses = 6, kRecords = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child makes no gtest checks, as their results would stay in its own copy of the process;
    // it reports by exit status. It leaves by _exit, which runs no destructors, so the folder the
    // parent still uses is not removed.
    if (pid == 0) {
      std::string err;
      // The append stands before "&& ok", so a failed record does not stop the later ones from
      // being tried.
      bool ok = true;
      for (int r = 0; r < kRecords; ++r)
        ok = AppendToFile(report, "process " + std::to_string(p) + " record " + std::to_string(r) + "\n", err) && ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    // All children have to be finished before the report is read, or records still to come would
    // count as lost.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string text = test::ReadFile(report);
  // 6 processes with 25 records each make 150 lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kProcesses * kRecords);
  for (int p = 0; p < kProcesses; ++p)
    EXPECT_NE(text.find("process " + std::to_string(p) + " record " + std::to_string(kRecords - 1) + "\n"),
              std::string::npos);
  EXPECT_TRUE(strays({"box.txt"}).empty());
}

}  // namespace
}  // namespace kelvaro
