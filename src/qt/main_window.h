// SPDX-License-Identifier: GPL-3.0-or-later
// The main window Form1: a thin shell over Form1Controls.
#pragma once
#include <QWidget>

#include "qt/binder.h"

namespace kelvaro::qt {

class Program;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(Program& program);
  ~MainWindow() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  Program& program_;
  FormBinder binder_;
};

// Design sizes are in twips; 15 twips are one pixel at 96 dpi.
constexpr int Tw(int twips) { return (twips + 7) / 15; }

}  // namespace kelvaro::qt
