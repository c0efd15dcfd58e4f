// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/program.h"

#include "qt/main_window.h"
#include "shell/startup.h"

namespace kelvaro::qt {

Program::Program(ProgramOptions options) : options_(std::move(options)) {
  pump_ = std::make_unique<QtEventPump>([this] { pushAll(); });
  view_ = std::make_unique<QtView>([this](const char* f) { repaint(f); });
  messages_.beforeShow = [this] { pushAll(); };
  if (!options_.workDir.empty()) app.workDir = options_.workDir;
  app.sv.clock = options_.clock ? options_.clock : &clock_;
  app.sv.msg = options_.messages ? options_.messages : &messages_;
  app.sv.dialog = options_.dialog ? options_.dialog : &dialog_;
  app.sv.tone = options_.tone ? options_.tone : &tone_;
  app.sv.pump = pump_.get();
  app.sv.view = view_.get();
  app.sv.serial = options_.serial;
  RegisterWindows(*this);
  main_ = new MainWindow(*this);
  mainHolder_ = main_;
}

Program::~Program() {
  if (mainHolder_) delete mainHolder_.data();
}

void Program::start() {
  StartUp(app);
  pushAll();
  main_->show();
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
  pushing_ = false;
}

void Program::repaint(const char* formName) {
  if (auto* b = form(formName)) {
    b->push();
    if (b->root() && b->root()->isVisible()) b->root()->repaint();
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
    if (w.state->loaded && !w.widget) {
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
