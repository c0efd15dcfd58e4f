// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/tcp_serial_port.h"

namespace kelvaro {
namespace {

TEST(TcpDevice, Forms) {
  struct Case {
    const char* device;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"tcp:127.0.0.1:2000", true, "127.0.0.1", 2000},
      {"tcp:bench-pi.local:4001", true, "bench-pi.local", 4001},
      {"tcp:[::1]:65535", true, "::1", 65535},
      {"tcp:::1:2000", false, "", 0},  // IPv6 without brackets
      {"tcp:host:0", false, "", 0},
      {"tcp:host:65536", false, "", 0},
      {"tcp:host:", false, "", 0},
      {"tcp::2000", false, "", 0},
      {"tcp:host:20x0", false, "", 0},
      {"tcp:[]:2000", false, "", 0},
      {"/dev/ttyUSB0", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(ParseTcpDevice(c.device, host, port), c.ok) << c.device;
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host) << c.device;
    EXPECT_EQ(port, c.port) << c.device;
  }
}

TEST(TcpDevice, RefusedConnectionNamesTheBridge) {
  TcpSerialPort port("tcp:127.0.0.1:1");
  EXPECT_FALSE(port.open(1));
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.errorText(), "tcp:127.0.0.1:1: Connection refused");
  EXPECT_EQ(port.waiting(), 0);
  EXPECT_EQ(port.readChar(), -1);
}

}  // namespace
}  // namespace kelvaro
