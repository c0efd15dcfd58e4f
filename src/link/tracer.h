// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument as one object: each operation of the echo protocol over the
// port of a LinkPort, with the outcome as a value. It shows no message and
// knows nothing of the program around it; the traffic view of the LinkPort
// sees every character as it goes.
#pragma once
#include <string>

#include "link/command_strings.h"
#include "link/serial_link.h"

namespace kelvaro {

// How an operation ended: "" when it went through, else the warning a user
// would be shown ("Error, Kelvaro echoed the wrong character").
struct TracerStatus {
  std::string error;
  bool ok() const { return error.empty(); }
};

// An exchange with a result: the 38 characters, or as far as they came
// before the fault.
struct TracerReply {
  std::string result;
  std::string error;
  bool ok() const { return error.empty(); }
};

class Tracer {
 public:
  explicit Tracer(const LinkPort& link) : link_(link) {}

  // Opens the port if it is closed.
  TracerStatus open();
  // The first 18 characters of `cmd`, each echoed before the next goes out.
  // Opens the port first; the traffic view hears of the command either way.
  TracerStatus send(const std::string& cmd);
  // The 38-character result of the command just sent (the port stays as it
  // is: a closed port is an interrupted result).
  TracerReply receive();
  // A command and its result.
  TracerReply exchange(const std::string& cmd);

  // The "00" settings.
  TracerStatus sendSettings(const SettingsFields& fields);
  // The ping and the supply reading it brings back.
  TracerReply ping();
  // The "40" heater command for `volts` from `heater`; a voltage the encoder
  // refuses is an error and nothing is sent.
  TracerStatus setHeater(const HeaterSource& heater, double volts);
  // One point: the "10" command for `volts`, then its result.
  TracerReply measurePoint(const SetpointReference& ref, const Setpoints& volts);
  // The end of a sweep.
  TracerStatus end();
  // The abort character; no echo is waited for.
  void escape();

  // The characters of `cmd` with their echoes on a port already open (the
  // part of send after the port and the traffic view's start).
  TracerStatus sendChars(const std::string& cmd);
  // sendChars and, when it went through, receive, as one piece of port I/O.
  struct SentAndReceived {
    TracerStatus sent;
    TracerReply received;
  };
  SentAndReceived sendCharsAndReceive(const std::string& cmd);

 private:
  LinkPort link_;
};

}  // namespace kelvaro
