// SPDX-License-Identifier: GPL-3.0-or-later
// The Model window frmModel: a thin shell over FrmModelControls.
#pragma once
#include <QWidget>

#include "qt/form_window.h"

namespace kelvaro::qt {

class Program;

class ModelWindow : public FormWindow {
  Q_OBJECT
 public:
  ModelWindow(Program& program, QWidget* parent);

 private:
  void build();
};

// Registers frmModel and the main window's "Model" button.
void RegisterModelWindow(Program& program);

}  // namespace kelvaro::qt
