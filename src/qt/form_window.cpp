// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/form_window.h"

#include <QCloseEvent>
#include <QPushButton>

#include "qt/program.h"

namespace kelvaro::qt {

// Ties a secondary window's life to the program: a derived window calls bind, which registers the
// form under its name, and the destructor takes that name out again. Closing runs the unload
// operation given here, then pushAll.
FormWindow::FormWindow(Program& program, QWidget* parent, const std::string& formName, void (*unload)(App&))
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      program_(program),
      formName_(formName),
      unload_(unload) {
  setObjectName(QString::fromStdString(formName_));
}

FormWindow::~FormWindow() { program_.unregisterForm(formName_); }

void FormWindow::registerForm() { program_.registerForm(formName_, &binder_); }

App& FormWindow::app() { return program_.app; }

void FormWindow::pushAll() { program_.pushAll(); }

void FormWindow::showEvent(QShowEvent* e) {
  // QPushButtons in a QDialog start as auto-default; clearing this on show also reaches buttons a
  // derived window added later.
  for (auto* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  QDialog::showEvent(e);
}

void FormWindow::closeEvent(QCloseEvent* e) {
  unload_(program_.app);
  e->accept();
  program_.pushAll();
}

}  // namespace kelvaro::qt
