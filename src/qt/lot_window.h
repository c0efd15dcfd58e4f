// SPDX-License-Identifier: GPL-3.0-or-later
// The Lot window (Tools > Lot test ...): a thin shell over LotWindowState.
#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "lot/lot_window_logic.h"
#include "qt/binder.h"

class QTableWidget;

namespace kelvaro::sim {
class LotPlay;
}

namespace kelvaro::qt {

class Program;

class LotWindow : public QWidget {
  Q_OBJECT
 public:
  LotWindow(Program& program, QWidget* parent);
  ~LotWindow() override;
  LotWindowState& state() { return s_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void act(const std::function<void(App&, LotWindowState&)>& op);
  void showRows();
  void start();
  void saveReport();

  Program& program_;
  LotWindowState s_;
  FormBinder binder_;
  QTableWidget* table_ = nullptr;
  std::unique_ptr<sim::LotPlay> box_;
  bool busy_ = false;
};

// The Tools menu's "Lot test ..." (the action "cmdLotTest").
void RegisterLotWindow(Program& program);
// The Lot window, when open.
LotWindow* OpenLotWindow(Program& program);

}  // namespace kelvaro::qt
