// SPDX-License-Identifier: GPL-3.0-or-later
// Serves a simulated instrument on a pseudo-terminal, so the program's real
// serial-port code can talk to it as to the hardware.
#pragma once
#include <atomic>
#include <chrono>
#include <string>

#include "sim/instrument.h"
#include "sim/line_server.h"

namespace kelvaro::sim {

class PtyServer {
 public:
  explicit PtyServer(Instrument& instrument) : line_(instrument) {}
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the pseudo-terminal. False with a reason when the system has none.
  bool open(std::string& error);
  // The device a serial port opens ("/dev/pts/N").
  const std::string& devicePath() const { return path_; }
  // Pace every character like the real line: 10 bits at 9600 baud.
  void setPaced(bool paced) { line_.setPaced(paced); }
  static constexpr std::chrono::nanoseconds kCharTime = LineServer::kCharTime;

  // Answers until `stop` becomes true (checked at least every 50 ms).
  void serve(const std::atomic<bool>& stop);

 private:
  LineServer line_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the line stays up between the client's opens
  std::string path_;
};

}  // namespace kelvaro::sim
