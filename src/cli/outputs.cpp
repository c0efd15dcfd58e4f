// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/outputs.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>

#include "cli/session.h"
#include "files/data_export.h"
#include "files/points_csv.h"
#include "files/setup_file.h"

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
    return a == x && b == text.size() - x - 1 && w >= 16 && h >= 16 && w <= 20000 && h <= 20000;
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

int OutputOptions::check(Session& s) {
  if (!plotSize.empty() && !ParseSize(plotSize, width_, height_)) {
    s.messages.note("--plot-size wants WIDTHxHEIGHT in pixels (16 to 20000), not \"" + plotSize + "\"");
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
    if (!f->empty() && !FolderExists(*f)) {
      s.messages.note("the folder of " + *f + " does not exist");
      return kExitFile;
    }
  }
  return kExitOk;
}

int OutputOptions::write(Session& s) {
  int rc = kExitOk;
  auto keep = [&](int r) {
    if (rc == kExitOk) rc = r;
  };
  if (!saveSetup.empty()) keep(s.saveThrough(SaveSetupFile, saveSetup));
  if (!csv.empty()) keep(WriteReporting(s.app, csv, PointsCsvText(s.app.st.mx)) ? kExitOk : kExitFile);
  if (!exportLayout.empty()) {
    auto& names = ParamNames();
    const int index = static_cast<int>(std::find(names.begin(), names.end(), param) - names.begin());
    ShowSaveDataWindow(s.app);
    Option1_Click(s.app, index);
    s.app.ui.frmSaveData.chkAddText.value = !noText;
    bool (*save)(App&) = exportLayout == "list" ? SaveDataList : exportLayout == "block" ? SaveDataBlock : SaveMeasMX;
    keep(s.saveThrough(save, exportOut));
    UnloadSaveDataWindow(s.app);
  }
  if (!plot.empty()) keep(s.savePlot(plot, width_, height_));
  return rc;
}

}  // namespace kelvaro::cli
