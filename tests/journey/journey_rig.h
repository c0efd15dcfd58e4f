// SPDX-License-Identifier: GPL-3.0-or-later
// A user's session for the journey tests: the whole program headless on the
// in-process simulated instrument with a virtual clock, driven through the
// widgets of every window by their object names. The working directory, the
// instrument, the message recorder and the file dialog outlive a program, so
// a second start in the same directory sees what the first one left.
#pragma once
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qt/main_window_harness.h"
#include "qt/mnemonics.h"

namespace kelvaro::journey {

namespace fs = std::filesystem;
using qt::test_support::Pump;

struct Rig {
  Rig() { qt::test_support::Qapp(); }
  ~Rig() { stop(); }

  // Starts a fresh program in the rig's working directory.
  void start() {
    stop();
    qt::ProgramOptions o;
    o.clock = &clock;
    o.messages = &msg;
    o.tone = &tone;
    o.serial = &port;
    o.dialog = &dialog;
    o.workDir = dir.path();
    program = std::make_unique<qt::Program>(o);
    program->start();
    program->mainWindow()->activateWindow();
    Pump();
  }
  void stop() {
    if (!program) return;
    program.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  App& app() { return program->app; }
  QWidget* main() { return program->mainWindow(); }
  // A secondary window by its form name (nullptr when not loaded).
  QWidget* form(const char* name) { return program->window(name); }

  template <class W = QWidget>
  W* in(QWidget* window, const char* name) {
    W* w = window ? window->findChild<W*>(name) : nullptr;
    EXPECT_TRUE(w) << name;
    return w;
  }
  template <class W = QWidget>
  W* find(const char* name) { return in<W>(main(), name); }

  // A click as the mouse gives it (see ClickAt).
  void click(QWidget* w) {
    if (!w) return;
    qt::test_support::ClickAt(w);
    Pump();
  }
  void click(const char* name) { click(find(name)); }
  void click(QWidget* window, const char* name) { click(in(window, name)); }

  // Focus into the box, select all, type the text and press Enter.
  void type(QLineEdit* box, const std::string& text) {
    if (!box) return;
    box->setFocus(Qt::MouseFocusReason);
    Pump();
    box->selectAll();
    for (char c : text) key(box, 0, QString(QChar(c)));
    key(box, Qt::Key_Return, "\r");
    Pump();
  }
  void type(const char* name, const std::string& text) { type(find<QLineEdit>(name), text); }
  void type(QWidget* window, const char* name, const std::string& text) { type(in<QLineEdit>(window, name), text); }
  void key(QWidget* w, int code, const QString& text = {}) { qt::test_support::PressKey(w, code, text); }

  // Picks a list entry by its text, as a user does with the mouse.
  void choose(const char* name, const std::string& entry) {
    auto* box = find<QComboBox>(name);
    if (!box) return;
    int i = box->findText(QString::fromStdString(entry));
    ASSERT_GE(i, 0) << name << ": no entry \"" << entry << "\"";
    box->setCurrentIndex(i);
    emit box->activated(i);
    Pump();
  }

  // What a button says, without the mark of its Alt letter.
  std::string buttonText(const char* name) {
    auto* b = find<QPushButton>(name);
    return b ? qt::WithoutMnemonic(b->text()).toStdString() : std::string();
  }

  // Saves a picture of a window when KELVARO_SCREENSHOTS names a folder.
  static void screenshot(QWidget* w, const char* file) {
    const char* d = std::getenv("KELVARO_SCREENSHOTS");
    if (d && w) w->grab().save(QString::fromStdString(std::string(d) + "/" + file));
  }

  fs::path file(const std::string& name) const { return dir.path() / name; }

  // Every message shown since the last call, then forgets them.
  std::vector<std::string> takeMessages() {
    auto t = msg.texts();
    all.insert(all.end(), t.begin(), t.end());
    msg.clear();
    return t;
  }

  test::TempDir dir;
  test::VirtualClock clock;
  test::MessageRecorder msg;
  test::ScriptedFileDialog dialog;
  test::ToneRecorder tone{&clock};
  sim::Instrument instrument;
  sim::SimSerialPort port{instrument, clock};
  std::unique_ptr<qt::Program> program;
  std::vector<std::string> all;  // every message of the session, in order
};

}  // namespace kelvaro::journey
