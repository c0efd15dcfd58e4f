// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration window frmCal: a thin shell over FrmCalControls.
#pragma once
#include <QWidget>

#include "qt/form_window.h"

namespace kelvaro::qt {

class Program;

class CalibrationWindow : public FormWindow {
  Q_OBJECT
 public:
  CalibrationWindow(Program& program, QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build();
  void connectEvents();
};

// Registers frmCal and the main window's "Cal." button.
void RegisterCalibrationWindow(Program& program);

}  // namespace kelvaro::qt
