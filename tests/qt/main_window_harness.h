// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program headless, on the in-process simulated instrument with a
// virtual clock, driven through the widgets by their object names.
#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/ui_input.h"
#include "qt_app.h"
#include "sim/sim_serial_port.h"
#include "support/fakes.h"

namespace kelvaro::qt::test_support {

inline void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Services events until `done` holds or a second has passed.
template <class F>
bool PumpUntil(F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

struct Harness {
  Harness() {
    Qapp();
    ProgramOptions o;
    o.clock = &clock;
    o.messages = &msg;
    o.tone = &tone;
    o.dialog = &dialog;
    o.serial = &port;
    o.dialog = &dialog;
    o.workDir = dir.path();
    program = std::make_unique<Program>(o);
    program->start();
    window()->activateWindow();
    Pump();
    msg.clear();
  }
  ~Harness() {
    program.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  App& app() { return program->app; }
  MainWindow* window() { return program->mainWindow(); }
  template <class W = QWidget>
  W* find(const char* name) {
    return window()->findChild<W*>(name);
  }

  // A click as the mouse gives it (see ClickAt).
  void click(QWidget* w, QPoint at = {-1, -1}) {
    ClickAt(w, at);
    Pump();
  }
  void click(const char* name) { click(find(name)); }

  // Focus into the box, select all and type the text, as a user would.
  void type(const char* name, const std::string& text) {
    auto* box = find<QLineEdit>(name);
    box->setFocus(Qt::MouseFocusReason);
    Pump();
    box->selectAll();
    for (char c : text) key(box, 0, QString(QChar(c)));
  }
  void key(QWidget* w, int code, const QString& text = {}) { PressKey(w, code, text); }
  void enter(const char* name) {
    key(find(name), Qt::Key_Return, "\r");
    Pump();
  }

  // Saves a picture of the window when KELVARO_SCREENSHOTS names a folder.
  void screenshot(const char* file) {
    const char* dirName = std::getenv("KELVARO_SCREENSHOTS");
    if (!dirName) return;
    window()->grab().save(QString::fromStdString(std::string(dirName) + "/" + file));
  }

  test::TempDir dir;
  test::VirtualClock clock;
  test::MessageRecorder msg;
  test::ToneRecorder tone{&clock};
  test::ScriptedFileDialog dialog;
  sim::Instrument instrument;
  sim::SimSerialPort port{instrument, clock};
  std::unique_ptr<Program> program;
};

}  // namespace kelvaro::qt::test_support
