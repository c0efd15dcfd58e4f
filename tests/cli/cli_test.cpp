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
    EXPECT_THAT(r.err, HasSubstr("curve 1 of 2 measured: 5/10 points"));
    EXPECT_THAT(r.err, HasSubstr("curve 2 of 2 measured: 10/10 points"));
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace kelvaro::clitest
