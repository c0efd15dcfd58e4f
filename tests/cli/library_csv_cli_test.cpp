// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli library import and export: a bad row stops the import and is
// named, --skip-bad brings in the rest, export writes what import reads,
// and imported tubes match.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "cli/cli_rig.h"
#include "common/text_file.h"
#include "library/library.h"

namespace kelvaro::clitest {
namespace {

struct LibraryCsvCli : ::testing::Test {
  test::TempDir dir;
  cli::Frontend frontend;
  std::string out, err;
  fs::path at(const std::string& name) const { return dir.path() / name; }
  int run(std::vector<std::string> args) { return RunCliInProcess(frontend, dir.path(), std::move(args), out, err); }
  void write(const std::string& name, const std::string& text) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(at(name), text, error)) << error;
  }
};

TEST_F(LibraryCsvCli, ABadRowImportsNothingAndIsNamed) {
  write("box.csv", "label,Ia,gm\r\n1,10.5,2.2\r\n2,ten,2.2\r\n3,10.6,2.25\r\n");
  const std::string lib = at("tubes.sqlite").string();
  EXPECT_EQ(run({"library", "import", at("box.csv").string(), "--type", "EL84", "--library", lib}), 3);
  EXPECT_NE(err.find("line 3: Ia is not a number (\"ten\")"), std::string::npos) << err;
  EXPECT_TRUE(library::Library(lib).Tubes().empty());

  ASSERT_EQ(run({"library", "import", at("box.csv").string(), "--type", "EL84", "--library", lib, "--skip-bad"}), 0)
      << err;
  EXPECT_EQ(out, "Imported 2 quick tests of EL84 from " + at("box.csv").string() + ".\n");
  EXPECT_EQ(library::Library(lib).LatestQuickTests("EL84", library::QuickKind::Pentode).size(), 2u)
      << "EL84's preset makes them pentode quick tests";

  EXPECT_EQ(run({"library", "import", at("missing.csv").string(), "--type", "EL84", "--library", lib}), 3);
  EXPECT_EQ(run({"library", "import", at("box.csv").string(), "--library", lib}), 1) << "no --type";
  EXPECT_EQ(run({"library", "export", "--type", "EL84", "--library", lib}), 1) << "no --csv";
}

TEST_F(LibraryCsvCli, ExportWritesWhatImportReadsAndTheTubesMatch) {
  write("box.csv",
        "label,Ia_1,Ia_2,taken_at\n"
        "A,1.20,1.21,2024-01-01 10:00:00\nB,1.21,1.20,2024-01-01 10:01:00\n"
        "C,1.50,1.52,2024-01-01 10:02:00\nD,1.51,1.50,2024-01-01 10:03:00\n");
  ASSERT_EQ(run({"library", "import", at("box.csv").string(), "--type", "12AT7", "--kind", "triode"}), 0) << err;
  ASSERT_EQ(run({"library", "export", "--csv", at("out.csv").string(), "--type", "12AT7"}), 0) << err;
  ASSERT_EQ(run({"library", "import", at("out.csv").string(), "--type", "12AT7", "--library",
                 at("copy.sqlite").string()}),
            0)
      << err;
  ASSERT_EQ(run({"library", "export", "--csv", "-", "--type", "12AT7", "--library", at("copy.sqlite").string()}), 0);
  EXPECT_EQ(out, test::ReadFile(at("out.csv")));
  EXPECT_EQ(out.substr(0, out.find('\r')), "label,taken_at,Ia_1,Ia_2");

  ASSERT_EQ(run({"match", "--type", "12AT7", "--size", "2", "--tolerance", "1", "--figures", "Ia", "--json",
                 "--library", at("copy.sqlite").string(), "--time-limit", "0.5"}),
            0)
      << err;
  auto j = nlohmann::json::parse(out);
  ASSERT_EQ(j["sets"].size(), 2u);
  EXPECT_EQ(j["sets"][0]["tubes"], (nlohmann::json{"A", "B"}));
  EXPECT_EQ(j["proven_optimal"], true);
  EXPECT_EQ(run({"match", "--type", "12AT7", "--size", "2", "--tolerance", "1", "--time-limit", "-1"}), 1);
}

}  // namespace
}  // namespace kelvaro::clitest
