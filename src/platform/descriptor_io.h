// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange of the serial service straight on a POSIX descriptor: a tty,
// a pseudo-terminal or a TCP socket. One character at a time, polled, with
// no event loop; each call costs one system call or two.
#pragma once

namespace kelvaro::posix {

// Writes one byte, waiting briefly while the descriptor is full. False when
// it could not be written (the missing echo then reports it).
bool WriteByte(int fd, char c);
// Bytes waiting to be read.
int WaitingBytes(int fd);
// One byte, or -1 when none could be read.
int ReadByte(int fd);
// Waits up to `ms` for a byte. A descriptor whose other end has gone away
// stays silent for the whole wait instead of waking at once, so a caller's
// time-out loop never spins.
bool WaitReadable(int fd, int ms);

}  // namespace kelvaro::posix
