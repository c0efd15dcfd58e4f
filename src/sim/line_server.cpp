// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/line_server.h"

#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace kelvaro::sim {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// A socket must not raise SIGPIPE when the client has gone; a terminal is
// written plainly (a send() there fails first, a system call wasted on every
// reply).
ssize_t Put(int fd, bool socket, const char* data, size_t n) {
  return socket ? ::send(fd, data, n, MSG_NOSIGNAL) : ::write(fd, data, n);
}

bool IsSocket(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void LineServer::send(int fd, const std::string& out) {
  if (out.empty()) return;
  if (!paced_) {
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = Put(fd, socket_, out.data() + done, out.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
      else std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return;
  }
  // One character time on the wire for each character sent back.
  // The schedule runs from the arrival of the character that caused the
  // reply, so a late wake-up here does not slow the line down.
  for (char c : out) {
    lineFree_ += kCharTime;
    std::this_thread::sleep_until(lineFree_);
    ssize_t n;
    while ((n = Put(fd, socket_, &c, 1)) < 0 && (errno == EAGAIN || errno == EINTR))
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (n < 0) return;
  }
}

bool LineServer::serve(int fd, const std::atomic<bool>& stop, bool endOnHangUp) {
#ifdef __linux__
  // Paced characters are timed to the microsecond; the default timer slack
  // of 50 us would add to every one of them.
  if (paced_) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
  socket_ = IsSocket(fd);
  char buf[256];
  while (!stop.load()) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 50);
    if (r <= 0) continue;
    if (!(p.revents & POLLIN)) {
      if (endOnHangUp) return false;
      // No client at the moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0 && endOnHangUp) return false;
    if (n <= 0) continue;
    auto arrived = Clock::now();
    for (ssize_t i = 0; i < n; ++i) {
      // The character itself needed one character time to come in; the
      // reply waits for that and its own time in one sleep (a wake-up less).
      if (paced_) lineFree_ = std::max(lineFree_, arrived) + kCharTime;
      std::string out;
      instrument_.receive(buf[i], Seconds(paced_ ? lineFree_ : Clock::now()), out);
      send(fd, out);
    }
  }
  return true;
}

}  // namespace kelvaro::sim
