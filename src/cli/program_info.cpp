// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/program_info.h"

#include <CLI/CLI.hpp>

namespace kelvaro::cli {

void DescribeProgram(CLI::App& cli) {
  cli.set_version_flag("--version", std::string("kelvaro-cli ") + KELVARO_VERSION, "print the version and exit");
  cli.footer(
      "Run kelvaro-cli COMMAND --help for the options of a command.\n"
      "\n"
      "Exit status:\n"
      "  0    done\n"
      "  1    usage: an option or a value refused\n"
      "  2    link: the instrument could not be reached or the line failed\n"
      "  3    file or library: a file or the library could not be read or written\n"
      "  4    analysis refused or result poor\n"
      "  5    refused to protect the tube\n"
      "  6    a lot with failed tubes\n"
      "  130  interrupted (Ctrl+C)\n"
      "\n"
      "Files:\n"
      "  The calibration file and curves.txt live in the working folder (--workdir, default: here);\n"
      "  a missing calibration file is created with the default calibration.\n"
      "  Example set-ups to start from: /usr/share/kelvaro/examples/*.kvs (as installed by the package).\n"
      "\n"
      "Serial port:\n"
      "  Opening /dev/ttyUSB* or /dev/ttyS* needs membership of the dialout group\n"
      "  (sudo adduser $USER dialout, then log in again).");
}

}  // namespace kelvaro::cli
