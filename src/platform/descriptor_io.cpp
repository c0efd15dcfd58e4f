// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/descriptor_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace kelvaro::posix {

bool WriteByte(int fd, char c) {
  for (;;) {
    // send() on a socket must not raise SIGPIPE when the peer has gone.
    ssize_t n = ::send(fd, &c, 1, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 100) > 0) continue;
    }
    return false;
  }
}

int WaitingBytes(int fd) {
  int queued = 0;
  return ::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0 ? queued : 0;
}

int ReadByte(int fd) {
  char c = 0;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return static_cast<unsigned char>(c);
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

bool WaitReadable(int fd, int ms) {
  if (ms < 0) ms = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  pollfd p{fd, POLLIN, 0};
  const int r = ::poll(&p, 1, ms);
  if (r > 0 && (p.revents & POLLIN) && WaitingBytes(fd) > 0) return true;
  if (r > 0) {
    // Readable with nothing to read, or hung up: the other end is gone. It
    // answers nothing, so the wait runs its course.
    std::this_thread::sleep_until(until);
  }
  return false;
}

}  // namespace kelvaro::posix
