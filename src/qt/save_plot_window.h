// SPDX-License-Identifier: GPL-3.0-or-later
// The "Save Plot" window frmSavePlot: a thin shell over FrmSavePlotControls.
#pragma once
#include <QWidget>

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

// Registers frmSavePlot and the main window's "Save Plot" button.
void RegisterSavePlotWindow(Program& program);

}  // namespace kelvaro::qt
