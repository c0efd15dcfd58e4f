// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tcp_serial_port.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/descriptor_io.h"

namespace kelvaro {

// Turns a "tcp:HOST:PORT" name into a connected socket and passes single characters over it.
// open() drops any earlier connection, parses the name, resolves the host and tries its addresses
// until one connects. The descriptor is then shared: writes go straight to fd_, reads and waits go
// through in_, which is attached after connecting and detached on close. A negative fd_ means
// closed, and the character calls then do nothing or return 0, -1 or false.
bool ParseTcpDevice(const std::string& device, std::string& host, int& port) {
  if (!IsTcpDevice(device)) return false;
  const std::string rest = device.substr(4);
  // The last colon splits off the port: "[::1]:4000" gives host "[::1]" and digits "4000".
  const auto colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = rest.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return false;  // an IPv6 address needs its brackets
  }
  const std::string digits = rest.substr(colon + 1);
  // Digits only, because atoi would also take signs and spaces; five at most, so the value cannot
  // exceed 99999 before the range check.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::atoi(digits.c_str());
  return port >= 1 && port <= 65535;
}

TcpSerialPort::TcpSerialPort(std::string device) : device_(std::move(device)) {}
TcpSerialPort::~TcpSerialPort() { close(); }

namespace {

// A non-blocking connect, so a bridge that does not answer costs seconds,
// not the system's minutes.
int ConnectWithin(const addrinfo* a, int ms, int& err) {
  int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  // Kept so the connected socket gets its former mode back.
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
  if (r != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    r = ::poll(&p, 1, ms);
    if (r == 0) {
      err = ETIMEDOUT;
      ::close(fd);
      return -1;
    }
    // Writable only means the attempt has ended; SO_ERROR says whether it succeeded.
    socklen_t len = sizeof err;
    err = 0;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    r = err == 0 ? 0 : -1;
  } else if (r != 0) {
    err = errno;
  }
  if (r != 0) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, flags);
  // Every character is a packet of its own and waits for its echo: no
  // coalescing delay.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

bool TcpSerialPort::open(int) {
  close();
  std::string host;
  int port = 0;
  if (!ParseTcpDevice(device_, host, port)) {
    error_ = device_ + ": not of the form tcp:HOST:PORT";
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int g = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (g != 0) {
    // getaddrinfo returns codes of its own, so strerror would give the wrong text.
    error_ = device_ + ": " + ::gai_strerror(g);
    return false;
  }
  int err = 0;
  // The time limit holds for each address, so two silent ones take 10 seconds; err keeps the last
  // failure.
  for (const addrinfo* a = found; a && fd_ < 0; a = a->ai_next) fd_ = ConnectWithin(a, kConnectTimeoutMs, err);
  ::freeaddrinfo(found);
  if (fd_ < 0) {
    error_ = device_ + ": " + std::strerror(err);
    return false;
  }
  error_.clear();
  in_.attach(fd_);
  return true;
}

void TcpSerialPort::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a repeated close harmless: open() and the destructor both call it unconditionally.
  fd_ = -1;
  in_.detach();
}

void TcpSerialPort::writeChar(char c) {
  if (fd_ >= 0) posix::WriteByte(fd_, c, true);
}

int TcpSerialPort::waiting() { return fd_ >= 0 ? in_.waiting() : 0; }

int TcpSerialPort::readChar() { return fd_ >= 0 ? in_.read() : -1; }

bool TcpSerialPort::waitForInput(int ms) { return fd_ >= 0 && in_.waitReadable(ms); }

}  // namespace kelvaro
