// SPDX-License-Identifier: GPL-3.0-or-later
// Serves a simulated instrument as a raw TCP serial bridge does: every byte
// of the connection goes to the instrument and back unchanged. Listens on
// 127.0.0.1 only, one client at a time.
#pragma once
#include <atomic>
#include <string>

#include "sim/line_server.h"

namespace kelvaro::sim {

class TcpServer {
 public:
  explicit TcpServer(Instrument& instrument) : line_(instrument) {}
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free port). False with a reason.
  bool open(int port, std::string& error);
  // The device a client opens: "tcp:127.0.0.1:PORT".
  std::string device() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
  void setPaced(bool paced) { line_.setPaced(paced); }

  // Answers clients one after the other until `stop` becomes true.
  void serve(const std::atomic<bool>& stop);

 private:
  LineServer line_;
  int listen_ = -1;
  int port_ = 0;
};

}  // namespace kelvaro::sim
