// SPDX-License-Identifier: GPL-3.0-or-later
// The tube library on the command line: --library FILE or a server's
// postgresql:// address on every command that uses it (else
// KELVARO_LIBRARY), and --tube TYPE [--label L] on a measuring command to
// save its result there.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "library/library.h"

namespace CLI {
class App;
}

namespace kelvaro::cli {

class Session;
class Command;

struct LibraryOptions {
  std::string library;  // "" = KELVARO_LIBRARY, else kelvaro-library.sqlite in the working folder
  std::string tube, label;

  // `saving`: the command also takes --tube and --label.
  void define(CLI::App& sub, bool saving);
  // Before anything runs: the library file in use.
  void apply(Session& s) const;
  // With --tube, before measuring: the library opens (or is created), so
  // a wrong path does not cost a sweep. kExitFile when it does not.
  int check(Session& s) const;
  // Saves the measured sweep when --tube was given (the label defaults to
  // the next free number of the type). kExitFile when not saved.
  int saveSweep(Session& s) const;
  // The same for the quick test of that kind the window shows; `label`, when
  // given, is the label already chosen.
  int saveQuickTest(Session& s, library::QuickKind kind, const std::string& label = {}) const;
  // The label a save would use: --label, else the next free number.
  std::string suggestLabel(Session& s) const;
};

// A subcommand of `kelvaro-cli library` (list, copy, ...): a Command of its
// own under that name. The table in cmd_library.cpp lists them in the order
// the usage shows; a new one is a class and a line there.
struct LibrarySubcommand {
  const char* name;
  const char* description;
  std::unique_ptr<Command> (*make)();
};
const std::vector<LibrarySubcommand>& LibrarySubcommands();

}  // namespace kelvaro::cli
