// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/plot_save.h"

#include <cctype>
#include <filesystem>

#include "common/text_file.h"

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
  PlotCanvas& canvas = *app.sv.canvas;
  // The temporary name keeps the target's ending: the image writer picks the
  // format by it (PNG for ".png", a Windows bitmap otherwise).
  std::string ending = fs::path(path).extension().string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending != ".png") ending = ".bmp";
  std::string error;
  const bool saved = WriteAtomically(fs::path(path), ".tmp" + ending, [&canvas](const fs::path& tmp, std::string& why) {
    if (canvas.saveBitmap(tmp.string(), why)) return true;
    if (why.empty()) why = "the image could not be written";
    return false;
  }, error);
  return saved || fail(error);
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
