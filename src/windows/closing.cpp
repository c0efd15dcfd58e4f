// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/closing.h"

#include <exception>

#include "windows/measure_controls.h"
#include "windows/startup.h"

namespace kelvaro {

void RunWindowOperation(App& app, const std::function<void()>& operation) {
  try {
    operation();
  } catch (const std::exception& e) {
    app.warn(std::string("The operation could not be completed: ") + e.what());
  } catch (...) {
    app.warn("The operation could not be completed.");
  }
}

bool MainWindowClose::begin(App& app) {
  if (begun_) return !shutDown_ && InMeasurementLoop(app);
  begun_ = true;
  // Every exchange finishes before events are served, so the line is free
  // for the heater's switch-off even when a loop is running below.
  TakeMeasureSettings(app);
  SwitchHeaterOffForQuit(app);
  if (app.sv.serial && app.sv.serial->isOpen()) app.sv.serial->close();
  const bool looping = InMeasurementLoop(app);
  if (looping) {
    app.sv.serial = &closedPort_;
    app.sv.msg = &silent_;
    app.st.intMeasStat = kIdle;
  }
  app.ui.Form1.window.visible = false;
  app.ui.visitWindows([](const char*, WindowState& w) { w.visible = false; });
  return looping;
}

bool MainWindowClose::finishWhenIdle(App& app) {
  if (shutDown_) return true;
  if (InMeasurementLoop(app)) return false;
  shutDown_ = true;
  ShutDown(app);
  return true;
}

}  // namespace kelvaro
