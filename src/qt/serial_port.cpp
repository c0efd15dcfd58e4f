// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/serial_port.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>

namespace kelvaro::qt {

std::string DeviceForPort(int portNumber) {
#ifdef Q_OS_WIN
  return "COM" + std::to_string(portNumber);
#else
  std::string var = "KELVARO_PORT_" + std::to_string(portNumber);
  if (const char* dev = std::getenv(var.c_str()); dev && *dev) return dev;
  return "/dev/ttyUSB" + std::to_string(portNumber - 1);
#endif
}

QtSerialPort::QtSerialPort() = default;

bool QtSerialPort::open(int portNumber) {
  if (port_.isOpen()) port_.close();
  const std::string device = DeviceForPort(portNumber);
  port_.setPortName(QString::fromStdString(device));
  port_.setBaudRate(QSerialPort::Baud9600);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!port_.open(QIODevice::ReadWrite)) {
    error_ = device + " (Com Port " + std::to_string(portNumber) + "): " + port_.errorString().toStdString();
    port_.clearError();
    return false;
  }
  // The instrument's interface must not see DTR. A pseudo-terminal or an
  // adapter without modem lines refuses the request; that is not a fault.
  port_.setDataTerminalReady(false);
  port_.clearError();
  error_.clear();
  return true;
}

void QtSerialPort::close() {
  if (port_.isOpen()) port_.close();
}

void QtSerialPort::writeChar(char c) {
  if (!port_.isOpen()) return;
  port_.write(&c, 1);
  // No event loop runs during an exchange: push the byte out now.
  if (!port_.flush() && port_.bytesToWrite() > 0) port_.waitForBytesWritten(100);
}

int QtSerialPort::waiting() {
  if (!port_.isOpen()) return 0;
  // Without an event loop the driver's queue is only read on request.
  if (port_.bytesAvailable() == 0) port_.waitForReadyRead(0);
  return static_cast<int>(port_.bytesAvailable());
}

int QtSerialPort::readChar() {
  if (waiting() <= 0) return -1;
  char c = 0;
  if (!port_.getChar(&c)) return -1;
  return static_cast<unsigned char>(c);
}

bool QtSerialPort::waitForInput(int ms) {
  if (!port_.isOpen()) return false;
  if (port_.bytesAvailable() > 0) return true;
  if (ms <= 0) return waiting() > 0;
  port_.waitForReadyRead(ms);
  return port_.bytesAvailable() > 0;
}

}  // namespace kelvaro::qt
