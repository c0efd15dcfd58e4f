// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli: the instrument from a terminal and from scripts.
//   kelvaro-cli [--simulator [--sim-tube NAME] | --port N | --device PATH]
//               [--workdir DIR] [--quiet] COMMAND [options]
#pragma once
#include <iosfwd>

#include "cli/session.h"

namespace kelvaro::cli {

// Reads the command line, runs the command and returns the exit code.
int RunCli(int argc, char** argv, const Frontend& frontend, std::ostream& out, std::ostream& err);

}  // namespace kelvaro::cli
