// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli lot on the simulated box: answers piped in, the tubes saved,
// the verdicts, the sets as `match` gives them, the report.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QGuiApplication>
#include <cstdio>
#include <set>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_rig.h"
#include "library/library.h"
#include "qt/lot_report_pdf.h"

namespace kelvaro::clitest {
namespace {

// The text of a PDF as pdftotext reads it.
std::string PdfText(const fs::path& pdf) {
  std::string cmd = "pdftotext -layout '" + pdf.string() + "' -";
  std::string text;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    ::pclose(p);
  }
  return text;
}

struct LotCli : ::testing::Test {
  test::TempDir dir;
  test::VirtualClock clock;
  cli::Frontend frontend;
  std::string out, err;
  LotCli() {
    frontend.clock = &clock;
    frontend.writeLotPdf = [](const LotReport& r, const std::string& path, bool table, std::string& error) {
      return qt::WriteLotPdf(r, path, table, error);
    };
    frontend.prepare = [](bool) {
      static int argc = 1;
      static char arg0[] = "test_cli";
      static char* argv[] = {arg0, nullptr};
      if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
    };
  }
  fs::path at(const std::string& name) const { return dir.path() / name; }
  int run(std::vector<std::string> args, const std::string& answers) {
    std::istringstream in(answers);
    frontend.input = &in;
    return RunCliInProcess(frontend, dir.path(), std::move(args), out, err);
  }
  int tubesIn(const std::string& lib) {
    library::Library l(lib);
    return static_cast<int>(l.Tubes().size());
  }
};

// The command of the issue: six Enters, six tubes with their verdicts, the
// sets as `match` finds them, every label in the PDF.
TEST_F(LotCli, SixTubesGradedSavedMatchedAndReported) {
  const std::string lib = at("L.sqlite").string();
  int rc = run({"--simulator", "lot", "--type", "12AX7", "--quicktest", "--count", "6", "--library", lib, "--match",
                "2", "--json", "--report", at("r.pdf").string()},
               "\n\n\n\n\n\n");
  auto j = nlohmann::json::parse(out);
  ASSERT_EQ(j["tubes"].size(), 6u) << err;
  std::set<std::string> labels;
  bool all = true;
  for (const auto& t : j["tubes"]) {
    labels.insert(t["label"].get<std::string>());
    // The verdict against the figures: Ia, gm, mu within 20 %, Ra within 30 %.
    bool pass = true;
    std::vector<std::string> fails;
    for (const auto& [name, list] : t["percent_of_nominal"].items()) {
      const double tol = name == "Ra" ? 30 : 20;
      for (const auto& p : list) {
        ASSERT_TRUE(p.is_number()) << name;
        pass = pass && std::fabs(p.get<double>() - 100) <= tol + 1e-9;
      }
    }
    EXPECT_EQ(t["pass"].get<bool>(), pass) << t["label"];
    EXPECT_EQ(t["reasons"].empty(), pass) << t["label"];
    all = all && pass;
  }
  EXPECT_EQ(labels.size(), 6u) << "distinct labels";
  EXPECT_EQ(tubesIn(lib), 6);
  EXPECT_EQ(rc, all ? 0 : 6);
  EXPECT_EQ(j["all_passed"].get<bool>(), all);

  // `match` over the same library finds the same sets.
  const auto lotSets = j["sets"];
  ASSERT_EQ(run({"match", "--type", "12AX7", "--size", "2", "--tolerance", "5", "--library", lib, "--json"}, ""), 0)
      << err;
  EXPECT_EQ(nlohmann::json::parse(out)["sets"], lotSets);

  const std::string pdf = PdfText(at("r.pdf"));
  ASSERT_FALSE(pdf.empty()) << "pdftotext read nothing";
  for (const auto& l : labels) EXPECT_NE(pdf.find(l), std::string::npos) << l;
  EXPECT_NE(pdf.find("Lot test of 12AX7"), std::string::npos);
  EXPECT_NE(pdf.find("Matched sets"), std::string::npos);
}

struct AnswerCase {
  const char* what;
  std::vector<std::string> more;
  std::string answers;
  int tubes, empty;
  const char* firstLabel;
};

TEST_F(LotCli, EmptySocketSkipAndFinish) {
  const AnswerCase cases[] = {
      {"an empty socket is asked for again", {"--count", "3", "--sim-empty", "2"}, "\n\n\n\n", 3, 1, "1"},
      {"q after three keeps three", {}, "\n\n\nq\n", 3, 0, "1"},
      {"the input ends: the lot ends", {"--label-prefix", "BOX7-"}, "\n\n", 2, 0, "BOX7-1"},
      {"a skipped tube is not saved", {"--count", "3", "--label-prefix", "B-"}, "\ns\n\n", 2, 0, "B-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string lib = at(std::string(c.what).substr(0, 8) + ".sqlite").string();
    std::vector<std::string> args = {"--simulator", "lot", "--type", "12AX7", "--quicktest", "--library", lib,
                                     "--json", "--tolerance", "100"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(run(args, c.answers), 0) << err;
    auto j = nlohmann::json::parse(out);
    ASSERT_EQ(j["tubes"].size(), static_cast<std::size_t>(c.tubes));
    EXPECT_EQ(j["tubes"][0]["label"], c.firstLabel);
    EXPECT_EQ(j["empty_sockets"], c.empty);
    EXPECT_EQ(tubesIn(lib), c.tubes) << "nothing saved for an empty socket or a skipped tube";
    EXPECT_EQ(err.find("no tube in the socket") != std::string::npos, c.empty > 0);
  }
}

TEST_F(LotCli, TableCsvAndUsageErrors) {
  const std::string lib = at("t.sqlite").string();
  EXPECT_EQ(run({"--simulator", "lot", "--type", "EL84", "--quicktest", "--count", "2", "--library", lib,
                 "--label-prefix", "P", "--tolerance", "100", "--report", at("r.csv").string(), "--labels",
                 at("labels.pdf").string()},
                "\n\n"),
            0)
      << err;
  // The table: a head line and one line per tube.
  EXPECT_EQ(out.substr(0, 5), "Label");
  EXPECT_NE(out.find("\nP1 "), std::string::npos) << out;
  EXPECT_NE(out.find("\nP2 "), std::string::npos) << out;
  const std::string csv = test::ReadFile(at("r.csv"));
  EXPECT_EQ(csv.substr(0, 34), "type,label,date,verdict,Ia (mA),Ia");
  EXPECT_NE(csv.find("\r\nEL84,P2,"), std::string::npos);
  EXPECT_NE(csv.find(",PASS,"), std::string::npos);
  // The labels alone: one small label per tube, no table.
  const std::string labels = PdfText(at("labels.pdf"));
  EXPECT_NE(labels.find("P1"), std::string::npos) << labels;
  EXPECT_NE(labels.find("P2"), std::string::npos);
  EXPECT_NE(labels.find("EL84"), std::string::npos);
  EXPECT_EQ(labels.find("Matched sets"), std::string::npos);

  EXPECT_EQ(run({"--simulator", "lot", "--type", "NOSUCH", "--quicktest", "--library", lib}, "\n"), 3);
  EXPECT_EQ(run({"--simulator", "lot", "--type", "12AX7", "--library", lib}, "\n"), 1) << "no test chosen";
  EXPECT_EQ(run({"lot", "--type", "12AX7", "--quicktest", "--sim-empty", "1"}, "\n"), 1);
  EXPECT_EQ(run({"--simulator", "lot", "--type", "12AX7", "--quicktest", "--report", "r.txt"}, "\n"), 1);
}

}  // namespace
}  // namespace kelvaro::clitest
