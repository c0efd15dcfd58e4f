// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli's outputs against what a script or a hostile folder hands it:
// links, FIFOs, devices, folders, empty names, kept permissions; option
// slips that must end at once; JSON and terminal text from odd labels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_rig.h"
#include "cli/process.h"
#include "cli/terminal_text.h"
#include "windows/setup_file_window_logic.h"

namespace kelvaro::clitest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct OutputsCli : ::testing::Test {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
  Outcome cli(const std::vector<std::string>& args) { return RunCli(args, dir.path()); }
  // Ends after at most 60 s whatever kelvaro-cli does (124 when it had to
  // be stopped), so a hang fails the test instead of stalling the run.
  Outcome bounded(const std::vector<std::string>& args) {
    std::vector<std::string> all{"60", KELVARO_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    Child c("/usr/bin/timeout", all, dir.path());
    return c.wait();
  }
  // A measured set-up (two curves of five points) to export from.
  void measured() {
    WriteAnodeSetup(at("anode.kvs"));
    Outcome r = cli({"--simulator", "sweep", "--setup", "anode.kvs", "--heater-already-on", "--save-setup", "m.kvs"});
    ASSERT_EQ(r.rc, 0) << r.err;
    csv = PointsCsvText(MatrixOf("m.kvs"));
  }
  MeasurementMatrix MatrixOf(const std::string& setup) {
    test::TestApp t;
    StartUp(t.app);
    t.dialog.paths.push_back(at(setup).string());
    EXPECT_TRUE(LoadSetupFile(t.app));
    return t.app.st.mx;
  }
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
  }
  std::string csv;
};

// --csv to every kind of target: written where it should be, refused with a
// message where it must be, and the node given never replaced by another kind.
TEST_F(OutputsCli, HostileCsvTargets) {
  measured();
  struct Case {
    const char* name;
    std::function<std::string(OutputsCli&)> make;  // the --csv argument
    int rc;
    const char* says;  // on stderr
    std::function<void(OutputsCli&, const Outcome&)> check;
  };
  const Case cases[] = {
      {"symlink",
       [](OutputsCli& t) {
         std::ofstream(t.at("real.csv")) << "old";
         fs::create_symlink("real.csv", t.at("link.csv"));
         return std::string("link.csv");
       },
       0, "",
       [](OutputsCli& t, const Outcome&) {
         EXPECT_TRUE(fs::is_symlink(t.at("link.csv")));
         EXPECT_EQ(test::ReadFile(t.at("real.csv")), t.csv);
       }},
      {"dangling symlink",
       [](OutputsCli& t) {
         fs::create_symlink("made.csv", t.at("dangling.csv"));
         return std::string("dangling.csv");
       },
       0, "",
       [](OutputsCli& t, const Outcome&) {
         EXPECT_TRUE(fs::is_symlink(t.at("dangling.csv")));
         EXPECT_EQ(test::ReadFile(t.at("made.csv")), t.csv);
       }},
      {"existing 0600 file",
       [](OutputsCli& t) {
         std::ofstream(t.at("private.csv")) << "old";
         ::chmod(t.at("private.csv").c_str(), 0600);
         return std::string("private.csv");
       },
       0, "",
       [](OutputsCli& t, const Outcome&) {
         EXPECT_EQ(Mode(t.at("private.csv")) & 07777, 0600u);
         EXPECT_EQ(test::ReadFile(t.at("private.csv")), t.csv);
       }},
      {"standard output", [](OutputsCli&) { return std::string("-"); }, 0, "",
       [](OutputsCli& t, const Outcome& r) {
         EXPECT_EQ(r.out, t.csv);
         EXPECT_FALSE(fs::exists(t.at("-")));
       }},
      {"folder", [](OutputsCli&) { return std::string("."); }, 1, "--csv: . is a folder, not a file",
       [](OutputsCli& t, const Outcome&) { EXPECT_FALSE(fs::exists(t.at("..csv"))); }},
      {"folder by its slash", [](OutputsCli&) { return std::string("nosuch/"); }, 1, "is a folder, not a file",
       nullptr},
      {"empty name", [](OutputsCli&) { return std::string(); }, 1, "--csv: no file name given", nullptr},
      {"full device", [](OutputsCli&) { return std::string("/dev/full"); }, 3,
       "The file /dev/full could not be written: No space left on device",
       [](OutputsCli&, const Outcome&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); }},
      {"read-only folder",
       [](OutputsCli& t) {
         fs::create_directory(t.at("ro"));
         std::ofstream(t.at("ro") / "kept.csv") << "old";
         ::chmod(t.at("ro").c_str(), 0555);
         return std::string("ro/kept.csv");
       },
       // As root every folder can be written to.
       ::geteuid() == 0 ? 0 : 3, ::geteuid() == 0 ? "" : "Permission denied",
       [](OutputsCli& t, const Outcome&) {
         EXPECT_EQ(test::ReadFile(t.at("ro") / "kept.csv"), ::geteuid() == 0 ? t.csv : "old");
         ::chmod(t.at("ro").c_str(), 0755);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == std::string("full device") && !fs::exists("/dev/full")) continue;
    const std::string target = c.make(*this);
    Outcome r = cli({"export", "--setup", "m.kvs", "--csv", target});
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.says));
    if (c.check) c.check(*this, r);
    for (auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().rfind(".~", 0), std::string::npos) << "left: " << e.path();
  }
}

