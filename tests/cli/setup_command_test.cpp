// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli setup new / setup set, the shipped example set-ups, and what
// the three programs say about themselves without a display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_rig.h"
#include "cli/process.h"

#include <fstream>
#include <set>

namespace kelvaro::clitest {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the command-line program's "setup new" and "setup set" in a temporary folder and judges the
// files by what ReadSetupRecord loads from them, not by their text. In the fixture, cli() runs the
// program to its end with that folder passed along, and read() then parses a file inside the test
// process, so a test first runs the program and then reads its output. The tests outside the
// fixture put the shipped examples through the same reader and run the three programs with the
// display variables emptied.
struct SetupCommand : ::testing::Test {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
  Outcome cli(const std::vector<std::string>& args) { return RunCli(args, dir.path()); }

  // The file read back as "Open Setup" reads it, in a fresh program.
  SetupRecord read(const fs::path& file) {
    // A new app for each call, so that nothing an earlier read may have left in it can fill a gap
    // in this file.
    test::TestApp t;
    StartUp(t.app);
    SetupRecord rec;
    std::string problem;
    // EXPECT, because a gtest ASSERT returns without a value and cannot stand in a function that
    // returns one. After a failure the caller still gets the record as far as it was filled.
    EXPECT_TRUE(ReadSetupRecord(t.app, SplitLines(test::ReadFile(file)), rec, problem)) << problem;
    return rec;
  }
};

// Only the first intVar2Count entries of dblVar2 are in use. Comparing the resulting vector
// therefore checks the count as well as the values: with a count of 3 it is {0, -1, -2}, and a
// wrong count fails even if the leading values agree.
std::vector<double> Steps(const SetupRecord& r) { return {r.dblVar2.begin(), r.dblVar2.begin() + r.intVar2Count}; }

TEST_F(SetupCommand, NewThenSweepOnTheSimulatorFromNothing) {
  // The options differ from what "--type" alone would set up, so each value read back below has to
  // come from the command line.
  Outcome made = cli({"setup", "new", "new.kvs", "--type", "va-vg", "--var1", "2:300:10", "--steps", "0 -1 -2",
                      "--const1", "250", "--const2", "6.3", "--spacing", "log", "--average", "8X",
                      "--title", "ECC83 anode"});
  ASSERT_EQ(made.rc, 0) << made.err;
  const SetupRecord r = read(at("new.kvs"));
  EXPECT_EQ(r.intMeasType, kTypeVaVg);
  EXPECT_EQ(r.dblVar1Start, 2);
  EXPECT_EQ(r.dblVar1Stop, 300);
  EXPECT_EQ(r.intVar1Nintv, 10);
  EXPECT_TRUE(r.measLog);
  EXPECT_EQ(Steps(r), (std::vector<double>{0, -1, -2}));
  EXPECT_EQ(r.dblConst1, 250);
  // An exact comparison on purpose: 6.3 has no exact binary form, so this passes only if the text
  // in the file reads back as the same double.
  EXPECT_EQ(r.dblConst2, 6.3);
  // The record holds a code for the averaging, not the factor: "8X" reads back as 3.
  EXPECT_EQ(r.average, 3);
  EXPECT_EQ(r.title, "ECC83 anode");

  Outcome swept = cli({"--simulator", "sweep", "--setup", "new.kvs", "--heater-already-on", "--csv", "new.csv"});
  ASSERT_EQ(swept.rc, 0) << swept.err;
  // A header and 3 curves of 11 points.
  EXPECT_EQ(SplitLines(test::ReadFile(at("new.csv"))).size(), 1u + 3 * 11);
}

TEST_F(SetupCommand, SetChangesOnlyWhatIsGivenAndATypeStartsFromItsDefaults) {
  ASSERT_EQ(cli({"setup", "new", "a.kvs", "--type", "va-vg", "--var1", "2:300:30", "--steps", "-1 -2"}).rc, 0);
  const std::string before = test::ReadFile(at("a.kvs"));

  // Two options only. Type, sweep range and intervals have to be carried over from a.kvs, and the
  // step list is replaced as a whole: "-1 -2" becomes just -3.
  Outcome r = cli({"setup", "set", "a.kvs", "--steps", "-3", "--delay", "2", "--out", "b.kvs"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(test::ReadFile(at("a.kvs")), before);  // --out leaves the file as it was
  SetupRecord b = read(at("b.kvs"));
  EXPECT_EQ(b.intMeasType, kTypeVaVg);
  EXPECT_EQ(b.dblVar1Stop, 300);
  EXPECT_EQ(b.intVar1Nintv, 30);
  EXPECT_EQ(Steps(b), std::vector<double>{-3});
  EXPECT_EQ(b.dblDelay, 2);

  // In place; a new type is the window's type selection: its defaults.
  ASSERT_EQ(cli({"setup", "set", "a.kvs", "--type", "vg-va"}).rc, 0);
  SetupRecord a = read(at("a.kvs"));
  EXPECT_EQ(a.intMeasType, kTypeVgVa);
  // The va-vg sweep of 2 to 300 V is gone together with its steps. A sweep carried over into the
  // new type would show here.
  EXPECT_EQ(a.dblVar1Start, -10);
  EXPECT_EQ(a.dblVar1Stop, 0);
  EXPECT_EQ(Steps(a), std::vector<double>{200});
}

// One refused command line: options follow "setup new x.kvs", rc is the exit status and says is a
// part of the error output, so the text around it may change freely.
struct Refusal {
  std::vector<std::string> options;
  int rc;
  const char* says;
};

// What the main window refuses is refused with its message, and no file is
// written; so are options that name nothing.
TEST_F(SetupCommand, RefusesWhatTheWindowRefusesAndWritesNothing) {
  // Several rows step just past a limit: 101 intervals, Const1 1001, Delay 30001. A new row should
  // break one rule only, or the message that comes back may belong to another rule.
  const Refusal cases[] = {
      {{"--type", "va-vg", "--var1", "100:50:10"}, 1, "Var1 Start has to less than Stop value"},
      {{"--type", "va-vg", "--var1", "2:2000:10"}, 1, "Var1 Stop value has to be less than 1000"},
      {{"--type", "va-vg", "--var1", "0:200:10"}, 1, "Var1 Start value has to be larger than 2"},
      {{"--type", "va-vg", "--var1", "2:200:0"}, 1, "The number of steps in Var1 has to be larger than one"},
      {{"--type", "va-vg", "--var1", "2:200:101"}, 1, "The number of intervals in Var1 has to be smaller than 100"},
      {{"--type", "va-vg", "--var1", "abc:200:10"}, 1, "\"abc\" is not a number."},
      {{"--type", "va-vg", "--const1", "1001"}, 1, "Const1 has to be less than 1000"},
      {{"--type", "schade-va-vg", "--const2", "0"}, 1, "Const2 has to be larger than 0.000001"},
      {{"--type", "va-vg", "--delay", "30001"}, 1, "Delay has to be less than 30000"},
      {{"--type", "va-vg", "--steps", "-1 abc"}, 1, "Stepping var contains non-numeric values"},
      {{"--type", "vg-va", "--steps", "1"}, 1, "Stepping var has to be larger than 2"},
      {{"--type", "vavs-vg", "--const2", "5"}, 1, "has no second constant"},
      {{"--type", "nonesuch"}, 1, "unknown measurement type \"nonesuch\""},
      {{"--var1", "2:300"}, 1, "--var1 is START:STOP:INTERVALS"},
      {{"--ia-range", "7"}, 1, "--ia-range \"7\" is none of"},
      {{"--quicktest-preset", "NONESUCH"}, 1, "no built-in tube type \"NONESUCH\""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"setup", "new", "x.kvs"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string line;
    for (auto& a : c.options) line += a + " ";
    SCOPED_TRACE(line);
    Outcome r = cli(args);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.says));
    // A file left here would also spoil the rows after it, which use the same name: "setup new" on
    // an existing file ends with status 3, as the next test shows.
    EXPECT_FALSE(fs::exists(at("x.kvs")));
  }
}

// Trouble with the file itself gives status 3, unlike the refused options above, which give 1.
TEST_F(SetupCommand, NewKeepsAnExistingFileUnlessForcedAndSetNeedsOne) {
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // program starts.
  std::ofstream(at("mine.kvs")) << "not a set-up";
  Outcome r = cli({"setup", "new", "mine.kvs"});
  EXPECT_EQ(r.rc, 3);
  EXPECT_THAT(r.err, HasSubstr("mine.kvs already exists (--force replaces it)"));
  EXPECT_EQ(test::ReadFile(at("mine.kvs")), "not a set-up");
  EXPECT_EQ(cli({"setup", "new", "mine.kvs", "--force"}).rc, 0);
  // The old text was no set-up, so a record that loads shows the file was replaced. Without --type
  // the new set-up is of type vg-va.
  EXPECT_EQ(read(at("mine.kvs")).intMeasType, kTypeVgVa);

  EXPECT_EQ(cli({"setup", "set", "none.kvs", "--steps", "-1"}).rc, 3);
  EXPECT_FALSE(fs::exists(at("none.kvs")));
}

// Each shipped example holds what its name and title say.
struct Example {
  // The file name without ".kvs"; the test adds the ending.
  const char* name;
  int type;
  double start, stop;
  int nintv;
  std::vector<double> steps;
  double const1, const2;
  // 2 selects the pentode quick-test fields of the record, any other value the triode ones.
  int qtType;
  double qtVa, qtVg;
  const char* titleSays;
};

TEST(Examples, EachShippedSetUpIsWhatItSays) {
  const Example examples[] = {
      {"triode-anode-family", kTypeVaVg, 2, 300, 30, {0, -0.5, -1, -1.5, -2, -2.5, -3}, 200, 6.3, 1, 250, -5,
       "Triode anode curves (12AX7 section), Va 2 to 300 V, Vg 0 to -3 V"},
      {"triode-transfer", kTypeVgVa, -4, 0, 40, {100, 200, 300}, 200, 6.3, 1, 250, -5,
       "Triode transfer curves (12AX7 section), Vg -4 to 0 V at Va 100, 200 and 300 V"},
      {"pentode-anode-family", kTypeVaVg, 2, 300, 30, {0, -2, -4, -6, -8, -10, -12}, 250, 6.3, 1, 250, -5,
       "Pentode anode curves (EL84), Va 2 to 300 V, Vs 250 V, Vg 0 to -12 V"},
      // Quick tests: the preset's test condition, the sweep left at its defaults.
      {"triode-quicktest", kTypeVgVa, -10, 0, 10, {200}, 200, 6.3, 1, 250, -2, "12AX7 (ECC83): Va 250 V, Vg -2 V"},
      {"pentode-quicktest", kTypeVgVa, -10, 0, 10, {200}, 200, 6.3, 2, 250, -7.3,
       "EL84 (6BQ5): Va = Vs = 250 V, Vg -7.3 V"},
  };
  // The full names of all entries in the folder are collected and compared with the table at the
  // end, so a file without a row fails as surely as a row without its file.
  std::set<std::string> shipped;
  for (const auto& e : fs::directory_iterator(KELVARO_EXAMPLES_DIR)) shipped.insert(e.path().filename().string());
  std::set<std::string> described;
  for (const auto& e : examples) {
    SCOPED_TRACE(e.name);
    const fs::path file = fs::path(KELVARO_EXAMPLES_DIR) / (std::string(e.name) + ".kvs");
    described.insert(file.filename().string());
    // Each row needs its own app, because the version is changed on it further down.
    test::TestApp t;
    StartUp(t.app);
    SetupRecord r;
    std::string problem;
    ASSERT_TRUE(ReadSetupRecord(t.app, SplitLines(test::ReadFile(file)), r, problem)) << problem;
    EXPECT_EQ(r.intMeasType, e.type);
    EXPECT_EQ(r.dblVar1Start, e.start);
    EXPECT_EQ(r.dblVar1Stop, e.stop);
    EXPECT_EQ(r.intVar1Nintv, e.nintv);
    EXPECT_EQ(Steps(r), e.steps);
    EXPECT_EQ(r.dblConst1, e.const1);
    EXPECT_EQ(r.dblConst2, e.const2);
    // ASSERT, since the lines below read the quick-test part, which means something only when the
    // file has one.
    ASSERT_TRUE(r.hasQuickTest);
    EXPECT_EQ(r.qt.intQTtype, e.qtType);
    // The two tube kinds keep their test condition in separate fields. Reading the other kind's
    // fields would compare values this example does not describe.
    const bool pentode = e.qtType == 2;
    EXPECT_EQ(pentode ? r.qt.dblQTPVa : r.qt.dblQTTVa1, e.qtVa);
    EXPECT_EQ(pentode ? r.qt.dblQTPVg : r.qt.dblQTTVg, e.qtVg);
    EXPECT_THAT(r.title, HasSubstr(e.titleSays));
    // The 300 V instrument takes it too.
    t.app.st.cal.intVersion = 1;
    SetupRecord onVersion1;
    // The anode families sweep up to exactly 300 V, so they also hold the reader to accepting the
    // top of that range.
    EXPECT_TRUE(ReadSetupRecord(t.app, SplitLines(test::ReadFile(file)), onVersion1, problem)) << problem;
  }
  // A new example needs its row here.
  EXPECT_EQ(shipped, described);
}

// --help and --version of the three programs, with no display to open.
TEST(ProgramInfo, HelpAndVersionNeedNoDisplay) {
  test::TempDir dir;
  // Set to empty instead of left alone, so that a desktop session or a Qt platform chosen in the
  // environment of the test run cannot supply a display unnoticed.
  const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
  struct Case {
    const char* program;
    const char* name;
    const char* helpSays;
    bool namesDialout;  // the programs that open serial ports
  };
  const Case cases[] = {
      {KELVARO_PROGRAM_PATH, "kelvaro", "--simulator", true},
      {KELVARO_CLI_PATH, "kelvaro-cli", "Exit status:\n  0    done\n  1    usage", true},
      {KELVARO_SIM_PATH, "kelvaro-sim", "--tube=NAME", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Child version(c.program, {"--version"}, dir.path(), "v", noDisplay);
    Outcome v = version.wait();
    EXPECT_EQ(v.rc, 0) << v.err;
    // The whole output is compared, so a further line or a warning on standard output fails too.
    EXPECT_EQ(v.out, std::string(c.name) + " " + KELVARO_VERSION + "\n");
    Child help(c.program, {"--help"}, dir.path(), "h", noDisplay);
    Outcome h = help.wait();
    EXPECT_EQ(h.rc, 0) << h.err;
    EXPECT_THAT(h.out, HasSubstr(c.helpSays));
    // A false flag checks nothing: it does not demand that the text is absent.
    if (c.namesDialout) {
      EXPECT_THAT(h.out, HasSubstr("dialout group"));
    }
  }
  // A mistyped option of the window program is refused before a display is needed.
  Child wrong(KELVARO_PROGRAM_PATH, {"--simulatr"}, dir.path(), "w", noDisplay);
  Outcome w = wrong.wait();
  EXPECT_EQ(w.rc, 1);
  EXPECT_THAT(w.err, HasSubstr("Unknown option 'simulatr'"));
}

}  // namespace
}  // namespace kelvaro::clitest
