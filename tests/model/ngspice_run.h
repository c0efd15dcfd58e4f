// SPDX-License-Identifier: GPL-3.0-or-later
// Runs ngspice in batch mode on a deck and reads back what it prints.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kelvaro::test {

// The simulator's tolerances for checking a model against its own formula.
inline constexpr const char* kTightOptions = ".options reltol=1e-6 abstol=1e-15 vntol=1e-9\n";

// Writes `deck` into `dir`, runs `ngspice -b` on it and returns its output.
// A deck with a .control block ends it with "quit 0": batch mode otherwise
// exits with 1 after a good run.
inline std::string RunNgspice(const std::filesystem::path& dir, const std::string& deck) {
  const auto in = dir / "deck.cir", out = dir / "ngspice.out";
  std::ofstream(in) << deck;
  const std::string cmd = "ngspice -b '" + in.string() + "' > '" + out.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream f(out);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_EQ(rc, 0) << "ngspice failed (is the Debian package ngspice installed?)\n" << text.str();
  return text.str();
}

// The values of "print" lines: "name = value".
inline std::map<std::string, double> PrintedValues(const std::string& output) {
  std::map<std::string, double> v;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find(" = ");
    if (eq == std::string::npos || line.find(' ') < eq) continue;
    try {
      v[line.substr(0, eq)] = std::stod(line.substr(eq + 3));
    } catch (...) {
    }
  }
  return v;
}

}  // namespace kelvaro::test
