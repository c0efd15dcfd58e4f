// SPDX-License-Identifier: GPL-3.0-or-later
// The "Pins" window frmPin, and the main window's set-up file buttons.
#pragma once
#include <QWidget>

#include "qt/form_window.h"

namespace kelvaro::qt {

class Program;

class PinWindow : public FormWindow {
  Q_OBJECT
 public:
  PinWindow(Program& program, QWidget* parent);

 private:
  void build();
};

// Registers frmPin with the main window's "pins" button, and the "Open
// Setup" / "Save Setup" buttons.
void RegisterPinWindow(Program& program);
void RegisterSetupFileButtons(Program& program);

}  // namespace kelvaro::qt
