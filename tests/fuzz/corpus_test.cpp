// SPDX-License-Identifier: GPL-3.0-or-later
// Every kept fuzz input (the seeds made by the program and the inputs of
// every fault found) through the checks the fuzz targets run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_checks.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs every file of the folder `kind` through its target's check; `perTarget`:
// each target has files there.
void RunFolder(const std::string& kind, bool perTarget) {
  for (const std::string& target : checks::TargetNames()) {
    fs::path dir = fs::path(KELVARO_FUZZ_DIR) / kind / target;
    int files = 0;
    if (fs::is_directory(dir))
      for (const auto& e : fs::directory_iterator(dir)) {
        ++files;
        EXPECT_EQ(checks::CheckInput(target, Bytes(e.path())), "") << e.path();
      }
    if (perTarget) {
      EXPECT_GT(files, 0) << "no kept inputs in " << dir;
    }
  }
}

TEST(FuzzCorpus, SeedsMadeByTheProgramPassEveryCheck) { RunFolder("corpus", true); }

TEST(FuzzCorpus, InputsOfTheFaultsFoundPassEveryCheck) { RunFolder("regressions", false); }

}  // namespace
}  // namespace kelvaro
