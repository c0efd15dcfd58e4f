// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/outputs.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cli/session.h"
#include "windows/files_window_logic.h"
#include "files/file_choice.h"
#include "files/plot_save.h"
#include "files/points_csv.h"
#include "windows/setup_file_window_logic.h"

namespace kelvaro::cli {
namespace {

// The parameters of "Save Data", in the order of its option buttons.
const std::vector<std::string>& ParamNames() {
  static const std::vector<std::string> names = {"Ia", "Is", "Ia-fit", "dIa/dV", "dV/dIa", "Ia-stored", "Is-stored"};
  return names;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool ParseSize(const std::string& text, int& w, int& h) {
  auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  try {
    std::size_t a = 0, b = 0;
    w = std::stoi(text.substr(0, x), &a);
    h = std::stoi(text.substr(x + 1), &b);
    return a == x && b == text.size() - x - 1;
  } catch (const std::exception&) {
    return false;
  }
}

bool FolderExists(const std::string& file) {
  std::filesystem::path dir = std::filesystem::path(file).parent_path();
  std::error_code ec;
  return dir.empty() || std::filesystem::is_directory(dir, ec);
}

}  // namespace

void OutputOptions::define(CLI::App& sub) {
  auto* group = sub.add_option_group("outputs", "files written at the end");
  group->add_option("--save-setup", saveSetup, "the set-up with the curves, as \"Save Setup\"");
  group->add_option("--csv", csv, "one row per point: curve,Vf,Vg,Vs,Va,Ia_mA,Is_mA,compliance");
  auto* plotOpt = group->add_option("--plot", plot, "the plot as the main window draws it (.png, .svg, .pdf or .bmp)");
  group->add_option("--plot-size", plotSize, "WxH pixels of the plot (default: its window size)")->needs(plotOpt);
  auto* layout = group->add_option("--export", exportLayout, "as \"Save Data\": list, block or matrix")
                     ->check(CLI::IsMember({"list", "block", "matrix"}));
  group->add_option("--param", param, "the quantity of a list or block export")
      ->check(CLI::IsMember(ParamNames()))
      ->needs(layout);
  auto* outOpt = group->add_option("--out", exportOut, "the file of the export (.kvd)")->needs(layout);
  layout->needs(outOpt);
  group->add_flag("--no-text", noText, "a list or block export without its header lines (\"Add Text\" cleared)")
      ->needs(layout);
}

bool OutputOptions::toStdout() const {
  for (const std::string* f : {&saveSetup, &csv, &plot, &exportOut})
    if (*f == "-") return true;
  return false;
}

int OutputOptions::check(Session& s) {
  if (!plotSize.empty() && !ParseSize(plotSize, width_, height_)) {
    s.messages.note("--plot-size wants WIDTHxHEIGHT in pixels, not \"" + plotSize + "\"");
    return kExitUsage;
  }
  if (!plotSize.empty()) {
    if (std::string why = PlotSizeProblem(width_, height_, 16); !why.empty()) {
      s.messages.note("--plot-size: " + why);
      return kExitUsage;
    }
  }
  int toOut = 0;
  for (const std::string* f : {&saveSetup, &csv, &plot, &exportOut}) toOut += *f == "-";
  if (toOut > 1) {
    s.messages.note("only one output can go to standard output (-)");
    return kExitUsage;
  }
  if (!plot.empty()) {
    const std::string ext = Lower(std::filesystem::path(plot).extension().string());
    const auto& ok = s.frontend.plotFormats;
    if (std::find(ok.begin(), ok.end(), ext) == ok.end()) {
      std::string list;
      for (const auto& e : ok) list += (list.empty() ? "" : ", ") + e;
      s.messages.note("a plot can be written as " + (list.empty() ? std::string("nothing in this build") : list) +
                      ", not \"" + plot + "\"");
      return kExitUsage;
    }
  }
  for (const std::string* f : {&saveSetup, &csv, &plot, &exportOut}) {
    if (!f->empty() && *f != "-" && !FolderExists(*f)) {
      s.messages.note("the folder of " + *f + " does not exist");
      return kExitFile;
    }
  }
  return kExitOk;
}

int OutputOptions::write(Session& s) {
  int rc = kExitOk;
  auto keep = [&](int r, const std::string& path) {
    if (r == kExitOk) written.push_back(path);
    if (rc == kExitOk) rc = r;
  };
  // "-": the bytes the file would hold, on standard output.
  auto print = [&](const std::string& bytes) {
    s.out << bytes << std::flush;
    return kExitOk;
  };
  if (saveSetup == "-") {
    std::string text, problem;
    if (SetupFileText(s.app, text, problem)) {
      keep(print(text), "-");
    } else {
      s.app.warn("The set-up was not saved: the value of \"" + problem +
                 "\" is too large for the set-up file. Correct it and save again.");
      keep(kExitFile, "-");
    }
  } else if (!saveSetup.empty()) {
    keep(s.saveThrough(SaveSetupFile, saveSetup), WithFilterExtension(saveSetup, kSetupFileFilter));
  }
  if (!csv.empty()) {
    const std::string text = PointsCsvText(s.app.st.mx);
    keep(csv == "-" ? print(text) : WriteReporting(s.app, csv, text) ? kExitOk : kExitFile, csv);
  }
  if (!exportLayout.empty()) {
    auto& names = ParamNames();
    const int index = static_cast<int>(std::find(names.begin(), names.end(), param) - names.begin());
    ShowSaveDataWindow(s.app);
    ChooseExportParameter(s.app, index, !noText);
    if (exportOut == "-") {
      std::string text;
      bool ok = true;
      if (exportLayout == "matrix")
        text = MeasMXText(s.app.st.mx);
      else
        ok = exportLayout == "list" ? DataListText(s.app, text) : DataBlockText(s.app, text);
      if (!ok) s.app.warn("Error, There is no data to be saved");
      keep(ok ? print(text) : kExitFile, "-");
    } else {
      bool (*save)(App&) = exportLayout == "list" ? SaveDataList : exportLayout == "block" ? SaveDataBlock : SaveMeasMX;
      keep(s.saveThrough(save, exportOut), WithFilterExtension(exportOut, kDataFileFilter));
    }
    UnloadSaveDataWindow(s.app);
  }
  if (!plot.empty()) keep(s.savePlot(plot, width_, height_), plot);
  return rc;
}

nlohmann::json CurvesSummary(Session& s, const std::vector<std::string>& files) {
  const auto& mx = s.app.st.mx;
  int points = 0, hits = 0;
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored && mx.marker(r) > 0; ++r) {
    ++points;
    hits += mx(r, 7) < 0;
  }
  return {{"points", points},
          {"curves", CurveCensus(mx, MeasurementMatrix::kLive).size()},
          {"compliance_hits", hits},
          {"files", files},
          {"messages", s.messages.texts()}};
}

}  // namespace kelvaro::cli
