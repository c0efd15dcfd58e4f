// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/program.h"

#include <QCoreApplication>
#include <QSettings>
#include <iostream>
#include <utility>
#include <vector>

#include "qt/accessible_list.h"
#include "qt/focus_style.h"
#include "qt/main_window.h"
#include "qt/serial_port.h"
#include "sim/sim_serial_port.h"
#include "windows/measure_controls.h"
#include "windows/startup.h"

namespace kelvaro::qt {

std::unique_ptr<QSettings> ProgramSettings(const ProgramOptions& o) {
  if (!o.settingsFile.empty())
    return std::make_unique<QSettings>(QString::fromStdString(o.settingsFile.string()), QSettings::IniFormat);
  return std::make_unique<QSettings>("Kelvaro", "kelvaro");
}

Program::Program(ProgramOptions options) : options_(std::move(options)) {
  UseFocusFrameStyle();
  UseNamedListsForAssistiveTools();
  pump_ = std::make_unique<QtEventPump>([this] { pushAll(); }, options_.clock == nullptr);
  view_ = std::make_unique<QtView>([this](const char* f) { repaint(f); });
  messages_.beforeShow = [this] { pushAll(); };
  if (!options_.workDir.empty()) app.workDir = options_.workDir;
  if (options_.rememberWindow) app.lastDir = ProgramSettings(options_)->value("lastFolder").toString().toStdString();
  app.sv.clock = options_.clock ? options_.clock : &clock_;
  app.sv.msg = options_.messages ? options_.messages : &messages_;
  app.sv.dialog = options_.dialog ? options_.dialog : &dialog_;
  tone_.setClock(app.sv.clock);
  app.sv.tone = options_.tone ? options_.tone : &tone_;
  app.sv.pump = pump_.get();
  app.sv.view = view_.get();
  app.sv.traffic = &traffic_;
  if (options_.serial) {
    app.sv.serial = options_.serial;
  } else if (options_.simulator) {
    // Every port leads to the built-in instrument, paced like the real line.
    simInstrument_ = std::make_unique<sim::Instrument>();
    if (!options_.tube.empty() && !simInstrument_->setTube(options_.tube))
      std::cerr << "kelvaro: unknown simulated tube \"" << options_.tube << "\", using \""
                << simInstrument_->tube() << "\"\n";
    auto port = std::make_unique<sim::SimSerialPort>(*simInstrument_, *app.sv.clock);
    port->setCharSeconds(10.0 / 9600.0);
    serial_ = std::move(port);
    app.sv.serial = serial_.get();
  } else {
    serial_ = std::make_unique<QtSerialPort>();
    app.sv.serial = serial_.get();
  }
  canvas_ = std::make_unique<QImageCanvas>();
  app.sv.canvas = canvas_.get();
  RegisterWindows(*this);
  main_ = new MainWindow(*this);
  mainHolder_ = main_;
}

Program::~Program() {
  if (mainHolder_) delete mainHolder_.data();
  // The file dialogs open where the last file went, also after a restart.
  if (options_.rememberWindow && !app.lastDir.empty())
    ProgramSettings(options_)->setValue("lastFolder", QString::fromStdString(app.lastDir.string()));
}

namespace {

// Start-up's messages ("A new calibration file has been created", a damaged
// file) wait until the main window shows its lists and texts; a question
// cannot wait and goes through at once.
class HeldMessages : public IMessages {
 public:
  explicit HeldMessages(IMessages& real) : real_(real) {}
  void show(const std::string& text, MsgIcon icon) override { held_.emplace_back(text, icon); }
  bool askYesNo(const std::string& text) override { return real_.askYesNo(text); }
  bool askYesNoDefaultNo(const std::string& text) override { return real_.askYesNoDefaultNo(text); }
  void release() {
    for (auto& [text, icon] : held_) real_.show(text, icon);
    held_.clear();
  }

 private:
  IMessages& real_;
  std::vector<std::pair<std::string, MsgIcon>> held_;
};

}  // namespace

void Program::start() {
  IMessages* real = app.sv.msg;
  HeldMessages held(*real);
  app.sv.msg = &held;
  StartUp(app);
  app.sv.msg = real;
  if (simInstrument_) {
    // The simulated instrument is the one the calibration file describes.
    const auto& cal = app.st.cal;
    sim::MatchCalibration(*simInstrument_, cal.intVersion, cal.activeRa(), cal.activeRs());
  }
  pushAll();
  main_->show();
  QCoreApplication::processEvents();
  held.release();
}

FormBinder* Program::form(const std::string& name) const {
  auto it = binders_.find(name);
  return it == binders_.end() ? nullptr : it->second;
}

void Program::pushAll() {
  if (pushing_) return;
  pushing_ = true;
  syncWindows();
  for (auto& [name, b] : binders_) b->push();
  if (afterPush) afterPush();
  for (auto& f : pushWatchers_) f();
  pushing_ = false;
}

void Program::repaint(const char* formName) {
  // The link asks for this after every character. A hidden window is brought
  // up to date by the next pushAll (every event pump and every message box),
  // so only a window on the screen is pushed and painted at once.
  if (auto* b = form(formName); b && b->root() && b->root()->isVisible()) {
    b->push();
    b->root()->repaint();
  }
}

void Program::addWindow(const std::string& formName, WindowState* state, WindowFactory factory) {
  windows_[formName] = WindowEntry{state, std::move(factory), nullptr};
}

QWidget* Program::window(const std::string& formName) const {
  auto it = windows_.find(formName);
  return it == windows_.end() ? nullptr : it->second.widget.data();
}

void Program::syncWindows() {
  for (auto& [name, w] : windows_) {
    // A window loaded but hidden (the debug window from start-up on) is
    // built when it is first shown: until then its controls' data is all
    // there is of it, and start-up does not wait for widgets nobody sees.
    if (w.state->loaded && w.state->visible && !w.widget) {
      w.widget = w.factory(*this);
    } else if (!w.state->loaded && w.widget) {
      unregisterForm(name);
      w.widget->hide();
      w.widget->deleteLater();
      w.widget = nullptr;
    }
  }
}

}  // namespace kelvaro::qt
