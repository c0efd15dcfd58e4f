// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli fit on a set-up whose curves the simulated instrument measured.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_rig.h"
#include "windows/setup_file_window_logic.h"
#include "model/sim_family.h"

namespace kelvaro::clitest {
namespace {

struct FitCommand : ::testing::Test {
  test::TempDir dir;
  cli::Frontend frontend;
  std::string out, err;
  int run(std::vector<std::string> args) { return RunCliInProcess(frontend, dir.path(), std::move(args), out, err); }
  // A set-up with the curves of a sweep of the simulated instrument.
  // `compliance`: the entry of the compliance list the sweep is measured with.
  // `noise`: the measured currents replaced by noise of about that size (mA).
  std::string Setup(const std::string& tube, double vaStop, const std::string& steps, double vs,
                    int compliance = -1, double noise = 0) {
    test::SimSweep s(tube, vaStop, 30, steps, vs);
    if (compliance >= 0) {
      s.app.ui.Form1.cboCompliance.select(compliance);
      CmdMeasStart_Click(s.app);  // measured again with that limit
    }
    if (noise > 0) {
      for (int r = 0; s.app.st.mx.marker(r) > 0; ++r) s.app.st.mx(r, 1) = noise;
      test::AddNoise(s.app.st.mx, 0.3);
    }
    std::string text, problem;
    EXPECT_TRUE(SetupFileText(s.app, text, problem)) << problem;
    const auto file = dir.path() / (tube + ".kvs");
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
};

TEST_F(FitCommand, JsonAndSpiceOfAMeasuredTriode) {
  const std::string setup = Setup("twin-triode", 300, "0 -1 -2 -3 -4", 100);
  const auto lib = dir.path() / "out.lib";
  ASSERT_EQ(run({"fit", "--setup", setup, "--model", "koren-triode", "--json", "--spice", lib.string()}), 0) << err;
  const auto j = nlohmann::json::parse(out);
  EXPECT_EQ(j["model"], "koren-triode");
  EXPECT_NEAR(j["parameters"]["mu"].get<double>(), 100, 2);
  for (const char* p : {"ex", "kg1", "kp", "kvb"}) EXPECT_TRUE(j["parameters"].contains(p)) << p;
  EXPECT_LT(j["rms_percent"].get<double>(), 1.0);
  EXPECT_EQ(j["points"], 155);
  EXPECT_EQ(j["curves"], 5);
  for (const char* w : {"Va", "Vg", "Ia_ma", "model_ma"}) EXPECT_TRUE(j["worst"].contains(w)) << w;
  EXPECT_EQ(j["verdict"], "good");
  EXPECT_LT(j["validation_rms_percent"].get<double>(), 1.0);
  EXPECT_GE(j["validation_rms_percent"].get<double>(), 0.9 * j["rms_percent"].get<double>());
  EXPECT_EQ(j["reasons"], nlohmann::json::array());
  EXPECT_EQ(j["at_bounds"], nlohmann::json::array());
  EXPECT_FALSE(j.contains("screen_rms_percent")) << "a triode has no screen";
  EXPECT_FALSE(j.contains("candidates")) << "only the automatic choice lists the laws it tried";
  std::stringstream text;
  text << std::ifstream(lib).rdbuf();
  EXPECT_NE(text.str().find(".SUBCKT twin-triode A G K"), std::string::npos) << "named after the set-up file";
}

TEST_F(FitCommand, RefusedFamilyAndUnknownLaw) {
  const std::string setup = Setup("twin-triode", 300, "-2", 100);
  EXPECT_EQ(run({"fit", "--setup", setup, "--model", "dempwolf-triode"}), 4);
  EXPECT_NE(err.find("The Dempwolf triode model needs at least 2 curves; the family has 1"), std::string::npos) << err;
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(run({"fit", "--setup", setup, "--model", "cubic"}), 1);
}

// The distortion analysis on the fitted model: the model's gain, not the
// interpolated curves' one; a family the fit refuses exits 4 with its reason.
TEST_F(FitCommand, DistortionOnTheModel) {
  const std::string setup = Setup("twin-triode", 300, "0 -1 -2 -3 -4", 100);
  const std::vector<std::string> stage{"distortion", "--setup", setup, "--supply", "300", "--load", "100",
                                       "--bias",     "-2",    "--signal", "0.5", "--json"};
  ASSERT_EQ(run(stage), 0) << err;
  const double measured = nlohmann::json::parse(out)["thd_percent"].get<double>();
  // Curves 1 V apart are coarse for 0.5 V: a warning, in the JSON and on
  // stderr, that points to --model.
  const auto warnings = nlohmann::json::parse(out)["warnings"];
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].get<std::string>().find("--model"), std::string::npos) << warnings;
  EXPECT_NE(err.find("coarse for a signal of 0.5 V peak"), std::string::npos) << err;
  auto withModel = stage;
  withModel.insert(withModel.end(), {"--model", "koren-triode"});
  ASSERT_EQ(run(withModel), 0) << err;
  const auto j = nlohmann::json::parse(out);
  EXPECT_EQ(j["warnings"], nlohmann::json::array());
  // ngspice gives 53.3 and 3.93 % for this tube law in this stage.
  EXPECT_NEAR(j["gain"].get<double>(), 53.3, 0.5);
  EXPECT_NEAR(j["thd_percent"].get<double>(), 3.93, 0.2);
  EXPECT_GT(std::abs(measured - 3.93), 1.0);

