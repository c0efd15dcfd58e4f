// SPDX-License-Identifier: GPL-3.0-or-later
// The "Pins" window frmPin, and the main window's set-up file buttons.
#pragma once
#include <QWidget>

#include "qt/binder.h"

namespace kelvaro::qt {

class Program;

class PinWindow : public QWidget {
  Q_OBJECT
 public:
  PinWindow(Program& program, QWidget* parent);
  ~PinWindow() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  Program& program_;
  FormBinder binder_;
};

// Registers frmPin with the main window's "pins" button, and the "Open
// Setup" / "Save Setup" buttons.
void RegisterPinWindow(Program& program);
void RegisterSetupFileButtons(Program& program);

}  // namespace kelvaro::qt
