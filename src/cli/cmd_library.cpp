// SPDX-License-Identifier: GPL-3.0-or-later
// library: the tube library's own operations.
#include <CLI/CLI.hpp>

#include "cli/cmd_library_csv.h"
#include "cli/commands.h"
#include "cli/session.h"

namespace kelvaro::cli {
namespace {

class LibraryCmd : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.require_subcommand(1);
    csv_ = AddLibraryCsvCommands(sub);
  }
  int run(Session& s) override { return csv_->chosen() ? csv_->run(s) : kExitUsage; }

 private:
  std::unique_ptr<LibraryCsvCommands> csv_;
};

}  // namespace

CommandInfo LibraryCommand() {
  return {"library", "the tube library: import and export of tubes as CSV", Make<LibraryCmd>};
}

}  // namespace kelvaro::cli
