// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli with the tube library: a sweep saved there, and match.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "cli/cli.h"
#include "cli/cli_rig.h"
#include "library/library.h"

namespace kelvaro::clitest {
namespace {

struct LibraryCli : ::testing::Test {
  test::TempDir dir;
  cli::Frontend frontend;
  std::string out, err;
  fs::path at(const std::string& name) const { return dir.path() / name; }
  int run(std::vector<std::string> args) { return RunCliInProcess(frontend, dir.path(), std::move(args), out, err); }
};

TEST_F(LibraryCli, SweepSavesToTheLibraryAsTheWindowDoes) {
  WriteAnodeSetup(at("anode.kvs"));
  const std::string lib = at("tubes.sqlite").string();
  ASSERT_EQ(run({"--simulator", "sweep", "--setup", at("anode.kvs").string(), "--heater-already-on", "--save-setup",
                 at("out.kvs").string(), "--library", lib, "--tube", "12AX7"}),
            0)
      << err;
  EXPECT_NE(err.find("saved to the library as 12AX7 1"), std::string::npos) << err;
  ASSERT_EQ(run({"--simulator", "sweep", "--setup", at("anode.kvs").string(), "--heater-already-on", "--library",
                 lib, "--tube", "12AX7", "--label", "box 3"}),
            0)
      << err;
  library::Library l(lib);
  auto first = l.FindTube("12AX7", "1");
  ASSERT_TRUE(first);
  ASSERT_TRUE(l.FindTube("12AX7", "box 3"));
  auto entries = l.Entries();
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& e : entries) {
    if (e.tube.id != first->id) continue;
    auto m = l.LoadMeasurement(e.id);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->setupText, test::ReadFile(at("out.kvs"))) << "the same text as --save-setup writes";
    EXPECT_EQ(m->curves.size(), 10u);
  }
}

TEST_F(LibraryCli, QuickTestSavesItsFigures) {
  WriteAnodeSetup(at("qt.kvs"), "-1 -2", 4, 200, [](App& app) { app.st.qt.dblQTTVg = -1; });
  for (int run_ = 0; run_ < 2; ++run_)
    ASSERT_EQ(run({"--simulator", "quicktest", "--setup", at("qt.kvs").string(), "--triode", "--heater-already-on",
                   "--json", "--tube", "12AU7"}),
              0)
        << err;
  auto j = nlohmann::json::parse(out);
  library::Library l(at("kelvaro-library.sqlite"));
  auto tests = l.LatestQuickTests("12AU7", library::QuickKind::Triode);
  ASSERT_EQ(tests.size(), 2u) << "tubes 1 and 2";
  EXPECT_EQ(tests[1].first.label, "2");
  EXPECT_EQ(tests[1].first.sections, 2);
  for (const auto& f : tests[1].second.figures) {
    if (f.name != "Ia") continue;
    EXPECT_EQ(f.value, j["sections"][f.section - 1]["Ia_mA"].get<double>());
  }
}

TEST_F(LibraryCli, UsageErrorsAndAnUnusableLibraryStopBeforeMeasuring) {
  WriteAnodeSetup(at("anode.kvs"));
  EXPECT_EQ(run({"--simulator", "sweep", "--setup", at("anode.kvs").string(), "--label", "1"}), 1) << "no --tube";
  EXPECT_EQ(run({"match", "--type", "12AX7", "--size", "3", "--tolerance", "5"}), 1);
  EXPECT_EQ(run({"match", "--type", "12AX7", "--size", "2", "--tolerance", "5", "--figures", "Ia,Vx"}), 1);
  EXPECT_EQ(run({"--simulator", "sweep", "--setup", at("anode.kvs").string(), "--heater-already-on", "--library",
                 at("no/such/folder/lib.sqlite").string(), "--tube", "12AX7"}),
            3);
  EXPECT_NE(err.find("could not be used"), std::string::npos) << err;
  EXPECT_EQ(err.find("curve 1"), std::string::npos) << "nothing was measured";
}

TEST_F(LibraryCli, MatchWritesTheSetsAsJson) {
  {
    library::Library l(at("kelvaro-library.sqlite"));
    // Greedy pairing would take B and C first and leave A and D apart.
    const std::pair<const char*, double> box[] = {{"A", 100}, {"B", 104}, {"C", 105.5}, {"D", 109.5}, {"E", 150}};
    for (const auto& [label, ia] : box) {
      library::QuickTest q;
      q.kind = library::QuickKind::Pentode;
      q.figures = {{1, "Ia", "", "(mA)", "", ia}, {1, "gm", "", "(mA/V)", "", 11.0}};
      l.SaveQuickTest("EL34", label, 1, q);
    }
  }
  ASSERT_EQ(run({"match", "--type", "EL34", "--size", "2", "--tolerance", "3", "--json"}), 0) << err;
  auto j = nlohmann::json::parse(out);
  ASSERT_EQ(j["sets"].size(), 2u);
  EXPECT_EQ(j["sets"][0]["tubes"], (nlohmann::json{"C", "D"}));
  EXPECT_NEAR(j["sets"][0]["spread_percent"].get<double>(), 100.0 * 2 / 107.5, 1e-9);
  EXPECT_EQ(j["sets"][1]["tubes"], (nlohmann::json{"A", "B"}));
  EXPECT_EQ(j["left_over"], (nlohmann::json{"E"}));
  EXPECT_EQ(j["proven_optimal"], true) << "a box this small is searched through";

  ASSERT_EQ(run({"match", "--type", "EL34", "--size", "4", "--tolerance", "3"}), 0) << err;
  EXPECT_EQ(out, "0 quads of 5 tubes within 3 %:\nLeft over: A, B, C, D, E\n");
  ASSERT_EQ(run({"match", "--type", "EL34", "--size", "2", "--tolerance", "3", "--kind", "triode", "--json"}), 0);
  EXPECT_EQ(nlohmann::json::parse(out),
            nlohmann::json::parse(R"({"sets":[],"left_over":[],"total_spread_percent":0,"proven_optimal":true,)"
                                  R"("count_proven":true,"stopped":false})"));
}


TEST_F(LibraryCli, MatchOnNoLibraryCreatesNone) {
  ASSERT_EQ(run({"match", "--type", "12AX7", "--size", "2", "--tolerance", "5"}), 0) << err;
  EXPECT_EQ(out, "No triode quick tests of 12AX7 in the library.\n");
  EXPECT_FALSE(std::filesystem::exists(at("kelvaro-library.sqlite"))) << "a read-only match writes nothing";
}

}  // namespace
}  // namespace kelvaro::clitest
