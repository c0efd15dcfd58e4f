// SPDX-License-Identifier: GPL-3.0-or-later
// The "Library" window (the table of stored measurements and quick tests,
// and matching), the "Save to Library" dialog, and the library row of the
// quick-test windows: thin shells over the window logic.
#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>

#include "windows/library_window_logic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class QTabWidget;

namespace kelvaro::qt {

class Program;

// The rows of LibraryWindowState::shown, read on demand.
class LibraryTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit LibraryTableModel(const LibraryWindowState& state, QObject* parent = nullptr)
      : QAbstractTableModel(parent), s_(state) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  void reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  const LibraryWindowState& s_;
};

// A dialog to assistive tools, never modal; Esc hides it as closing does.
class LibraryWindow : public QDialog {
  Q_OBJECT
 public:
  LibraryWindow(Program& program, QWidget* parent);
  // Reads the library file again.
  void refresh();
  QTabWidget* tabs() const { return tabs_; }
  LibraryWindowState& state() { return s_; }

 protected:
  // Enter belongs to the control that has the focus; no button is a default one.
  void showEvent(QShowEvent* e) override;

 private:
  void buildTable(QWidget* page);
  void buildMatching(QWidget* page);
  void showTable();
  void showTypes();
  void act(const std::function<void(App&)>& op);
  void chooseFile();
  // Library > Connect to Server ...: a libpq address, kept in the settings
  // without its password.
  void connectToServer();
  // File > Import...: the type and kind of the file's tubes, then the file.
  void importCsv();

  Program& program_;
  LibraryWindowState s_;
  LibraryTableModel* model_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLabel* file_ = nullptr;
  QComboBox* type_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QTableView* table_ = nullptr;
  QComboBox* matchType_ = nullptr;
  QLineEdit* tolerance_ = nullptr;
  QListWidget* result_ = nullptr;
  QPushButton* run_ = nullptr;
  QProgressBar* matchProgress_ = nullptr;
  QPushButton* matchStop_ = nullptr;
  bool stopAsked_ = false;
  bool showing_ = false;
};

// Asks for the tube's type and label; the label follows the type with the
// next free number until the user edits it. False when cancelled.
class SaveToLibraryDialog : public QDialog {
  Q_OBJECT
 public:
  SaveToLibraryDialog(Program& program, QWidget* parent, const QString& what, const std::string& type);
  std::string type() const;
  std::string label() const;

 private:
  Program& program_;
  QComboBox* type_ = nullptr;
  QLineEdit* label_ = nullptr;
  bool labelEdited_ = false;
};

// The address of the library server, e.g. postgresql://user@host/database.
class ConnectServerDialog : public QDialog {
  Q_OBJECT
 public:
  ConnectServerDialog(QWidget* parent, const std::string& address);
  std::string address() const;

 private:
  QLineEdit* address_ = nullptr;
};

// At start-up: the server chosen with "Connect to Server ..." in an earlier
// run, unless KELVARO_LIBRARY names the library.
void RestoreLibraryServer(Program& program);

// The row under a quick-test window's frames: the tube type (presets of
// the window's kind) and "Save to Library".
void AddQuickTestLibraryRow(QWidget* window, Program& program, bool triode);

// The window and the main window's "Library" and "Save to Library".
void RegisterLibraryWindow(Program& program);

}  // namespace kelvaro::qt
