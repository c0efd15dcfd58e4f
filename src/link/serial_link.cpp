// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_link.h"

#include <cmath>

namespace kelvaro {
namespace {

void Warn(const LinkPort& link, const std::string& text) { link.msg->show(text, MsgIcon::Exclamation); }

// Waits until a character is waiting or `limit` seconds have passed since the
// wait began. The limit runs from the start of this wait, not from the start
// of the exchange, so a slow but steady instrument never times out. The port
// blocks for the remaining time; nothing here spins or oversleeps.
bool WaitForChar(const LinkPort& link, double limit) {
  ISerialPort& port = *link.serial;
  IClock& clock = *link.clock;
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

bool OpenLink(const LinkPort& link, bool& blnFault) {
  ISerialPort* port = link.serial;
  if (!port) {
    Warn(link, "Error, no serial port is available to reach the Kelvaro");
    blnFault = true;
    return false;
  }
  if (port->isOpen()) return true;
  if (!port->open(link.intCOMport)) {
    std::string why = port->errorText();
    if (why.empty()) why = "Com Port " + std::to_string(link.intCOMport) + " could not be opened";
    Warn(link, "Error, the serial port to the Kelvaro could not be opened: " + why);
    blnFault = true;
    return false;
  }
  if (const std::string n = port->openNote(); !n.empty() && link.observer) link.observer->portNote(n);
  return true;
}

void CloseLink(const LinkPort& link) {
  if (link.serial && link.serial->isOpen()) link.serial->close();
}

void SndString(const LinkPort& link, const std::string& cmd, bool& blnFault) {
  if (blnFault) {
    // A failed exchange sends nothing more, but the port and the traffic
    // view behave as for any send. The fault is already being reported, so a
    // port that will not open says nothing more here.
    if (link.serial && !link.serial->isOpen()) link.serial->open(link.intCOMport);
  } else {
    OpenLink(link, blnFault);
  }
  if (link.observer) link.observer->commandStarted();
  if (blnFault) return;

  ISerialPort& port = *link.serial;
  const int n = static_cast<int>(cmd.size()) < kCommandLength ? static_cast<int>(cmd.size()) : kCommandLength;
  for (int i = 0; i < n && !blnFault; ++i) {
    const char c = cmd[i];
    if (link.observer) link.observer->charSent(c);
    port.writeChar(c);
    if (WaitForChar(link, kEchoTimeoutSeconds)) {
      int e = port.readChar();
      if (e >= 0 && link.observer) link.observer->charEchoed(static_cast<char>(e));
      if (e != static_cast<unsigned char>(c)) {
        Warn(link, "Error, Kelvaro echoed the wrong character");
        blnFault = true;
      }
    } else {
      Warn(link, "Error, Kelvaro failed to echo character in reasonable time");
      blnFault = true;
    }
  }
}

void RecString(const LinkPort& link, std::string& result, bool& blnFault) {
  result.clear();
  if (blnFault) return;
  if (!link.serial || !link.serial->isOpen()) {
    // Only reachable when a caller skips the send of the same exchange.
    Warn(link, "Error, The result string from the Kelvaro was interrupted");
    blnFault = true;
    return;
  }
  ISerialPort& port = *link.serial;
  for (int i = 0; i < kResultLength && !blnFault; ++i) {
    int c = WaitForChar(link, kResultTimeoutSeconds) ? port.readChar() : -1;
    if (c >= 0) {
      result += static_cast<char>(c);
    } else {
      Warn(link, "Error, The result string from the Kelvaro was interrupted");
      blnFault = true;
    }
  }
}

void SndEsc(const LinkPort& link) {
  bool fault = false;
  if (!OpenLink(link, fault)) return;
  link.serial->writeChar(kEscapeChar);
}

}  // namespace kelvaro