// "-" sends any one output to standard output, byte for byte the file's.
TEST_F(OutputsCli, StandardOutputTakesAnyOneOutput) {
  measured();
  ASSERT_EQ(cli({"export", "--setup", "m.kvs", "--save-setup", "again", "--export", "block", "--out", "b"}).rc, 0);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--save-setup", "-"}, "again.kvs"},
      {{"--export", "block", "--out", "-"}, "b.kvd"},
  };
  for (const auto& [args, file] : cases) {
    SCOPED_TRACE(file);
    std::vector<std::string> all{"export", "--setup", "m.kvs"};
    all.insert(all.end(), args.begin(), args.end());
    Outcome r = cli(all);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, test::ReadFile(at(file)));
  }
  EXPECT_FALSE(fs::exists(at("-.kvs")));
  EXPECT_FALSE(fs::exists(at("-.kvd")));
}

TEST_F(OutputsCli, AFifoGetsTheCsvAndStaysAFifo) {
  measured();
  ASSERT_EQ(::mkfifo(at("pipe.csv").c_str(), 0600), 0);
  auto reader = std::async(std::launch::async, [p = at("pipe.csv")] { return test::ReadFile(p); });
  Outcome r = bounded({"export", "--setup", "m.kvs", "--csv", "pipe.csv"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(reader.get(), csv);
  EXPECT_TRUE(S_ISFIFO(Mode(at("pipe.csv"))));
}

// The system calls of a --csv write: the temporary file made exclusively and
// never through a link, flushed before it is renamed over the target.
TEST_F(OutputsCli, CsvWriteSystemCalls) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
  measured();
  Child c("/usr/bin/strace",
          {"-f", "-o", "trace.txt", "-e", "trace=openat,open,fsync,fdatasync,rename,renameat,renameat2",
           KELVARO_CLI_PATH, "export", "--setup", "m.kvs", "--csv", "out.csv"},
          dir.path(), "strace", {"ASAN_OPTIONS=detect_leaks=0"});  // the leak check cannot run traced
  Outcome r = c.wait();
  ASSERT_EQ(r.rc, 0) << r.err;
  if (test::ReadFile(at("trace.txt")).find("ptrace") != std::string::npos)
    GTEST_SKIP() << "tracing is not allowed here";
  std::istringstream trace(test::ReadFile(at("trace.txt")));
  std::string line, tempName;
  int tempFd = -1;
  bool opened = false, synced = false, renamed = false;
  for (std::string l; std::getline(trace, l);) {
    if (!opened && l.find(".~out.csv.") != std::string::npos && l.find("open") != std::string::npos) {
      opened = true;
      EXPECT_THAT(l, HasSubstr("O_CREAT"));
      EXPECT_THAT(l, HasSubstr("O_EXCL"));
      EXPECT_THAT(l, HasSubstr("O_NOFOLLOW"));
      const auto eq = l.rfind("= ");
      ASSERT_NE(eq, std::string::npos) << l;
      tempFd = std::stoi(l.substr(eq + 2));
    } else if (opened && !renamed && l.find("fsync(" + std::to_string(tempFd) + ")") != std::string::npos) {
      synced = true;
    } else if (opened && l.find("rename") != std::string::npos && l.find("out.csv\"") != std::string::npos) {
      EXPECT_TRUE(synced) << "the data is on disk before the rename: " << l;
      renamed = true;
    }
  }
  EXPECT_TRUE(opened && synced && renamed) << test::ReadFile(at("trace.txt"));
  EXPECT_EQ(test::ReadFile(at("out.csv")), csv);
}

// A misspelled option, with an empty value or none, before or after the
// others: CLI11's message and exit 1, at once rather than never.
TEST_F(OutputsCli, OptionSlipsEndAtOnceWithTheirMessage) {
  WriteAnodeSetup(at("anode.kvs"));
  struct SlipCase {
    std::vector<std::string> args;
    int rc;
    const char* says;  // on stderr
  };
  const SlipCase cases[] = {
      {{"sweep", "--lable", "", "--setup", "anode.kvs"}, 1, "The following argument was not expected: --lable"},
      {{"sweep", "--setup", "anode.kvs", "--lable", ""}, 1, "The following argument was not expected: --lable"},
      {{"sweep", "--lable", "--setup", "anode.kvs"}, 1, "--lable"},
      {{"export", "--lable", "", "--setup", "anode.kvs"}, 1, "not expected: --lable"},
      {{"export", "--setup", "anode.kvs", "", "--csv", "x.csv"}, 1, "The following argument was not expected: \"\""},
      {{"quicktest", "--triode", "--lable", "", "--setup", "anode.kvs"}, 1, "not expected: --lable"},
      {{"export", "--setup", ""}, 1, "--setup: no file name given"},
      {{"export", "--setup", "."}, 1, "--setup: . is a folder, not a file"},
      {{"export", "--setup", "anode.kvs", "--export", "list", "--out", "."}, 1, "--out: . is a folder"},
      {{"--workdir", "", "ping"}, 1, "--workdir: no folder given"},
      {{"export", "--setup", "none.kvs"}, 3, "The set-up file none.kvs could not be opened: it does not exist."},
      {{"export", "--setup", "anode.kvs", "--plot", "p.png", "--plot-size", "20000x20000"},
       1,
       "--plot-size: the picture size must be from 16 to 16384 pixels a side and at most 64 megapixels"},
      {{"export", "--setup", "anode.kvs", "--plot", "p.png", "--plot-size", "16384x4097"}, 1, "64 megapixels"},
      {{"export", "--setup", "anode.kvs", "--plot", "p.png", "--plot-size", "99999999999x9"},
       1,
       "--plot-size wants WIDTHxHEIGHT"},
      {{"export", "--setup", "anode.kvs", "--csv", "-", "--save-setup", "-"}, 1, "only one output"},
      {{"export", "--setup", "anode.kvs", "--csv", "-", "--json"}, 1, "cannot go together"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (auto& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    Outcome r = bounded(c.args);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.says));
  }
  EXPECT_FALSE(fs::exists(at("..kvd")));
  EXPECT_FALSE(fs::exists(at("p.png")));
}

TEST_F(OutputsCli, HelpShowsDefaults) {
  Outcome r = cli({"match", "--help"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_THAT(r.out, HasSubstr("--figures TEXT=Ia,gm"));
  EXPECT_THAT(r.out, HasSubstr("--tolerance FLOAT:FLOAT in [0 - 100]=5"));
  r = cli({"distortion", "--help"});
  EXPECT_THAT(r.out, HasSubstr("--supply TEXT:NUMBER=300"));
  EXPECT_THAT(r.out, HasSubstr("--load TEXT:NUMBER=1.5"));
  EXPECT_THAT(r.out, HasSubstr("--bias TEXT:NUMBER=-4"));
}

TEST_F(OutputsCli, SweepAndExportJsonSummaries) {
  WriteAnodeSetup(at("anode.kvs"));
  Outcome r = cli({"--simulator", "sweep", "--setup", "anode.kvs", "--heater-already-on", "--json", "--csv", "a.csv",
                   "--save-setup", "m", "--export", "list", "--out", "l"});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["points"], 10);
  EXPECT_EQ(j["curves"], 2);
  EXPECT_EQ(j["compliance_hits"], 0);
  EXPECT_EQ(j["files"], nlohmann::json::array({"m.kvs", "a.csv", "l.kvd"}));
  EXPECT_TRUE(fs::exists(at("m.kvs")) && fs::exists(at("l.kvd")));

  r = cli({"export", "--setup", "m.kvs", "--json", "--csv", "no/such/x.csv"});
  EXPECT_EQ(r.rc, 3);
  j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["files"], nlohmann::json::array());
  // A set-up measured into the smallest current limit: the hits counted are
  // the points the set-up file marks.
  WriteAnodeSetup(at("hot.kvs"), "0", 4, 300, [](App& app) { app.ui.Form1.cboCompliance.select(7); });
  r = cli({"--simulator", "sweep", "--setup", "hot.kvs", "--heater-already-on", "--json", "--save-setup", "hot-m.kvs"});
  ASSERT_EQ(r.rc, 0) << r.err;
  j = nlohmann::json::parse(r.out);
  const MeasurementMatrix mx = MatrixOf("hot-m.kvs");
  int hits = 0;
  for (int row = 0; row < 5; ++row) hits += mx(row, 7) < 0;
  EXPECT_EQ(j["points"], 5);
  EXPECT_EQ(j["compliance_hits"], hits) << r.out;
}

TEST_F(OutputsCli, NoQtChatterOnStderr) {
  measured();
  Child c("/usr/bin/env", {"-u", "XDG_RUNTIME_DIR", KELVARO_CLI_PATH, "export", "--setup", "m.kvs", "--plot", "p.png"},
          dir.path());
  Outcome r = c.wait();
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(at("p.png")));
}

