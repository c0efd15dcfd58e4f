// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration window frmCal: a thin shell over FrmCalControls.
#pragma once
#include <QWidget>

#include "qt/binder.h"

namespace kelvaro::qt {

class Program;

class CalibrationWindow : public QWidget {
  Q_OBJECT
 public:
  CalibrationWindow(Program& program, QWidget* parent);
  ~CalibrationWindow() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build();
  void connectEvents();
  // Runs one operation of the window and shows the result; an operation's
  // message box takes the focus, which must not commit a box again.
  template <class F>
  void run(F&& op);

  Program& program_;
  FormBinder binder_;
  bool busy_ = false;
};

// Registers frmCal and the main window's "Cal." button.
void RegisterCalibrationWindow(Program& program);

}  // namespace kelvaro::qt
