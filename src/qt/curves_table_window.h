// SPDX-License-Identifier: GPL-3.0-or-later
// "Curves as table": the plot's description and every measured point of its
// curves in the variables it shows, to read with a screen reader or copy
// into a spreadsheet. It follows the measurement while it is open.
#pragma once
#include <QDialog>
#include <string>

class QLabel;
class QTableWidget;

namespace kelvaro::qt {

class Program;

class CurvesTableWindow : public QDialog {
  Q_OBJECT
 public:
  CurvesTableWindow(Program& program, QWidget* parent);
  // Brings the table up to date (when shown; cheap when nothing changed).
  void refresh();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Program& program_;
  QLabel* description_;
  QTableWidget* table_;
  std::string shown_;
};

// The View menu's entry opens it; the plot gets its description.
void RegisterCurvesTable(Program& program);

}  // namespace kelvaro::qt
