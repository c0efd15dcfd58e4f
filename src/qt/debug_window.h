// SPDX-License-Identifier: GPL-3.0-or-later
// The communication debug window frmCom: a thin shell over FrmComControls.
// It exists from start-up to the end (the link writes into it whether it is
// shown or not); closing it with the title bar only hides it.
#pragma once
#include <QComboBox>
#include <QWidget>
#include <functional>

#include "qt/form_window.h"

namespace kelvaro::qt {

class Program;

// The port list: shows, beside each "Com Port n", the device it opens.
class PortComboBox : public QComboBox {
  Q_OBJECT
 public:
  PortComboBox(std::function<QString(int)> device, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::function<QString(int)> device_;
};

class DebugWindow : public FormWindow {
  Q_OBJECT
 public:
  DebugWindow(Program& program, QWidget* parent);

 private:
  void build();
  void connectEvents();
};

// Registers frmCom and the main window's "Debug" button.
void RegisterDebugWindow(Program& program);

}  // namespace kelvaro::qt
