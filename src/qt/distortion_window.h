// SPDX-License-Identifier: GPL-3.0-or-later
// The distortion window frmDist: a thin shell over FrmDistControls.
#pragma once
#include <QWidget>

#include "qt/binder.h"

namespace kelvaro::qt {

class Program;

class DistortionWindow : public QWidget {
  Q_OBJECT
 public:
  DistortionWindow(Program& program, QWidget* parent);
  ~DistortionWindow() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void commitFields();
  void analyze();

  Program& program_;
  FormBinder binder_;
  bool busy_ = false;  // a message box of a commit must not commit again
};

// Registers frmDist and the main window's "Distortion" button.
void RegisterDistortionWindow(Program& program);

}  // namespace kelvaro::qt
