// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line through a raw TCP bridge ("tcp:HOST:PORT"): a small
// computer beside the instrument passes every byte between its serial port
// and one TCP connection unchanged, so the echo protocol and its time-outs
// work as on a local port. Baud rate and framing are set on the bridge.
#pragma once
#include <string>

#include "platform/descriptor_io.h"
#include "platform/services.h"

namespace kelvaro {

// "tcp:HOST:PORT" (HOST a name, an IPv4 address or an IPv6 address in
// brackets; PORT 1 to 65535). False for anything else.
bool ParseTcpDevice(const std::string& device, std::string& host, int& port);
inline bool IsTcpDevice(const std::string& device) { return device.rfind("tcp:", 0) == 0; }

class TcpSerialPort : public ISerialPort {
 public:
  explicit TcpSerialPort(std::string device);
  ~TcpSerialPort() override;
  TcpSerialPort(const TcpSerialPort&) = delete;
  TcpSerialPort& operator=(const TcpSerialPort&) = delete;

  // Connects to the bridge; the port number is not used (the device names
  // the bridge). Gives up after a few seconds.
  bool open(int portNumber) override;
  std::string errorText() const override { return error_; }
  bool isOpen() const override { return fd_ >= 0; }
  void close() override;
  void writeChar(char c) override;
  int waiting() override;
  int readChar() override;
  bool waitForInput(int ms) override;

  static constexpr int kConnectTimeoutMs = 5000;

 private:
  std::string device_;
  std::string error_;
  int fd_ = -1;
  posix::ByteLine in_;
};

}  // namespace kelvaro
