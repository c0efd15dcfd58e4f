// SPDX-License-Identifier: GPL-3.0-or-later
// The files a sweep or a stored set-up can be written to: the set-up with
// its curves ("Save Setup"), the points as CSV, the plot, and the three
// layouts of "Save Data".
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kelvaro::cli {

class Session;

struct OutputOptions {
  std::string saveSetup;
  std::string csv;
  std::string plot;
  std::string plotSize;  // "WxH"
  std::string exportLayout;  // list, block or matrix
  std::string param = "Ia";
  std::string exportOut;
  bool noText = false;

  void define(CLI::App& sub);
  bool paints() const { return !plot.empty(); }
  // Before anything is measured: the options fit together and every file's
  // folder exists, so a long sweep is not lost to a typing error.
  int check(Session& s);
  // Writes every file asked for; each is written whole or not at all ("-"
  // is standard output). The first failure's exit code, after trying them
  // all.
  int write(Session& s);
  // The names written so far (with the extension a bare name was given).
  std::vector<std::string> written;
  // Whether an output goes to standard output.
  bool toStdout() const;

 private:
  int width_ = 0, height_ = 0;
};

// The summary of --json on sweep and export: the live block's points,
// curves and compliance hits, the files written and the messages shown.
nlohmann::json CurvesSummary(Session& s, const std::vector<std::string>& files);

}  // namespace kelvaro::cli
