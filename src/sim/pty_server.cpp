// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kelvaro::sim {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

}  // namespace

PtyServer::~PtyServer() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PtyServer::open(std::string& error) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  const char* name = ::ptsname(master_);
  if (!name) {
    error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) {
    error = "cannot open " + path_ + ": " + std::strerror(errno);
    return false;
  }
  // Raw from the start: no echo by the line discipline, no line editing.
  termios t{};
  ::tcgetattr(slave_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave_, TCSANOW, &t);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

void PtyServer::send(const std::string& out) {
  if (out.empty()) return;
  if (!paced_) {
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(master_, out.data() + done, out.size() - done);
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
    while (::write(master_, &c, 1) < 0 && (errno == EAGAIN || errno == EINTR)) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void PtyServer::serve(const std::atomic<bool>& stop) {
#ifdef __linux__
  // Paced characters are timed to the microsecond; the default timer slack
  // of 50 us would add to every one of them.
  if (paced_) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
  char buf[256];
  while (!stop.load()) {
    pollfd p{master_, POLLIN, 0};
    int r = ::poll(&p, 1, 50);
    if (r <= 0) continue;
    if (!(p.revents & POLLIN)) {
      // No client at the moment.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) continue;
    auto arrived = Clock::now();
    for (ssize_t i = 0; i < n; ++i) {
      // The character itself needed one character time to come in; the
      // reply waits for that and its own time in one sleep (a wake-up less).
      if (paced_) lineFree_ = std::max(lineFree_, arrived) + kCharTime;
      std::string out;
      instrument_.receive(buf[i], Seconds(paced_ ? lineFree_ : Clock::now()), out);
      send(out);
    }
  }
}

}  // namespace kelvaro::sim
