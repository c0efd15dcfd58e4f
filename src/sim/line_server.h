// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated instrument answering on one descriptor (a pseudo-terminal's
// master side or a TCP connection), optionally paced like the 9600-baud line.
#pragma once
#include <atomic>
#include <chrono>
#include <string>

#include "sim/instrument.h"

namespace kelvaro::sim {

class LineServer {
 public:
  explicit LineServer(Instrument& instrument) : instrument_(instrument) {}
  // Pace every character like the real line: 10 bits at 9600 baud.
  void setPaced(bool paced) { paced_ = paced; }
  bool paced() const { return paced_; }
  static constexpr std::chrono::nanoseconds kCharTime{1041667};

  // Answers on `fd` until `stop` becomes true (checked at least every 50 ms)
  // or, with `endOnHangUp`, until the other end goes away (returns false).
  bool serve(int fd, const std::atomic<bool>& stop, bool endOnHangUp);

 private:
  void send(int fd, const std::string& out);

  Instrument& instrument_;
  bool paced_ = false;
  bool socket_ = false;
  std::chrono::steady_clock::time_point lineFree_{};
};

}  // namespace kelvaro::sim
