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

bool WriteByte(int fd, char c, bool socket) {
  for (;;) {
    const ssize_t n = socket ? ::send(fd, &c, 1, MSG_NOSIGNAL) : ::write(fd, &c, 1);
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

bool ByteLine::fill() {
  if (fd_ < 0) return false;
  head_ = tail_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buf_, sizeof buf_);
    if (n > 0) {
      tail_ = static_cast<int>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

int ByteLine::waiting() {
  if (tail_ > head_) return tail_ - head_;
  return fd_ >= 0 ? WaitingBytes(fd_) : 0;
}

int ByteLine::read() {
  if (tail_ == head_ && (WaitingBytes(fd_) <= 0 || !fill())) return -1;
  return static_cast<unsigned char>(buf_[head_++]);
}

bool ByteLine::waitReadable(int ms) {
  if (tail_ > head_) return true;
  if (fd_ < 0) return false;
  if (ms < 0) ms = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  pollfd p{fd_, POLLIN, 0};
  const int r = ::poll(&p, 1, ms);
  // What woke the wait is read at once: the caller takes it next.
  if (r > 0 && (p.revents & POLLIN) && fill()) return true;
  if (r > 0) {
    // Readable with nothing to read, or hung up: the other end is gone. It
    // answers nothing, so the wait runs its course.
    std::this_thread::sleep_until(until);
  }
  return false;
}

}  // namespace kelvaro::posix