TEST(TerminalText, ControlsAndBrokenBytesShownEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ECC83 -2 V\n", "plain ECC83 -2 V\n"},
      {"tab\tstays", "tab\tstays"},
      {"\x1b[2J\x1b]0;owned\x07", "\\u001b[2J\\u001b]0;owned\\u0007"},
      {"cr\rback", "cr\\u000dback"},
      {"del\x7f", "del\\u007f"},
      {"c1 \xc2\x9b"
       "31m",
       "c1 \\u009b31m"},
      {"R\xc3\xb6hre \xe2\x82\xac", "R\xc3\xb6hre \xe2\x82\xac"},
      {"bad \xff\xfe end", "bad \\xff\\xfe end"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
  };
  for (const auto& [in, shown] : cases) EXPECT_EQ(cli::TerminalText(in), shown) << in;

  // Through the stream buffer a sequence may arrive byte by byte.
  std::ostringstream sink;
  {
    cli::TerminalBuf buf(sink.rdbuf());
    std::ostream out(&buf);
    for (char c : std::string("\xe2\x82\xac \x1b!\n")) out << c << std::flush;
    out << "\xff";
  }
  EXPECT_EQ(sink.str(), "\xe2\x82\xac \\u001b!\n\\xff");
}

TEST_F(OutputsCli, MatchJsonOfALabelThatIsNotUtf8) {
  WriteAnodeSetup(at("qt.kvs"), "-1 -2", 4, 200, [](App& app) { app.st.qt.dblQTTVg = -1; });
  for (const char* label : {"bad \xff\xfe", "esc \x1b[31m"}) {
    Outcome r = cli({"--simulator", "quicktest", "--setup", "qt.kvs", "--triode", "--heater-already-on", "--tube",
                     "12AU7", "--label", label});
    ASSERT_EQ(r.rc, 0) << r.err;
    // The message naming the label shows its bytes escaped.
    EXPECT_THAT(r.err, Not(HasSubstr("\x1b")));
  }
  Outcome r = cli({"match", "--type", "12AU7", "--size", "2", "--tolerance", "100", "--json"});
  ASSERT_EQ(r.rc, 0) << r.err;
  nlohmann::json j;
  ASSERT_NO_THROW(j = nlohmann::json::parse(r.out)) << r.out;
  std::string labels = j.dump();
  EXPECT_THAT(labels, HasSubstr("bad \xef\xbf\xbd\xef\xbf\xbd")) << "U+FFFD for each broken byte";
  EXPECT_THAT(labels, HasSubstr("esc \\u001b[31m"));
}

}  // namespace
}  // namespace kelvaro::clitest
