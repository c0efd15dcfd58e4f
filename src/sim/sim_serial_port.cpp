// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_serial_port.h"

#include <algorithm>
#include <cmath>

namespace kelvaro::sim {

SimSerialPort::SimSerialPort(Instrument& instrument, IClock& clock) : instrument_(instrument), clock_(clock) {}

bool SimSerialPort::open(int portNumber) {
  if (openFails_) {
    error_ = "Com Port " + std::to_string(portNumber) + " (simulated instrument): the port is in use by another program";
    return false;
  }
  error_.clear();
  opened_.push_back(portNumber);
  open_ = true;
  return true;
}

void SimSerialPort::close() {
  // Closing a port discards what the driver still holds.
  open_ = false;
  rx_.clear();
}

void SimSerialPort::writeChar(char c) {
  if (!open_) return;
  const double now = clock_.seconds();
  const double arrived = std::max(now, txFree_) + charSeconds_;
  txFree_ = arrived;
  std::string reply;
  instrument_.receive(c, arrived, reply);
  for (char r : reply) {
    rxFree_ = std::max(arrived, rxFree_) + charSeconds_;
    rx_.push_back({r, rxFree_});
  }
}

int SimSerialPort::waiting() {
  const double now = clock_.seconds();
  return static_cast<int>(std::count_if(rx_.begin(), rx_.end(), [now](const Incoming& i) { return i.at <= now; }));
}

int SimSerialPort::readChar() {
  if (rx_.empty() || rx_.front().at > clock_.seconds()) return -1;
  char c = rx_.front().c;
  rx_.pop_front();
  return static_cast<unsigned char>(c);
}

bool SimSerialPort::waitForInput(int ms) {
  if (waiting() > 0) return true;
  if (ms <= 0) return false;
  int sleep = ms;
  if (!rx_.empty()) {
    // Sleep only until the next character is in.
    double due = (rx_.front().at - clock_.seconds()) * 1000.0;
    sleep = std::min(ms, std::max(1, static_cast<int>(std::ceil(due))));
  }
  clock_.sleepMs(sleep);
  return waiting() > 0;
}

}  // namespace kelvaro::sim
