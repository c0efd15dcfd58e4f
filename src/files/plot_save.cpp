// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/plot_save.h"

#include <cctype>
#include <filesystem>
#include <random>
#include <system_error>

#include "files/file_choice.h"

namespace kelvaro {

std::string PlainFileName(const std::string& title) {
  std::string out = title;
  for (char& ch : out) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u < 32 || u == 127 || ch == '/' || ch == '\\' || ch == ':' || ch == '*' || ch == '?' || ch == '"' ||
        ch == '<' || ch == '>' || ch == '|')
      ch = '_';
  }
  return out;
}

bool SavePlotBitmap(App& app, const std::string& path) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& why) {
    app.warn("The plot could not be saved as " + path + ": " + why + ". An existing file of that name was left as it was.");
    return false;
  };
  if (!app.sv.canvas) return fail("there is no plot image");
  fs::path target(path);
  fs::path dir = target.parent_path();
  std::random_device rd;
  // The temporary name keeps the target's ending: the image writer picks the
  // format by it (PNG for ".png", a Windows bitmap otherwise).
  std::string ending = target.extension().string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending != ".png") ending = ".bmp";
  fs::path tmp = (dir.empty() ? fs::path(".") : dir) /
                 (".~" + target.filename().string() + "." + std::to_string(rd() % 1000000) + ".tmp" + ending);
  std::string error;
  if (!app.sv.canvas->saveBitmap(tmp.string(), error)) {
    std::error_code ec;
    fs::remove(tmp, ec);
    return fail(error.empty() ? "the image could not be written" : error);
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    std::error_code ec2;
    fs::remove(tmp, ec2);
    return fail(ec.message());
  }
  return true;
}

void ShowSavePlotWindow(App& app) {
  auto& f = app.ui.frmSavePlot;
  if (!f.window.loaded) {
    f.window.loaded = true;
    f.strPlotFileName = PlainFileName(app.ui.Form1.txtTitle.text) + ".bmp";
    f.lblFileName.caption = "Save As:  " + f.strPlotFileName;
  }
  f.window.visible = true;
}

void CmdSavePlot1_Click(App& app) {
  std::string path = ChooseFileToSave(app, kBitmapFilter);
  if (path.empty()) return;
  if (SavePlotBitmap(app, path)) UnloadSavePlotWindow(app);
}

void CmdSavePlot2_Click(App& app) {
  // A failed save keeps the window open, so "Save As ..." can be tried.
  if (SavePlotBitmap(app, app.workPath(app.ui.frmSavePlot.strPlotFileName).string())) UnloadSavePlotWindow(app);
}

void UnloadSavePlotWindow(App& app) { app.ui.frmSavePlot = FrmSavePlotControls{}; }

}  // namespace kelvaro
