// SPDX-License-Identifier: GPL-3.0-or-later
// The "Save Plot" window frmSavePlot: a thin shell over FrmSavePlotControls.
#pragma once
#include <QWidget>
#include <string>

#include "qt/form_window.h"

namespace kelvaro::qt {

class Program;

class SavePlotWindow : public FormWindow {
  Q_OBJECT
 public:
  SavePlotWindow(Program& program, QWidget* parent);

 private:
  void build();
};

// Saves the plot under `path` as the file's ending says (BMP, PNG, SVG, PDF;
// BMP without a known ending) at the window's size; the picture on the
// screen itself when that is a bitmap of its size. One warning on failure.
bool SavePlotFile(Program& program, const std::string& path);

// Registers frmSavePlot and the main window's "Save Plot" button.
void RegisterSavePlotWindow(Program& program);

}  // namespace kelvaro::qt
