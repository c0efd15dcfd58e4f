// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange of the serial service straight on a POSIX descriptor: a tty,
// a pseudo-terminal or a TCP socket. One character at a time, polled, with
// no event loop.
#pragma once

namespace kelvaro::posix {

// Writes one byte, waiting briefly while the descriptor is full. False when
// it could not be written (the missing echo then reports it). `socket`: the
// descriptor is a socket, which must not raise SIGPIPE when the peer is gone.
bool WriteByte(int fd, char c, bool socket);
// Bytes waiting in the driver.
int WaitingBytes(int fd);

// One descriptor's incoming side with a little read-ahead: whatever one
// read() brings in is handed out a character at a time, so a 38-character
// result costs a system call or two rather than two for every character,
// and a wait that ends with a character already holds it.
class ByteLine {
 public:
  void attach(int fd) { fd_ = fd; head_ = tail_ = 0; }
  void detach() { fd_ = -1; head_ = tail_ = 0; }
  // Characters read ahead plus those waiting in the driver.
  int waiting();
  // One character, or -1 when none is waiting.
  int read();
  // Waits up to `ms` for a character. A descriptor whose other end has gone
  // away stays silent for the whole wait instead of waking at once, so a
  // caller's time-out loop never spins.
  bool waitReadable(int ms);

 private:
  // One read() of what is there; false when nothing came (or the end is gone).
  bool fill();
  int fd_ = -1;
  int head_ = 0, tail_ = 0;
  char buf_[64];
};

}  // namespace kelvaro::posix
