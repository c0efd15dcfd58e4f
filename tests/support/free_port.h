// SPDX-License-Identifier: GPL-3.0-or-later
// A loopback port nobody listens on, for a server that is not there.
#pragma once

namespace kelvaro::test {

// A port the system just handed out to a socket that is closed again; 0 when
// no socket could be bound.
int UnusedLoopbackPort();

}  // namespace kelvaro::test
