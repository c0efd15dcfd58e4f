// SPDX-License-Identifier: GPL-3.0-or-later
// "library import" and "library export": tubes measured elsewhere brought
// in from a spreadsheet's CSV file, and written back out in the same form.
#pragma once
#include <memory>

namespace CLI {
class App;
}

namespace kelvaro::cli {

class Session;

class LibraryCsvCommands {
 public:
  virtual ~LibraryCsvCommands() = default;
  // Whether one of its sub-commands was given (read after the command line).
  virtual bool chosen() const = 0;
  virtual int run(Session& session) = 0;
};

// Adds "import" and "export" to the "library" command.
std::unique_ptr<LibraryCsvCommands> AddLibraryCsvCommands(CLI::App& library);

}  // namespace kelvaro::cli
