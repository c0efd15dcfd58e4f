// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window, and the guard every window event runs through.
#pragma once
#include <functional>
#include <string>

#include "windows/app.h"

namespace kelvaro {

// Runs the operation of one window event. A C++ exception never crosses the
// event: it is caught here and shown once as a warning.
void RunWindowOperation(App& app, const std::function<void()>& operation);

// The port once the main window has closed: it opens nothing and sends
// nothing, so a loop still running ends at its next exchange.
class ClosedPort : public ISerialPort {
 public:
  bool open(int) override { return false; }
  std::string errorText() const override { return "the program is closing"; }
  bool isOpen() const override { return false; }
  void close() override {}
  void writeChar(char) override {}
  int waiting() override { return 0; }
  int readChar() override { return -1; }
  bool waitForInput(int) override { return false; }
};

// No message boxes after the window has gone.
class SilentMessages : public IMessages {
 public:
  void show(const std::string&, MsgIcon) override {}
  bool askYesNo(const std::string&) override { return false; }
};

// Closing the main window. A heater that is on is switched off ("40" with a
// zero heater voltage); then the port closes, without another word to the
// instrument, and every window is hidden. A heater ramp, sweep or quick test
// that is servicing events below the close ends at its next look at the
// state: what it still tries to send goes to a closed port and its fault
// messages are not shown. The windows are unloaded (ShutDown, which deletes
// their widgets) only once no such loop is on the stack.
class MainWindowClose {
 public:
  // Starts the close; true when the unload has to wait for a loop to end.
  bool begin(App& app);
  // Runs ShutDown once no loop runs. True when it has run, now or before.
  bool finishWhenIdle(App& app);
  bool begun() const { return begun_; }
  bool finished() const { return shutDown_; }

 private:
  ClosedPort closedPort_;
  SilentMessages silent_;
  bool begun_ = false;
  bool shutDown_ = false;
};

}  // namespace kelvaro