  const std::string one = Setup("twin-triode", 300, "-2", 100);
  auto refused = withModel;
  refused[2] = one;
  EXPECT_EQ(run(refused), 4);
  EXPECT_EQ(nlohmann::json::parse(out)["messages"],
            nlohmann::json::array({"The Koren triode model needs at least 2 curves; the family has 1"}));
}

// A fit that is not good: the JSON with its verdict and reasons, the reason
// on stderr, exit 4 and no SPICE file; --force writes the file, the status
// still says 4.
TEST_F(FitCommand, PoorOrRefusedFitsWriteNoSpiceUnlessForced) {
  struct Case {
    const char* name;
    const char* tube;
    double vaStop, vs;
    const char* steps;
    const char* law;
    const char* verdict;
    const char* reason;
    double noise;  // mA: the currents replaced by noise
  };
  const Case cases[] = {
      {"2 curves", "twin-triode", 300, 100, "0 -4", "koren-triode", "refused", "the family has 2 curves", 0},
      {"triode law on a pentode", "pentode", 400, 250, "0 -5 -10 -15 -20", "koren-triode", "poor",
       "the validation error is", 0},
      {"noise only", "twin-triode", 300, 100, "0 -1 -2 -3 -4", "koren-triode", "refused",
       "the currents are at noise level", 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string setup = Setup(c.tube, c.vaStop, c.steps, c.vs, -1, c.noise);
    const auto lib = dir.path() / "poor.lib";
    std::filesystem::remove(lib);
    std::vector<std::string> args{"fit", "--setup", setup, "--model", c.law, "--json", "--spice", lib.string()};
    EXPECT_EQ(run(args), 4);
    const auto j = nlohmann::json::parse(out);
    EXPECT_EQ(j["verdict"], c.verdict);
    ASSERT_FALSE(j["reasons"].empty());
    EXPECT_NE(j["reasons"][0].get<std::string>().find(c.reason), std::string::npos) << j["reasons"];
    EXPECT_NE(err.find(std::string("the fit is ") + c.verdict + ": " + c.reason), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(lib));
    args.push_back("--force");
    EXPECT_EQ(run(args), 4);
    EXPECT_TRUE(std::filesystem::exists(lib));
  }
}

// --model auto on a pentode: every suited law tried, the pentode law kept,
// with the screen channel's errors.
TEST_F(FitCommand, AutomaticChoiceOnAPentode) {
  const std::string setup = Setup("pentode", 400, "0 -2.5 -5 -7.5 -10 -12.5 -15 -17.5 -20", 250);
  ASSERT_EQ(run({"fit", "--setup", setup, "--model", "auto", "--json"}), 0) << err;
  const auto j = nlohmann::json::parse(out);
  EXPECT_EQ(j["model"], "koren-pentode");
  EXPECT_EQ(j["verdict"], "good");
  EXPECT_LT(j["screen_rms_percent"].get<double>(), 1.0);
  EXPECT_LT(j["screen_validation_rms_percent"].get<double>(), 1.0);
  ASSERT_EQ(j["candidates"].size(), 3u);
  std::vector<std::string> laws;
  for (const auto& c : j["candidates"]) {
    laws.push_back(c["model"]);
    EXPECT_GE(c["validation_rms_percent"].get<double>(), j["validation_rms_percent"].get<double>()) << c;
    EXPECT_TRUE(c["rms_percent"].is_number()) << c;
  }
  EXPECT_EQ(laws, (std::vector<std::string>{"koren-triode", "koren-pentode", "dempwolf-triode"}));
}

// The set-up file keeps no compliance marks: the points at the set-up's
// limit (about 96 mA here) are left out all the same, and the law comes
// back as without them.
TEST_F(FitCommand, PointsAtTheComplianceLimitOfASetupAreLeftOut) {
  const std::string setup = Setup("pentode", 400, "0 -5 -10 -15 -20", 250, 7);
  ASSERT_EQ(run({"fit", "--setup", setup, "--model", "koren-pentode", "--json"}), 0) << err;
  const auto j = nlohmann::json::parse(out);
  EXPECT_LT(j["points"].get<int>(), 5 * 31 - 10);
  EXPECT_LT(j["worst"]["Ia_ma"].get<double>(), 0.99 * 18 / 4.7 * 25);
  EXPECT_EQ(j["verdict"], "good");
  EXPECT_NEAR(j["parameters"]["mu"].get<double>(), 11, 0.5);
}

}  // namespace
}  // namespace kelvaro::clitest
