// SPDX-License-Identifier: GPL-3.0-or-later
// Tube protection in the main window: the "Tube type" menu, the "Protection"
// window and the status bar's word on it. The logic is in the windows layer
// (TubeTypeChoices, ApplyProtection, ProtectionStatus).
#pragma once
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;

namespace kelvaro::qt {

class Program;

// "Protection": "Protect the tube", the tube type, and typed limits that
// win over the type's ratings (an empty box: none typed).
class ProtectionDialog : public QDialog {
  Q_OBJECT
 public:
  ProtectionDialog(QWidget* parent, Program& program, std::function<void(const std::function<void()>&)> act);

 private:
  void load();
  void showRatings();
  void accept() override;

  Program& program_;
  std::function<void(const std::function<void()>&)> act_;
  QCheckBox* protect_ = nullptr;
  QComboBox* type_ = nullptr;
  QLineEdit* pa_ = nullptr;
  QLineEdit* pg2_ = nullptr;
  QLineEdit* ik_ = nullptr;
  QLineEdit* heater_ = nullptr;
  QLabel* ratings_ = nullptr;
};

// Adds "Tube type" and "Protection ..." to the menu and the protection label
// to the status bar; `act` runs an operation as the window's events do.
// From here on the "Pmax:" value stands for the anode limit when nothing
// else gives one.
void AddProtection(QWidget* window, QMenu* menu, QStatusBar* status, Program& program,
                   std::function<void(const std::function<void()>&)> act);
// Brings the status bar's label up to date.
void UpdateProtectionStatus(QWidget* window, const Program& program);

}  // namespace kelvaro::qt
