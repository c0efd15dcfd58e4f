// SPDX-License-Identifier: GPL-3.0-or-later
// The "Save Data" window frmSaveData: a thin shell over FrmSaveDataControls.
#pragma once
#include <QWidget>

#include "qt/binder.h"

namespace kelvaro::qt {

class Program;

class SaveDataWindow : public QWidget {
  Q_OBJECT
 public:
  SaveDataWindow(Program& program, QWidget* parent);
  ~SaveDataWindow() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void connectEvents();
  Program& program_;
  FormBinder binder_;
};

// Registers frmSaveData and the main window's "Save Data" button.
void RegisterSaveDataWindow(Program& program);

}  // namespace kelvaro::qt
