// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/library_options.h"

#include <CLI/CLI.hpp>

#include "cli/session.h"
#include "windows/library_window_logic.h"

namespace kelvaro::cli {
namespace {

// Saves through `save` under --tube and --label (default: the next free
// number of the type).
template <class Save>
int SaveAs(Session& s, const LibraryOptions& o, Save&& save) {
  if (o.tube.empty()) return kExitOk;
  o.apply(s);
  std::string label = o.label.empty() ? SuggestLibraryLabel(s.app, o.tube) : o.label;
  return save(s.app, o.tube, label) ? kExitOk : kExitFile;
}

}  // namespace

void LibraryOptions::define(CLI::App& sub, bool saving) {
  sub.add_option("--library", library,
                 "the tube library: a file, or a server as postgresql://user@host/database (default: "
                 "KELVARO_LIBRARY, else kelvaro-library.sqlite in the working folder)");
  if (!saving) return;
  auto* t = sub.add_option("--tube", tube, "the tube's type: its ratings protect it, and the result is saved to the library as this type");
  sub.add_option("--label", label, "the tube's own label (default: the next free number of the type)")->needs(t);
}

void LibraryOptions::apply(Session& s) const {
  if (!library.empty()) s.app.libraryFile = library;
}

int LibraryOptions::check(Session& s) const {
  apply(s);
  if (tube.empty()) return kExitOk;
  return WithLibrary(s.app, [](library::Library&) {}) ? kExitOk : kExitFile;
}

int LibraryOptions::saveSweep(Session& s) const { return SaveAs(s, *this, SaveSweepToLibrary); }

int LibraryOptions::saveQuickTest(Session& s, library::QuickKind kind, const std::string& chosen) const {
  return SaveAs(s, *this, [kind, &chosen](App& app, const std::string& type, const std::string& label) {
    return SaveQuickTestToLibrary(app, kind, type, chosen.empty() ? label : chosen);
  });
}

std::string LibraryOptions::suggestLabel(Session& s) const {
  apply(s);
  return label.empty() ? SuggestLibraryLabel(s.app, tube) : label;
}

}  // namespace kelvaro::cli
