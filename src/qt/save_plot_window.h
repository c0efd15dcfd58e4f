// SPDX-License-Identifier: GPL-3.0-or-later
// The "Save Plot" window frmSavePlot: a thin shell over FrmSavePlotControls.
#pragma once
#include <QWidget>

#include "qt/binder.h"

namespace kelvaro::qt {

class Program;

class SavePlotWindow : public QWidget {
  Q_OBJECT
 public:
  SavePlotWindow(Program& program, QWidget* parent);
  ~SavePlotWindow() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  Program& program_;
  FormBinder binder_;
};

// Registers frmSavePlot and the main window's "Save Plot" button.
void RegisterSavePlotWindow(Program& program);

}  // namespace kelvaro::qt
