// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated instrument behind the serial-port service, in process. Waits
// advance the given clock, so with a virtual clock a time-out costs nothing.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/services.h"
#include "sim/instrument.h"

namespace kelvaro::sim {

class SimSerialPort : public ISerialPort {
 public:
  SimSerialPort(Instrument& instrument, IClock& clock);

  bool open(int portNumber) override;
  std::string errorText() const override { return error_; }
  bool isOpen() const override { return open_; }
  void close() override;
  void writeChar(char c) override;
  int waiting() override;
  int readChar() override;
  bool waitForInput(int ms) override;
  // Paced like the line, an exchange may run on a thread of its own (one
  // thread at a time: the link sees to that); the port reads nothing by itself.
  bool ioFromAnyThread() const override { return charSeconds_ > 0; }

  // Every port number opened, in order.
  const std::vector<int>& openedPorts() const { return opened_; }
  // Makes the next opens fail as a busy port would.
  void setOpenFails(bool fails) { openFails_ = fails; }
  // Time one character takes on the line (0: instant). 10 bits at 9600 baud
  // are 1.04 ms; an echo then costs two character times.
  void setCharSeconds(double s) { charSeconds_ = s; }
  Instrument& instrument() { return instrument_; }

 private:
  struct Incoming {
    char c;
    double at;  // when it has fully arrived
  };
  Instrument& instrument_;
  IClock& clock_;
  bool open_ = false;
  bool openFails_ = false;
  std::string error_;
  std::vector<int> opened_;
  std::deque<Incoming> rx_;
  double charSeconds_ = 0;
  double txFree_ = 0, rxFree_ = 0;
};

}  // namespace kelvaro::sim
