// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/tracer.h"

#include <cmath>
#include <utility>
#include <vector>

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

TracerStatus SendCharsOn(const LinkPort& link, const std::string& cmd) {
  ISerialPort& port = *link.serial;
  const int n = static_cast<int>(cmd.size()) < kCommandLength ? static_cast<int>(cmd.size()) : kCommandLength;
  for (int i = 0; i < n; ++i) {
    const char c = cmd[i];
    if (link.observer) link.observer->charSent(c);
    port.writeChar(c);
    if (!WaitForChar(link, kEchoTimeoutSeconds)) return {"Error, Kelvaro failed to echo character in reasonable time"};
    const int e = port.readChar();
    if (e >= 0 && link.observer) link.observer->charEchoed(static_cast<char>(e));
    if (e != static_cast<unsigned char>(c)) return {"Error, Kelvaro echoed the wrong character"};
  }
  return {};
}

TracerReply ReceiveOn(const LinkPort& link) {
  TracerReply r;
  // A closed port is only met when a caller skips the send of the exchange.
  if (!link.serial || !link.serial->isOpen()) return {"", kInterrupted};
  ISerialPort& port = *link.serial;
  for (int i = 0; i < kResultLength; ++i) {
    const int c = WaitForChar(link, kResultTimeoutSeconds) ? port.readChar() : -1;
    if (c < 0) {
      r.error = kInterrupted;
      break;
    }
    r.result += static_cast<char>(c);
  }
  return r;
}

// The traffic view is told of the characters on the caller's thread: while
// the exchange runs on another, they are noted and told once it is done.
class NotedTraffic : public ILinkObserver {
 public:
  void commandStarted() override { notes_.push_back({Note::Started, 0}); }
  void charSent(char c) override { notes_.push_back({Note::Sent, c}); }
  void charEchoed(char c) override { notes_.push_back({Note::Echoed, c}); }
  // The character loop reports nothing else.
  void setpointsEncoded(const Setpoints&, const SetpointCodes&) override {}
  void settingsEncoded(const SettingsFields&) override {}
  void resultDecoded(const std::string&, const DecodedResult&) override {}

  void tellTo(ILinkObserver& view) const {
    for (const auto& [kind, c] : notes_) {
      if (kind == Note::Started) view.commandStarted();
      if (kind == Note::Sent) view.charSent(c);
      if (kind == Note::Echoed) view.charEchoed(c);
    }
  }

 private:
  enum class Note { Started, Sent, Echoed };
  std::vector<std::pair<Note, char>> notes_;
};

// Runs `io` on the link, through the pump when there is one and the port
// allows it (so the windows are served meanwhile), else here.
template <class R, class F>
R Served(const LinkPort& link, F&& io) {
  if (!link.elsewhere()) return io(link);
  LinkPort elsewhere = link;
  elsewhere.pump = nullptr;
  NotedTraffic noted;
  if (link.observer) elsewhere.observer = &noted;
  R r{};
  link.pump->runServing([&] { r = io(elsewhere); });
  if (link.observer) noted.tellTo(*link.observer);
  return r;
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
  return Served<TracerStatus>(link_, [&cmd](const LinkPort& l) { return SendCharsOn(l, cmd); });
}

TracerReply Tracer::receive() {
  return Served<TracerReply>(link_, [](const LinkPort& l) { return ReceiveOn(l); });
}

Tracer::SentAndReceived Tracer::sendCharsAndReceive(const std::string& cmd) {
  return Served<SentAndReceived>(link_, [&cmd](const LinkPort& l) {
    SentAndReceived x{SendCharsOn(l, cmd), {}};
    if (x.sent.ok()) x.received = ReceiveOn(l);
    return x;
  });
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
  if (!open().ok()) return;
  Served<bool>(link_, [](const LinkPort& l) {
    l.serial->writeChar(kEscapeChar);
    return true;
  });
}

}  // namespace kelvaro
