// SPDX-License-Identifier: GPL-3.0-or-later
// The distortion window frmDist: a thin shell over FrmDistControls.
#pragma once
#include <QWidget>

#include "qt/form_window.h"

namespace kelvaro::qt {

class Program;

class DistortionWindow : public FormWindow {
  Q_OBJECT
 public:
  DistortionWindow(Program& program, QWidget* parent);

 private:
  void build();
  void commitFields();
  void analyze();
};

// Registers frmDist and the main window's "Distortion" button.
void RegisterDistortionWindow(Program& program);

}  // namespace kelvaro::qt
