// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli run as a process: against kelvaro-sim on a pseudo-terminal
// (the program's real serial port) and on its built-in simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_rig.h"
#include "cli/process.h"

namespace kelvaro::clitest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct CliTest : ::testing::Test {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
  Outcome cli(const std::vector<std::string>& args) { return RunCli(args, dir.path()); }
};

// The same sweep gives the same files whether the program measures it in its
// window or kelvaro-cli does, on the pseudo-terminal or on the simulator.
TEST_F(CliTest, SweepWritesWhatTheProgramMeasures) {
  WriteAnodeSetup(at("anode.kvs"));
  ProgramRun program(at("anode.kvs"));
  ASSERT_EQ(program.app.st.mx.marker(9), 2);
  std::string list;
  ASSERT_TRUE(DataListText(program.app, list));

  SimServer sim(dir.path());
  ASSERT_FALSE(sim.device().empty());
  for (const std::vector<std::string>& instrument : {std::vector<std::string>{"--device", sim.device()},
                                                     std::vector<std::string>{"--simulator"}}) {
    SCOPED_TRACE(instrument.front());
    for (auto f : {"out.csv", "out.kvs", "out.kvd"}) fs::remove(at(f));
    std::vector<std::string> args = instrument;
    args.insert(args.end(), {"sweep", "--setup", "anode.kvs", "--heater-already-on", "--csv", "out.csv",
                             "--save-setup", "out.kvs", "--export", "list", "--out", "out.kvd"});
    Outcome r = cli(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(test::ReadFile(at("out.csv")), program.csv());
    EXPECT_EQ(test::ReadFile(at("out.kvs")), program.setupFile());
    EXPECT_EQ(test::ReadFile(at("out.kvd")), list);
    // Not a terminal: one progress line per curve.
    EXPECT_THAT(r.err, HasSubstr("curve 1 of 2 measured: 5/10 points, 0:00 elapsed"));
    EXPECT_THAT(r.err, HasSubstr("curve 2 of 2 measured: 10/10 points"));
    EXPECT_EQ(r.out, "");
  }
}

struct UsageCase {
  std::vector<std::string> args;
  int rc;
  const char* says;  // on stderr, or on stdout for a success
};

TEST_F(CliTest, ExitCodes) {
  WriteAnodeSetup(at("anode.kvs"));
  const UsageCase cases[] = {
      {{}, 1, "no command given\nThe Kelvaro"},
      {{"--simulator", "--port", "2", "ping"}, 1, "excludes"},
      {{"--port", "11", "ping"}, 1, "--port"},
      {{"ping", "--simulator"}, 1, "--simulator"},  // a global option after the command
      {{"--simulator", "sweep"}, 1, "--setup is required"},
      {{"--simulator", "export", "--setup", "anode.kvs", "--plot", "p.gif"}, 1, "not \"p.gif\""},
      {{"--simulator", "export", "--setup", "anode.kvs", "--export", "list"}, 1, "--out"},
      {{"--help"}, 0, "Usage: kelvaro-cli"},
      {{"--simulator", "ping"}, 0, "supply 19.5 V"},
      {{"--device", "/dev/kelvaro-none", "ping"}, 2,
       "could not be opened: /dev/kelvaro-none: No such file or directory\n"
       "kelvaro-cli: Fix Connection with Kelvaro and Restart Measurement\n"},
      {{"--simulator", "sweep", "--setup", "none.kvs"}, 3, "The set-up file none.kvs could not be opened"},
      {{"--simulator", "export", "--setup", "anode.kvs", "--csv", "no/such/dir/x.csv"}, 3,
       "the folder of no/such/dir/x.csv does not exist"},
      {{"--simulator", "export", "--setup", "anode.kvs", "--export", "list", "--param", "Ia-fit", "--out", "x.kvd"}, 3,
       "Error, There is no data to be saved"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Outcome r = cli(c.args);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_THAT(c.rc == 0 ? r.out : r.err, HasSubstr(c.says));
  }
  EXPECT_FALSE(fs::exists(at("x.kvd")));
}

TEST_F(CliTest, DamagedSetupIsOneMessageNamingFileAndLine) {
  WriteAnodeSetup(at("anode.kvs"));
  std::vector<std::string> lines = SplitLines(test::ReadFile(at("anode.kvs")));
  std::string error;
  lines[13] = "fourteen";  // the number of intervals
  std::string text;
  for (auto& l : lines) text += l + "\r\n";
  ASSERT_TRUE(WriteFileAtomically(at("damaged.kvs"), text, error));
  ASSERT_EQ(cli({"--simulator", "ping"}).rc, 0);  // the calibration file is there from now on

  Outcome r = cli({"--simulator", "sweep", "--setup", "damaged.kvs", "--csv", "out.csv"});
  EXPECT_EQ(r.rc, 3);
  EXPECT_THAT(r.err, testing::MatchesRegex("kelvaro-cli: The set-up file damaged.kvs could not be loaded: "
                                           "line 14 [^\n]*\n"));
  EXPECT_FALSE(fs::exists(at("out.csv")));
}

// A fault on the line in the middle of the sweep: the link's message, then
// the program's, exit 2, and no file touched.
TEST_F(CliTest, LinkFaultMidSweep) {
  WriteAnodeSetup(at("anode.kvs"));
  struct Case {
    const char* fault;
    const char* message;
  } cases[] = {
      // Commands 0 and 1 are the ping's, 2 the sweep's settings, 3.. the points:
      // 8 is the first point of the second curve.
      {"--fault=silence:8:1", "Error, Kelvaro failed to echo character in reasonable time"},
      {"--fault=wrong-echo:9:5", "Error, Kelvaro echoed the wrong character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(at("out.csv"), "kept", error));
    SimServer sim(dir.path(), {c.fault});
    Outcome r = cli({"--device", sim.device(), "sweep", "--setup", "anode.kvs", "--heater-already-on", "--csv",
                     "out.csv", "--save-setup", "out.kvs"});
    EXPECT_EQ(r.rc, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr("curve 1 of 2 measured"));
    EXPECT_THAT(r.err, HasSubstr(std::string("kelvaro-cli: ") + c.message +
                                 "\nkelvaro-cli: Fix Connection with Kelvaro and Restart Measurement\n"));
    EXPECT_THAT(r.err, Not(HasSubstr("curve 2 of 2")));
    EXPECT_EQ(test::ReadFile(at("out.csv")), "kept");
    EXPECT_FALSE(fs::exists(at("out.kvs")));
  }
}

// Ctrl-C in the middle of a sweep at the line's real pace: exit 130, no files.
TEST_F(CliTest, InterruptedSweep) {
  WriteAnodeSetup(at("anode.kvs"), "-1 -2", 10);
  SimServer sim(dir.path(), {"--paced"});
  Child c(KELVARO_CLI_PATH,
          {"--device", sim.device(), "sweep", "--setup", "anode.kvs", "--heater-already-on", "--csv", "out.csv"},
          dir.path());
  ASSERT_TRUE(c.waitFor("curve 1 of 2 measured"));
  c.signal(SIGINT);
  Outcome r = c.wait();
  EXPECT_EQ(r.rc, 130);
  EXPECT_THAT(r.err, HasSubstr("kelvaro-cli: interrupted"));
  EXPECT_THAT(r.err, Not(HasSubstr("curve 2 of 2")));
  EXPECT_FALSE(fs::exists(at("out.csv")));
}

}  // namespace
}  // namespace kelvaro::clitest
