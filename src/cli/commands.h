// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of kelvaro-cli. Each lives in a file of its own (cmd_*.cpp)
// that defines `CommandInfo <Name>Command()`; commands.cpp lists them.
#pragma once
#include <memory>
#include <vector>

namespace CLI {
class App;
}

namespace kelvaro::cli {

class Session;

class Command {
 public:
  virtual ~Command() = default;
  // Adds the command's own options to its sub-command, bound to members.
  virtual void define(CLI::App& sub) = 0;
  // Whether this run will draw a plot (read after the command line).
  virtual bool paints() const { return false; }
  // Runs the command in a started session; returns the exit code.
  virtual int run(Session& session) = 0;
};

struct CommandInfo {
  const char* name;
  const char* description;
  std::unique_ptr<Command> (*make)();
};

// Every command, in the order the usage lists them.
const std::vector<CommandInfo>& Commands();

template <class C>
std::unique_ptr<Command> Make() {
  return std::make_unique<C>();
}

}  // namespace kelvaro::cli
