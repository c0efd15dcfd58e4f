// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli run as a process: against kelvaro-sim on a pseudo-terminal
// (the program's real serial port) and on its built-in simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_rig.h"
#include "cli/process.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "quicktest/quicktest_grading.h"
#include "windows/setup_file_window_logic.h"
#include "windows/distortion_window_logic.h"

namespace kelvaro::clitest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct CliTest : ::testing::Test {
  test::TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
  Outcome cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return RunCli(args, dir.path(), env);
  }
};

// The same sweep gives the same files whether the program measures it in its
// window or kelvaro-cli does: on the pseudo-terminal, through a TCP serial
// bridge, or on the simulator.
TEST_F(CliTest, SweepWritesWhatTheProgramMeasures) {
  WriteAnodeSetup(at("anode.kvs"));
  ProgramRun program(at("anode.kvs"));
  program.measure();
  ASSERT_EQ(program.app.st.mx.marker(9), 2);
  std::string list;
  ASSERT_TRUE(DataListText(program.app, list));

  SimServer sim(dir.path());
  SimServer bridge(dir.path(), {"--tcp=0"}, "bridge");
  ASSERT_FALSE(sim.device().empty());
  ASSERT_EQ(bridge.device().rfind("tcp:127.0.0.1:", 0), 0u) << bridge.device();
  for (const std::vector<std::string>& instrument : {std::vector<std::string>{"--device", sim.device()},
                                                     std::vector<std::string>{"--device", bridge.device()},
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
  // "Com Port 3" leads to the bridge when KELVARO_PORT_3 names it.
  Outcome r = cli({"--port", "3", "ping"}, {"KELVARO_PORT_3=" + bridge.device()});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("supply 19.5 V"));
}

// Quick tests against the window's: the same report, byte for byte after its
// time stamp, appended when "Append" is ticked; JSON with the window's figures.
TEST_F(CliTest, QuickTestReportsAsTheWindowDoes) {
  WriteAnodeSetup(at("qt.kvs"), "-1 -2", 4, 200, [](App& app) {
    auto& q = app.st.qt;
    q.dblQTTVg = q.dblQTPVg = -1;
    q.dblQTTIa1Nom = 1.5;
    q.dblQTTRaNom = 20;
    q.dblQTTGmNom = 2;
    q.dblQTTMuNom = 30;
    q.dblQTPIaNom = 250;
    q.dblQTPGmNom = 15;
    app.ui.frmQTtriode.chkAppend.value = true;
  });
  struct Case {
    bool triode;
    const char* tube;
    const char* flag;
  } cases[] = {{true, "twin-triode", "--triode"}, {false, "pentode", "--pentode"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    ProgramRun program(at("qt.kvs"), c.tube);
    program.quickTest(c.triode, at("window.txt"));
    const std::string window = test::ReadFile(at("window.txt"));
    ASSERT_GT(window.size(), 100u);

    SimServer sim(dir.path(), {std::string("--tube=") + c.tube});
    const std::vector<std::string> args = {"--device", sim.device(), "quicktest", "--setup", "qt.kvs",
                                           c.flag, "--heater-already-on", "--report", "cli.txt", "--json"};
    fs::remove(at("cli.txt"));
    Outcome r = cli(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    std::string report = test::ReadFile(at("cli.txt"));
    // Everything after the date and time of the first line.
    ASSERT_EQ(report.size(), window.size());
    EXPECT_EQ(report.substr(19), window.substr(19));
    if (c.triode) {
      // "Append" is ticked in the set-up: a second run adds a second report.
      ASSERT_EQ(cli(args).rc, 0);
      EXPECT_EQ(test::ReadFile(at("cli.txt")).size(), 2 * window.size());
    } else {
      // Not ticked: anew, unless --append asks for it.
      ASSERT_EQ(cli(args).rc, 0);
      EXPECT_EQ(test::ReadFile(at("cli.txt")).size(), window.size());
      auto more = args;
      more.push_back("--append");
      ASSERT_EQ(cli(more).rc, 0);
      EXPECT_EQ(test::ReadFile(at("cli.txt")).size(), 2 * window.size());
    }

    // Full precision: what the analysis found, which the labels round.
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["type"], c.triode ? "triode" : "pentode");
    auto& s0 = j["sections"][0];
    auto same = [](const nlohmann::json& v, const QTFigure* f) {
      ASSERT_NE(f, nullptr);
      ASSERT_TRUE(f->value.has_value());
      EXPECT_DOUBLE_EQ(v.get<double>(), *f->value) << f->name;
    };
    if (c.triode) {
      const auto& w = program.app.ui.frmQTtriode;
      EXPECT_EQ(j["sections"].size(), 2u);
      same(s0["Ia_mA"], w.result.find(1, "Ia"));
      same(s0["mu"], w.result.find(1, "mu"));
      same(s0["Ra_kohm"], w.result.find(1, "Ra"));
      EXPECT_EQ(FieldText(Decimals(s0["Ia_mA"].get<double>(), 2)), w.lblIa1.caption);
      EXPECT_DOUBLE_EQ(s0["percent"]["Ia"].get<double>(), s0["Ia_mA"].get<double>() / 1.5 * 100);
      EXPECT_EQ(FieldText(Decimals(s0["percent"]["Ia"].get<double>(), 0)), w.lblIa1Proc.caption);
      EXPECT_EQ(s0["nominal"]["Ra"], 20);
      EXPECT_EQ(s0["pass"]["Ia"], w.lblIa1Pass.caption == "PASS");
      EXPECT_TRUE(j["sections"][1]["pass"]["Ia"].is_null()) << "no nominal for section 2";
      EXPECT_EQ(j["verdict"], w.lblVerdict.caption);
    } else {
      const auto& w = program.app.ui.frmQTpentode;
      same(s0["Is_mA"], w.result.find(1, "Is"));
      EXPECT_EQ(FieldText(Decimals(s0["percent"]["gm"].get<double>(), 0)), w.lblGmProc.caption);
      EXPECT_TRUE(s0["percent"]["Is"].is_null()) << "no nominal screen current";
      EXPECT_EQ(j["verdict"], w.lblVerdict.caption);
    }
    EXPECT_TRUE(j["pass"].is_boolean());
    EXPECT_EQ(j["pass"].get<bool>(), j["verdict"] == "PASS");
    EXPECT_EQ(j["reasons"].empty(), j["pass"].get<bool>());
    EXPECT_TRUE(j["tube_type"].is_null());
    // Every figure within 100 % of nominal passes but one out of range.
    auto wide = args;
    wide.insert(wide.end(), {"--tolerance", "100"});
    ASSERT_EQ(cli(wide).rc, 0);
    auto w = nlohmann::json::parse(cli(wide).out);
    EXPECT_EQ(w["tolerance_percent"]["Ia"], 100);
    for (const auto& [name, ok] : w["sections"][0]["pass"].items()) {
      const auto& p = w["sections"][0]["percent"][name];
      if (p.is_number()) {
        EXPECT_EQ(ok.get<bool>(), p.get<double>() <= 200) << name;
      }
    }
    EXPECT_GT(s0["Ia_mA"].get<double>(), 0);
  }
}

// The distortion window's analysis on a measured family: the same results
// and the same curves.txt; what the analysis refuses exits 4 with its message.
TEST_F(CliTest, DistortionAsTheWindowAnalyses) {
  WriteAnodeSetup(at("family.kvs"), "0 -0.5 -1 -1.5 -2 -2.5 -3 -3.5 -4 -4.5", 10, 300);
  ASSERT_EQ(cli({"--simulator", "sweep", "--setup", "family.kvs", "--heater-already-on", "--save-setup", "measured.kvs"})
                .rc,
            0);
  test::TestApp window;
  StartUp(window.app);
  window.dialog.paths.push_back(at("measured.kvs").string());
  ASSERT_TRUE(LoadSetupFile(window.app));
  ShowDistortionWindow(window.app);
  auto& w = window.app.ui.frmDist;
  w.txtVsupply.text = "300";
  w.txtRload.text = "20";
  w.txtVgrid.text = "-2";
  w.txtVsign.text = "1";
  ProcessDistFields(window.app);
  DistortionResults expected;
  ASSERT_TRUE(AnalyzeDistortion(window.app, expected)) << window.msg.texts().front();

  Outcome r = cli({"distortion", "--setup", "measured.kvs", "--supply", "300", "--load", "20", "--bias", "-2",
                   "--signal", "1", "--json"});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["Va0_v"].get<double>(), expected.va0);
  EXPECT_EQ(j["Ia0_ma"].get<double>(), expected.ia0);
  EXPECT_EQ(j["gain"].get<double>(), expected.gain);
  ASSERT_EQ(j["harmonics_dbc"].size(), 4u);
  EXPECT_DOUBLE_EQ(j["harmonics_dbc"][0].get<double>(), 20 * std::log10(expected.ratio[2]));
  EXPECT_EQ(j["thd_percent"].get<double>(), expected.distTotal);
  EXPECT_TRUE(j["messages"].empty());
  EXPECT_EQ(test::ReadFile(at("curves.txt")), test::ReadFile(window.dir.path() / "curves.txt"));

  WriteAnodeSetup(at("grid.kvs"), "-1 -2", 4, 200, [](App& app) {
    app.ui.Form1.cboMeasType.select(kTypeVgVa);
    CboMeasType_Click(app);
  });
  struct Refusal {
    std::vector<std::string> args;
    const char* message;
  } refusals[] = {
      {{"--setup", "measured.kvs", "--bias", "-4.5", "--signal", "1"}, "Signal amplitude below minimum measured Vg"},
      {{"--setup", "grid.kvs"}, "The x-axis variable must be Va or Vs"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args{"distortion", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome refused = cli(args);
    EXPECT_EQ(refused.rc, 4);
    EXPECT_THAT(refused.err, HasSubstr(std::string("kelvaro-cli: ") + c.message + "\n"));
    EXPECT_EQ(nlohmann::json::parse(refused.out)["messages"], nlohmann::json::array({c.message}));
  }
}

// The plot of a measured set-up in each format, at the size asked for.
TEST_F(CliTest, PlotInEveryFormatAtItsSize) {
  WriteAnodeSetup(at("anode.kvs"));
  ASSERT_EQ(cli({"--simulator", "sweep", "--setup", "anode.kvs", "--heater-already-on", "--save-setup", "m.kvs",
                 "--plot", "sweep.png"})
                .rc,
            0);
  ASSERT_EQ(cli({"export", "--setup", "m.kvs", "--plot", "p.png", "--plot-size", "800x500"}).rc, 0);
  ASSERT_EQ(cli({"export", "--setup", "m.kvs", "--plot", "p.svg", "--plot-size", "800x500"}).rc, 0);
  ASSERT_EQ(cli({"export", "--setup", "m.kvs", "--plot", "p.pdf", "--plot-size", "800x500"}).rc, 0);

  auto pngSize = [](const std::string& png) {
    auto be = [&](int at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return png.size() > 24 && png.compare(1, 3, "PNG") == 0 ? std::to_string(be(16)) + "x" + std::to_string(be(20))
                                                             : std::string("not a PNG");
  };
  // By default the window's size.
  EXPECT_EQ(pngSize(test::ReadFile(at("sweep.png"))), "551x361");
  EXPECT_EQ(pngSize(test::ReadFile(at("p.png"))), "800x500");
  const std::string svg = test::ReadFile(at("p.svg"));
  EXPECT_THAT(svg, HasSubstr("<svg"));
  EXPECT_THAT(svg, HasSubstr("viewBox=\"0 0 800 500\""));
  const std::string pdf = test::ReadFile(at("p.pdf"));
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // 800 x 500 pixels at 96 dpi are 600 x 375 points.
  Child info("/usr/bin/pdfinfo", {"p.pdf"}, dir.path(), "pdfinfo");
  EXPECT_THAT(info.wait().out, HasSubstr("600 x 375 pts"));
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
      {{"--sim-tube", "pentode", "ping"}, 1, "--sim-tube requires --simulator"},
      {{"--simulator", "--sim-tube", "nonesuch", "ping"}, 1, "unknown simulated tube \"nonesuch\""},
      {{"--simulator", "--sim-tube", "pentode", "ping"}, 0, "supply 19.5 V"},
      {{"ping", "--simulator"}, 1, "--simulator"},  // a global option after the command
      {{"--simulator", "sweep"}, 1, "--setup is required"},
      {{"--simulator", "quicktest", "--setup", "anode.kvs"}, 1, "Exactly 1 option from [--triode,--pentode]"},
      {{"--simulator", "quicktest", "--setup", "anode.kvs", "--triode", "--pentode"}, 1, "2 were given"},
      {{"--simulator", "export", "--setup", "anode.kvs", "--plot", "p.gif"}, 1, "not \"p.gif\""},
      {{"--simulator", "export", "--setup", "anode.kvs", "--export", "list"}, 1, "--out"},
      {{"--help"}, 0, "Usage: kelvaro-cli"},
      {{"--simulator", "ping"}, 0, "supply 19.5 V, negative supply -14.98 V\n"},
      {{"--simulator", "ping", "--json"}, 0, "\"vneg_v\":-14.98046875,"},
      {{"--device", "/dev/kelvaro-none", "ping"}, 2,
       "could not be opened: /dev/kelvaro-none: No such file or directory\n"
       "kelvaro-cli: Fix Connection with Kelvaro and Restart Measurement\n"},
      {{"--device", "tcp:127.0.0.1:1", "ping"}, 2, "tcp:127.0.0.1:1: Connection refused"},
      {{"--simulator", "sweep", "--setup", "none.kvs"}, 3, "The set-up file none.kvs could not be opened"},
      {{"--simulator", "export", "--setup", "anode.kvs", "--csv", "no/such/dir/x.csv"}, 3,
       "the folder of no/such/dir/x.csv does not exist"},
      // A bare name gets its extension; replacing a file is a question whose default is No.
      {{"--simulator", "export", "--setup", "anode.kvs", "--save-setup", "anode"}, 3,
       "kelvaro-cli: anode.kvs already exists. Do you want to replace it? -- answered No (the default)\n"},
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

// Ctrl-C during the heater ramp (one step a second) switches the heater off
// as Abort does, and nothing is measured.
TEST_F(CliTest, InterruptedHeaterRamp) {
  WriteAnodeSetup(at("anode.kvs"));
  Child c(KELVARO_CLI_PATH, {"--simulator", "sweep", "--setup", "anode.kvs", "--csv", "out.csv"}, dir.path());
  ASSERT_TRUE(c.waitFor("heater 20 %"));
  c.signal(SIGINT);
  Outcome r = c.wait();
  EXPECT_EQ(r.rc, 130);
  EXPECT_THAT(r.err, HasSubstr("heater 10 %\nheater 20 %\n"));
  EXPECT_THAT(r.err, HasSubstr("kelvaro-cli: interrupted"));
  EXPECT_THAT(r.err, Not(HasSubstr("heater 100 %")));
  EXPECT_THAT(r.err, Not(HasSubstr("curve 1")));
  EXPECT_FALSE(fs::exists(at("out.csv")));
}

}  // namespace
}  // namespace kelvaro::clitest
