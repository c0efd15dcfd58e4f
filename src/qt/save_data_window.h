// SPDX-License-Identifier: GPL-3.0-or-later
// The "Save Data" window frmSaveData: a thin shell over FrmSaveDataControls.
#pragma once
#include <QWidget>

#include "qt/form_window.h"

namespace kelvaro::qt {

class Program;

class SaveDataWindow : public FormWindow {
  Q_OBJECT
 public:
  SaveDataWindow(Program& program, QWidget* parent);

 private:
  void build();
  void connectEvents();
};

// Registers frmSaveData and the main window's "Save Data" button.
void RegisterSaveDataWindow(Program& program);

}  // namespace kelvaro::qt
