// SPDX-License-Identifier: GPL-3.0-or-later
// What kelvaro-cli says about itself: its version and the exit statuses at
// the end of --help (the manual page is made from that text).
#pragma once

namespace CLI {
class App;
}

namespace kelvaro::cli {

// Adds --version and the footer of the exit statuses and files.
void DescribeProgram(CLI::App& cli);

}  // namespace kelvaro::cli
