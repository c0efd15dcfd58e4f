// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/tracer.h"

#include <cmath>

namespace kelvaro {
namespace {

constexpr const char* kInterrupted = "Error, The result string from the Kelvaro was interrupted";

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

TracerStatus Tracer::open() {
  ISerialPort* port = link_.serial;
  if (!port) return {"Error, no serial port is available to reach the Kelvaro"};
  if (port->isOpen()) return {};
  if (!port->open(link_.intCOMport)) {
    std::string why = port->errorText();
    if (why.empty()) why = "Com Port " + std::to_string(link_.intCOMport) + " could not be opened";
    return {"Error, the serial port to the Kelvaro could not be opened: " + why};
  }
  if (const std::string n = port->openNote(); !n.empty() && link_.observer) link_.observer->portNote(n);
  return {};
}

TracerStatus Tracer::send(const std::string& cmd) {
  TracerStatus s = open();
  if (link_.observer) link_.observer->commandStarted();
  return s.ok() ? sendChars(cmd) : s;
}

TracerStatus Tracer::sendChars(const std::string& cmd) {
  ISerialPort& port = *link_.serial;
  const int n = static_cast<int>(cmd.size()) < kCommandLength ? static_cast<int>(cmd.size()) : kCommandLength;
  for (int i = 0; i < n; ++i) {
    const char c = cmd[i];
    if (link_.observer) link_.observer->charSent(c);
    port.writeChar(c);
    if (!WaitForChar(link_, kEchoTimeoutSeconds)) return {"Error, Kelvaro failed to echo character in reasonable time"};
    const int e = port.readChar();
    if (e >= 0 && link_.observer) link_.observer->charEchoed(static_cast<char>(e));
    if (e != static_cast<unsigned char>(c)) return {"Error, Kelvaro echoed the wrong character"};
  }
  return {};
}

TracerReply Tracer::receive() {
  TracerReply r;
  // A closed port is only met when a caller skips the send of the exchange.
  if (!link_.serial || !link_.serial->isOpen()) return {"", kInterrupted};
  ISerialPort& port = *link_.serial;
  for (int i = 0; i < kResultLength; ++i) {
    const int c = WaitForChar(link_, kResultTimeoutSeconds) ? port.readChar() : -1;
    if (c < 0) {
      r.error = kInterrupted;
      break;
    }
    r.result += static_cast<char>(c);
  }
  return r;
}

TracerReply Tracer::exchange(const std::string& cmd) {
  const TracerStatus s = send(cmd);
  return s.ok() ? receive() : TracerReply{"", s.error};
}

TracerStatus Tracer::sendSettings(const SettingsFields& fields) {
  if (link_.observer) link_.observer->settingsEncoded(fields);
  return send(fields.command());
}

TracerReply Tracer::ping() { return exchange(kPingCommand); }

TracerStatus Tracer::setHeater(const HeaterSource& heater, double volts) {
  SetpointCodes codes;
  std::string cmd, error;
  if (!EncodeFilamentCommand(heater, volts, codes, cmd, error)) return {error};
  if (link_.observer) link_.observer->setpointsEncoded({0, 0, 0, volts}, codes);
  return send(cmd);
}

TracerReply Tracer::measurePoint(const SetpointReference& ref, const Setpoints& volts) {
  SetpointCodes codes;
  std::string cmd, error;
  if (!EncodeMeasCommand(ref, "10", volts, codes, cmd, error)) return {"", error};
  if (link_.observer) link_.observer->setpointsEncoded(volts, codes);
  return exchange(cmd);
}

TracerStatus Tracer::end() { return send(kEndCommand); }

void Tracer::escape() {
  if (open().ok()) link_.serial->writeChar(kEscapeChar);
}

}  // namespace kelvaro
