// SPDX-License-Identifier: GPL-3.0-or-later
// The tube guard on the command line: dangerous set-ups on a simulated power
// pentode, measured as an EL34 on the simulator and on a pseudo-terminal,
// and the heater refused before anything but the ping is sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "cli/cli_rig.h"
#include "cli/process.h"
#include "link/command_strings.h"

namespace kelvaro::clitest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One measured point of a CSV export.
struct Point {
  int curve;
  double vg, vs, va, ia, is;
  double pa() const { return va * ia / 1000; }
  double pg2() const { return vs * is / 1000; }
};

std::vector<Point> ReadCsv(const std::string& text) {
  std::vector<Point> out;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    Point p{};
    double vf = 0;
    int comp = 0;
    if (std::sscanf(line.c_str(), "%d,%lf,%lf,%lf,%lf,%lf,%lf,%d", &p.curve, &vf, &p.vg, &p.vs, &p.va, &p.ia, &p.is,
                    &comp) == 8)
      out.push_back(p);
  }
  return out;
}

// Type `type` with one sweep and the stepping values, the constants typed.
void WriteSetup(const fs::path& file, int type, double stop, int nintv, const std::string& steps,
                const std::string& c1, const std::string& c2 = "6.3") {
  WriteAnodeSetup(file, steps, nintv, stop, [&](App& app) {
    auto& f = app.ui.Form1;
    f.cboMeasType.select(type);
    CboMeasType_Click(app);
    f.txtMeasStart.text = "0";
    f.txtMeasStop.text = FieldText(stop);
    f.txtMeasNintv.text = std::to_string(nintv);
    f.txtConst1.text = c1;
    f.txtConst2.text = c2;
    ProcessFields(app);
    f.txtVar2.text = steps;
    ProcessVar2String(app);
  });
}

struct Dangerous {
  const char* what;
  int type;
  double stop;
  int nintv;
  const char* steps;
  const char* c1;  // the screen of an anode sweep, the anode of a screen sweep
};

// Anode sweeps to 400 V at 0 V grid (and a family down from it), a screen
// sweep to 400 V: every one passes the EL34's 25 W anode or 8 W screen rating
// by far on the simulated power pentode.
const Dangerous kDangerous[] = {
    {"anode sweep at 0 V grid", kTypeVaVg, 400, 40, "0", "250"},
    {"anode family", kTypeVaVg, 400, 20, "-20 -15 -10 -5 0", "250"},
    {"coarse anode sweep", kTypeVaVg, 400, 8, "0 -10", "250"},
    {"screen sweep", kTypeVsVg, 400, 20, "-20 -10 0", "30"},
};

struct ProtectCli : ::testing::Test {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
  Outcome cli(const std::vector<std::string>& args) { return RunCli(args, dir.path()); }
};

TEST_F(ProtectCli, DangerousSetUpsStayNearTheRatingsAndMeasureWhatIsSafe) {
  SimServer pty(dir.path(), {"--tube=pentode"});
  ASSERT_FALSE(pty.device().empty());
  for (const auto& d : kDangerous) {
    SCOPED_TRACE(d.what);
    WriteSetup(at("d.kvs"), d.type, d.stop, d.nintv, d.steps, d.c1);
    // Unguarded first: what every point really dissipates.
    Outcome all = cli({"--simulator", "--sim-tube", "pentode", "sweep", "--setup", "d.kvs", "--heater-already-on",
                       "--tube", "EL34", "--no-protect", "--csv", "all.csv", "--library", "lib.sqlite"});
    ASSERT_EQ(all.rc, 0) << all.err;
    EXPECT_THAT(all.err, HasSubstr("the tube guard is off"));
    const auto every = ReadCsv(test::ReadFile(at("all.csv")));
    double worst = 0;
    for (const auto& p : every) worst = std::max({worst, p.pa() / 25, p.pg2() / 8});
    ASSERT_GT(worst, 1.5) << "the set-up is not dangerous";

    for (const std::vector<std::string>& instrument :
         {std::vector<std::string>{"--simulator", "--sim-tube", "pentode"},
          std::vector<std::string>{"--device", pty.device()}}) {
      SCOPED_TRACE(instrument.front());
      std::vector<std::string> args = instrument;
      args.insert(args.end(), {"sweep", "--setup", "d.kvs", "--heater-already-on", "--tube", "EL34", "--csv",
                               "safe.csv", "--save-setup", "safe.kvs", "--library", "lib.sqlite"});
      Outcome r = cli(args);
      ASSERT_EQ(r.rc, 0) << r.err;
      EXPECT_THAT(r.err, testing::ContainsRegex("[0-9]+ points? not measured: (anode|screen) dissipation would "
                                                "exceed (25|8) W \\(EL34\\)"));
      const auto safe = ReadCsv(test::ReadFile(at("safe.csv")));
      ASSERT_FALSE(safe.empty());
      EXPECT_LT(safe.size(), every.size());
      for (const auto& p : safe) {
        EXPECT_LE(p.pa(), 1.25 * 25) << "curve " << p.curve << " at Va " << p.va;
        EXPECT_LE(p.pg2(), 1.25 * 8) << "curve " << p.curve << " at Vs " << p.vs;
      }
      // Every point below half of both limits was measured.
      for (const auto& p : every) {
        if (p.pa() >= 12.5 || p.pg2() >= 4) continue;
        bool found = false;
        for (const auto& q : safe)
          found |= q.curve == p.curve && std::abs(q.va - p.va) < 0.5 && std::abs(q.vs - p.vs) < 0.5;
        EXPECT_TRUE(found) << "curve " << p.curve << " Va " << p.va << " Vs " << p.vs << ": " << p.pa() << " W, "
                           << p.pg2() << " W";
      }
      // The set-up file holds the points measured, as a shorter plan would.
      const std::string kvs = test::ReadFile(at("safe.kvs"));
      EXPECT_THAT(kvs, HasSubstr(" " + std::to_string(safe.size() + 1) + " ")) << "the live block's row count";
    }
  }
}

