// SPDX-License-Identifier: GPL-3.0-or-later
// The quick-test windows frmQTtriode and frmQTpentode: thin shells over
// FrmQTtriodeControls and FrmQTpentodeControls.
#pragma once
#include <QDialog>
#include <array>
#include <map>
#include <vector>

#include "qt/binder.h"

class QLineEdit;

namespace kelvaro {
struct App;
}

namespace kelvaro::qt {

class Program;

// A dialog to assistive tools, never modal; Esc closes it as its close
// button does.
class QuickTestWindow : public QDialog {
  Q_OBJECT
 public:
  enum class Kind { Triode, Pentode };
  QuickTestWindow(Program& program, Kind kind, QWidget* parent);
  ~QuickTestWindow() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override { close(); }
  // Enter belongs to the box that has the focus; no button is a default one.
  void showEvent(QShowEvent* e) override;
  void noDefaultButtons();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One voltage of the settings and one current with its bar; the two
  // windows differ only in these names.
  struct SettingRow {
    const char *label, *centre, *meas, *proc, *step;
    int code;
  };
  struct CurrentRow {
    const char *label, *value, *nom, *bar, *proc, *figure;
    int code;
  };
  void buildTriode();
  void buildPentode();
  void buildSettings(const std::array<SettingRow, 3>& rows);
  void buildCurrents(const std::array<CurrentRow, 2>& rows, int height);
  struct VerdictColumn {
    const char *figure, *tol;
    std::array<const char*, 2> pass;  // per section
    int code;
  };
  void buildVerdict(const std::vector<VerdictColumn>& columns, int sections);
  void connectEvents();
  QLineEdit* box(QWidget* parent, const char* name, const QString& accessible, int code, int x, int y, int w);
  void check(int code);
  void run(void (*operation)(App&));

  Program& program_;
  Kind kind_;
  const char* formName_;
  FormBinder binder_;
  std::map<QObject*, int> codes_;  // box -> field code
  bool checking_ = false;          // the warning of a check must not check again
  bool running_ = false;           // a test or report of this window is running
  bool unloadAfterRun_ = false;    // closed while running: unload when it ends
  bool closing_ = false;           // the focus leaving a closing window commits nothing
};

// Registers both windows and the main window's "Quick Test" button.
void RegisterQuickTestWindows(Program& program);

}  // namespace kelvaro::qt
