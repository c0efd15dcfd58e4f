// SPDX-License-Identifier: GPL-3.0-or-later
// The real serial port. "Com Port n" is COMn on Windows; elsewhere the device
// comes from the environment variable KELVARO_PORT_<n> when set, else
// /dev/ttyUSB<n-1>. A device of the form tcp:HOST:PORT is a raw TCP serial
// bridge (TcpSerialPort) instead.
#pragma once
#include <QSerialPort>
#include <memory>
#include <string>

#include "platform/services.h"
#ifdef Q_OS_UNIX
#include "platform/descriptor_io.h"
#endif
#include "platform/tcp_serial_port.h"

namespace kelvaro::qt {

// The device "Com Port n" stands for on this system.
std::string DeviceForPort(int portNumber);

class QtSerialPort : public ISerialPort {
 public:
  QtSerialPort();
  // Always this device, whatever port number is opened (a front end's
  // explicit choice); empty: "Com Port n" as above.
  explicit QtSerialPort(std::string device);
  bool open(int portNumber) override;
  std::string errorText() const override { return error_; }
  std::string openNote() const override { return tcp_ ? std::string() : note_; }
  bool isOpen() const override { return tcp_ ? tcp_->isOpen() : port_.isOpen(); }
  void close() override;
  void writeChar(char c) override;
  int waiting() override;
  int readChar() override;
  bool waitForInput(int ms) override;
  bool ioFromAnyThread() const override { return tcp_ ? true : quietReads_; }

 private:
  QSerialPort port_;
  std::unique_ptr<TcpSerialPort> tcp_;  // while the device is a TCP bridge
  std::string device_;
  std::string error_;
  std::string note_;
  // The port's own read notifier is off: nothing reads behind the exchange.
  bool quietReads_ = false;
#ifdef Q_OS_UNIX
  posix::ByteLine in_;
#endif
  // Puts the open port into low-latency mode where the driver allows it;
  // otherwise says why, with the command that does it.
  std::string LowLatency(const std::string& device);
};

}  // namespace kelvaro::qt