// With a typed limit and no type, the notice names the limit as typed; with
// neither, the tube is said to be unprotected and everything is measured.
TEST_F(ProtectCli, TypedLimitsAndNoLimit) {
  WriteSetup(at("d.kvs"), kTypeVaVg, 400, 20, "0", "250");
  Outcome typed = cli({"--simulator", "--sim-tube", "pentode", "sweep", "--setup", "d.kvs", "--heater-already-on",
                       "--pa-max", "10", "--csv", "t.csv"});
  ASSERT_EQ(typed.rc, 0) << typed.err;
  EXPECT_THAT(typed.err, HasSubstr("not measured: anode dissipation would exceed 10 W (typed)"));
  for (const auto& p : ReadCsv(test::ReadFile(at("t.csv")))) EXPECT_LE(p.pa(), 12.5);

  Outcome none = cli({"--simulator", "--sim-tube", "pentode", "sweep", "--setup", "d.kvs", "--heater-already-on",
                      "--csv", "n.csv"});
  ASSERT_EQ(none.rc, 0) << none.err;
  EXPECT_THAT(none.err, HasSubstr("The tube is not protected"));
  EXPECT_THAT(none.err, Not(HasSubstr("not measured")));
  EXPECT_EQ(ReadCsv(test::ReadFile(at("n.csv"))).size(), 21u);
}

// The command line in this process, its serial port on a simulated
// instrument the test can look at.
struct ProtectInProcess : ::testing::Test {
  test::TempDir dir;
  test::VirtualClock clock;
  std::unique_ptr<sim::Instrument> instrument;
  cli::Frontend frontend;
  ProtectInProcess() {
    frontend.serialPort = [this](const std::string&) {
      return std::make_unique<sim::SimSerialPort>(*instrument, clock);
    };
  }
  int run(std::vector<std::string> args, std::string& err) {
    args.insert(args.begin(), {"--device", "watched"});
    std::string out;
    return RunCliInProcess(frontend, dir.path(), std::move(args), out, err);
  }
};

// A heater over 110 % of the EL34's 6.3 V: exit 5 with the reason, and the
// ping is all the instrument ever sees.
TEST_F(ProtectInProcess, HeaterOverTheRatingIsRefusedAfterThePing) {
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    int type;
    std::string c2;
  } cases[] = {
      {"19.5 V in the set-up", {}, kTypeVaVg, "19.5"},
      {"a heater sweep to 19.5 V", {}, kTypeVhVa, "-2"},
      {"a typed heater limit", {"--heater-max", "5"}, kTypeVaVg, "6.3"},
      {"19.5 V with the heater said to be on", {"--heater-already-on"}, kTypeVaVg, "19.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path setup = dir.path() / "h.kvs";
    if (c.type == kTypeVhVa)
      WriteSetup(setup, kTypeVhVa, 19.5, 10, "250", "-2", "250");
    else
      WriteSetup(setup, c.type, 200, 4, "-1", "250", c.c2);
    for (const char* command : {"sweep", "quicktest"}) {
      SCOPED_TRACE(command);
      instrument = std::make_unique<sim::Instrument>();
      std::vector<std::string> args = {command, "--setup", setup.string(), "--tube", "EL34", "--library",
                                       (dir.path() / "lib.sqlite").string()};
      if (std::string(command) == "quicktest") args.push_back("--pentode");
      args.insert(args.end(), c.extra.begin(), c.extra.end());
      std::string err;
      EXPECT_EQ(run(args, err), 5) << err;
      EXPECT_THAT(err, HasSubstr("Nothing was switched on."));
      std::vector<std::string> codes;
      for (const auto& cmd : instrument->commands()) codes.push_back(cmd.substr(0, 2));
      EXPECT_EQ(codes, (std::vector<std::string>{"00", "50"}));
      EXPECT_EQ(instrument->outputs().vf, 0);
    }
  }
}

}  // namespace
}  // namespace kelvaro::clitest
