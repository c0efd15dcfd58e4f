// SPDX-License-Identifier: GPL-3.0-or-later
// A serial device the user may not open: the message names the dialout group.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "cli/process.h"

namespace kelvaro::clitest {
namespace {

using ::testing::HasSubstr;

TEST(SerialPermission, ARefusedPortNamesTheDialoutGroup) {
  test::TempDir dir;
  // A device nobody may open; the super-user may open anything, so the
  // program then runs as "nobody" (the folder is opened up for it).
  const fs::path device = dir.path() / "ttyLOCKED";
  std::ofstream(device) << "";
  ASSERT_EQ(::chmod(device.c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  std::vector<std::string> args{"--workdir", dir.path().string(), "--device", device.string(), "ping"};
  std::string program = KELVARO_CLI_PATH;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "running as root without setpriv";
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  Child c(program, args, dir.path());
  Outcome r = c.wait();
  EXPECT_EQ(r.rc, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr(device.string() + ": Permission denied (to use serial ports, add yourself to the "
                                                 "dialout group: sudo adduser $USER dialout, then log in again)"));
}

}  // namespace
}  // namespace kelvaro::clitest
