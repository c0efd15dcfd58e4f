// SPDX-License-Identifier: GPL-3.0-or-later
// What every secondary window shares: a fixed dialog over its controls'
// data, registered with the program while it exists, unloaded by its close.
// It is a QDialog, so assistive tools announce a dialog and Esc closes it
// (as its close button does); it is never modal.
#pragma once
#include <QDialog>
#include <string>

#include "qt/binder.h"
#include "qt/desktop_scale.h"
#include "windows/app.h"
#include "windows/closing.h"

class QCloseEvent;

namespace kelvaro::qt {

class Program;

class FormWindow : public QDialog {
  Q_OBJECT
 public:
  // `unload` is the operation the window's close button runs.
  FormWindow(Program& program, QWidget* parent, const std::string& formName, void (*unload)(App&));
  ~FormWindow() override;

 protected:
  // Scales the window built so far to the desktop font, binds its widgets
  // to the form's controls and registers it. The window's own events are
  // connected after this, so the binder has taken a user's edit over before
  // they run.
  template <class Form>
  void bind(Form& form) {
    ScaleToDesktop(this);
    binder_.attach(this, form);
    FitCaptions(this);
    registerForm();
  }
  // Runs one operation (RunWindowOperation) and shows the result. While it
  // runs (an operation's message box takes the focus) a second one is not
  // started.
  template <class F>
  void run(F&& op) {
    if (busy_) return;
    busy_ = true;
    RunWindowOperation(app(), [this, &op] { op(app()); });
    pushAll();
    busy_ = false;
  }
  void closeEvent(QCloseEvent* e) override;
  // Esc: the same as the close button.
  void reject() override { close(); }
  // Enter belongs to the box that has the focus (it commits the box); no
  // button of these windows is a default button that Enter would also press.
  void showEvent(QShowEvent* e) override;

  App& app();
  void pushAll();
  Program& program_;
  FormBinder binder_;
  bool busy_ = false;

 private:
  void registerForm();
  std::string formName_;
  void (*unload_)(App&);
};

}  // namespace kelvaro::qt
