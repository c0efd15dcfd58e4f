// SPDX-License-Identifier: GPL-3.0-or-later
// The tube library on the command line: --library FILE on every command
// that uses it, and --tube TYPE [--label L] on a measuring command to save
// its result there.
#pragma once
#include <string>

#include "library/library.h"

namespace CLI {
class App;
}

namespace kelvaro::cli {

class Session;

struct LibraryOptions {
  std::string library;  // "" = kelvaro-library.sqlite in the working folder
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

}  // namespace kelvaro::cli
