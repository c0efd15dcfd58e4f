// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/serial_port.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <cerrno>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include "platform/descriptor_io.h"
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cstring>
#endif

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
QtSerialPort::QtSerialPort(std::string device) : device_(std::move(device)) {}

bool QtSerialPort::open(int portNumber) {
  close();
  const std::string device = device_.empty() ? DeviceForPort(portNumber) : device_;
  if (IsTcpDevice(device)) {
    tcp_ = std::make_unique<TcpSerialPort>(device);
    const bool ok = tcp_->open(portNumber);
    error_ = ok ? std::string() : tcp_->errorText() + (device_.empty() ? " (Com Port " + std::to_string(portNumber) + ")" : "");
    if (!ok) tcp_.reset();
    return ok;
  }
  port_.setPortName(QString::fromStdString(device));
  port_.setBaudRate(QSerialPort::Baud9600);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!port_.open(QIODevice::ReadWrite)) {
    error_ = (device_.empty() ? device + " (Com Port " + std::to_string(portNumber) + ")" : device) + ": " +
             port_.errorString().toStdString();
    // Serial devices belong to the group dialout; a fresh install's user is
    // not in it.
    if (port_.error() == QSerialPort::PermissionError)
      error_ += " (to use serial ports, add yourself to the dialout group: sudo adduser $USER dialout, then log in "
                "again)";
    port_.clearError();
    return false;
  }
  // The instrument's interface must not see DTR. A pseudo-terminal or an
  // adapter without modem lines refuses the request; that is not a fault.
  port_.setDataTerminalReady(false);
  port_.clearError();
  error_.clear();
  note_ = LowLatency(device);
#ifdef Q_OS_UNIX
  in_.attach(port_.handle());
  // The exchange reads the descriptor itself. QSerialPort's read notifier
  // would move characters into its own buffer whenever an event loop runs,
  // behind the back of an exchange running on another thread while this
  // one serves the windows: it is switched off, and only then may the
  // exchange leave this thread.
  quietReads_ = false;
  for (QSocketNotifier* n : port_.findChildren<QSocketNotifier*>()) {
    if (n->type() != QSocketNotifier::Read) continue;
    n->setEnabled(false);
    quietReads_ = true;
  }
#endif
  return true;
}

// A USB adapter holds received characters up to its latency timer (16 ms by
// default) before passing them on, and every command character waits for its
// echo: without low-latency mode a point takes about four times as long.
std::string QtSerialPort::LowLatency(const std::string& device) {
#ifdef Q_OS_LINUX
  const int fd = port_.handle();
  serial_struct ss{};
  std::string why;
  if (::ioctl(fd, TIOCGSERIAL, &ss) != 0) {
    why = errno == ENOTTY || errno == EINVAL ? "the device does not support it" : std::strerror(errno);
  } else if (!(ss.flags & ASYNC_LOW_LATENCY)) {
    ss.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &ss) != 0)
      why = errno == EPERM || errno == EACCES ? "not permitted" : std::strerror(errno);
  }
  if (why.empty()) return {};
  std::string name = device.substr(device.rfind('/') + 1);
  return device + " is not in low-latency mode (" + why +
         "); each point may take up to four times as long. For a USB adapter: echo 1 | sudo tee "
         "/sys/bus/usb-serial/devices/" + name + "/latency_timer";
#else
  (void)device;
  return {};
#endif
}

void QtSerialPort::close() {
  tcp_.reset();
  quietReads_ = false;
#ifdef Q_OS_UNIX
  in_.detach();
#endif
  if (port_.isOpen()) port_.close();
}

// QSerialPort opens and configures the device. On Unix the exchange itself
// goes straight to its descriptor: the link polls one character at a time
// with no event loop, and the buffered path costs a system call or two more
// per character, which adds up over the 56 characters of an exchange. Bytes
// that an event loop has already moved into QSerialPort's buffer are older
// than those in the driver, so they are read first.
void QtSerialPort::writeChar(char c) {
  if (tcp_) return tcp_->writeChar(c);
  if (!port_.isOpen()) return;
#ifdef Q_OS_UNIX
  posix::WriteByte(port_.handle(), c, false);  // a byte not written: the missing echo reports it
#else
  port_.write(&c, 1);
  if (!port_.flush() && port_.bytesToWrite() > 0) port_.waitForBytesWritten(100);
#endif
}

int QtSerialPort::waiting() {
  if (tcp_) return tcp_->waiting();
  if (!port_.isOpen()) return 0;
  int n = static_cast<int>(port_.bytesAvailable());
#ifdef Q_OS_UNIX
  n += in_.waiting();
#else
  if (n == 0 && port_.waitForReadyRead(0)) n = static_cast<int>(port_.bytesAvailable());
#endif
  return n;
}

int QtSerialPort::readChar() {
  if (tcp_) return tcp_->readChar();
  if (!port_.isOpen()) return -1;
  char c = 0;
  if (port_.bytesAvailable() > 0) return port_.getChar(&c) ? static_cast<unsigned char>(c) : -1;
#ifdef Q_OS_UNIX
  return in_.read();
#else
  if (!port_.waitForReadyRead(0) || !port_.getChar(&c)) return -1;
  return static_cast<unsigned char>(c);
#endif
}

bool QtSerialPort::waitForInput(int ms) {
  if (tcp_) return tcp_->waitForInput(ms);
  if (!port_.isOpen()) return false;
  if (port_.bytesAvailable() > 0) return true;
#ifdef Q_OS_UNIX
  return in_.waitReadable(ms);
#else
  if (ms <= 0) return waiting() > 0;
  port_.waitForReadyRead(ms);
  return port_.bytesAvailable() > 0;
#endif
}

}  // namespace kelvaro::qt
