// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_link.h"

#include <cmath>

namespace kelvaro {
namespace {

FrmComControls& DebugForm(App& app) {
  // Writing to the debug window's controls loads it (hidden).
  app.ui.frmCom.window.loaded = true;
  return app.ui.frmCom;
}

// Waits until a character is waiting or `limit` seconds have passed since the
// wait began. The limit runs from the start of this wait, not from the start
// of the exchange, so a slow but steady instrument never times out. The port
// blocks for the remaining time; nothing here spins or oversleeps.
bool WaitForChar(App& app, double limit) {
  ISerialPort& port = *app.sv.serial;
  IClock& clock = *app.sv.clock;
  const double start = clock.seconds();
  while (port.waiting() <= 0) {
    double remaining = limit - (clock.seconds() - start);
    if (remaining <= 1e-9) return false;  // a rounding error is no time left
    // Whole milliseconds, rounded up, but not by a rounding error's worth.
    int ms = static_cast<int>(std::ceil(remaining * 1000.0 - 1e-6));
    if (ms < 1) ms = 1;
    port.waitForInput(ms);
  }
  return true;
}

}  // namespace

bool OpenLink(App& app, bool& blnFault) {
  ISerialPort* port = app.sv.serial;
  if (!port) {
    app.warn("Error, no serial port is available to reach the Kelvaro");
    blnFault = true;
    return false;
  }
  if (port->isOpen()) return true;
  if (!port->open(app.st.cal.intCOMport)) {
    std::string why = port->errorText();
    if (why.empty()) why = "Com Port " + std::to_string(app.st.cal.intCOMport) + " could not be opened";
    app.warn("Error, the serial port to the Kelvaro could not be opened: " + why);
    blnFault = true;
    return false;
  }
  // Said once in the debug window, where the traffic's timing is watched.
  auto& note = app.ui.frmCom.lblLinkNote;
  if (const std::string n = port->openNote(); !n.empty() && note.caption.empty()) {
    note.caption = n;
    note.visible = true;
  }
  return true;
}

void CloseLink(App& app) {
  if (app.sv.serial && app.sv.serial->isOpen()) app.sv.serial->close();
}

void SndString(App& app, const std::string& cmd, bool& blnFault) {
  if (blnFault) {
    // A failed exchange sends nothing more, but the port and the debug
    // captions behave as for any send. The fault is already being reported,
    // so a port that will not open says nothing more here.
    if (app.sv.serial && !app.sv.serial->isOpen()) app.sv.serial->open(app.st.cal.intCOMport);
  } else {
    OpenLink(app, blnFault);
  }
  auto& f = DebugForm(app);
  f.lblStringSend.caption.clear();
  f.lblStringEcho.caption.clear();
  app.repaint("frmCom");
  if (blnFault) return;

  ISerialPort& port = *app.sv.serial;
  const int n = static_cast<int>(cmd.size()) < kCommandLength ? static_cast<int>(cmd.size()) : kCommandLength;
  for (int i = 0; i < n && !blnFault; ++i) {
    const char c = cmd[i];
    f.lblStringSend.caption += c;
    app.repaint("frmCom");
    port.writeChar(c);
    if (WaitForChar(app, kEchoTimeoutSeconds)) {
      int e = port.readChar();
      if (e >= 0) {
        f.lblStringEcho.caption += static_cast<char>(e);
        app.repaint("frmCom");
      }
      if (e != static_cast<unsigned char>(c)) {
        app.warn("Error, Kelvaro echoed the wrong character");
        blnFault = true;
      }
    } else {
      app.warn("Error, Kelvaro failed to echo character in reasonable time");
      blnFault = true;
    }
  }
}

void RecString(App& app, std::string& result, bool& blnFault) {
  result.clear();
  if (blnFault) return;
  if (!app.sv.serial || !app.sv.serial->isOpen()) {
    // Only reachable when a caller skips the send of the same exchange.
    app.warn("Error, The result string from the Kelvaro was interrupted");
    blnFault = true;
    return;
  }
  ISerialPort& port = *app.sv.serial;
  for (int i = 0; i < kResultLength && !blnFault; ++i) {
    int c = WaitForChar(app, kResultTimeoutSeconds) ? port.readChar() : -1;
    if (c >= 0) {
      result += static_cast<char>(c);
    } else {
      app.warn("Error, The result string from the Kelvaro was interrupted");
      blnFault = true;
    }
  }
}

void SndEsc(App& app) {
  bool fault = false;
  if (!OpenLink(app, fault)) return;
  app.sv.serial->writeChar(kEscapeChar);
}

}  // namespace kelvaro
