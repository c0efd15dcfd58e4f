// SPDX-License-Identifier: GPL-3.0-or-later
// The "Library" window and "Save to Library": the table of stored
// measurements and quick tests with its filters and sort, opening, loading
// as the stored trace, deleting, CSV export, matching; saving the sweep or
// quick test that is shown. Library errors end here as one message.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "library/library_app.h"
#include "library/tube_csv.h"
#include "windows/app.h"

namespace kelvaro {

inline constexpr const char* kLibraryCsvFilter = "CSV file (*.csv)|*.csv";

// The columns of the table.
inline const std::vector<std::string>& LibraryColumns() {
  static const std::vector<std::string> c = {"Type", "Label", "Sections", "Date", "Entry", "Figures"};
  return c;
}

struct LibraryWindowState {
  std::string typeFilter;  // "" = every type
  std::string textFilter;  // found in any cell or the tube's notes, case ignored
  int sortColumn = 3;      // newest first
  bool ascending = false;
  std::vector<library::Entry> entries;  // as last read from the file
  std::vector<int> shown;               // entries after filter and sort
  int selected = -1;                    // row of `shown`, -1 = none

  // Matching.
  std::string matchType;
  library::QuickKind matchKind = library::QuickKind::Triode;
  std::vector<std::string> matchFigures = {"Ia", "gm"};
  int matchSize = 2;
  double matchTolerance = 5;
  double matchTimeLimit = 1.5;  // seconds of improving the greedy start
  library::MatchOutcome match;
  bool matched = false;
};

// The library file in use.
std::filesystem::path LibraryFile(const App& app);

// Runs `work` on the open library; a failure shows one message naming the
// file and returns false. Reading a library file that does not exist yet
// runs nothing and succeeds (there is nothing in it): only a save creates
// the file.
enum class LibraryUse { Read, Write };
bool WithLibrary(App& app, const std::function<void(library::Library&)>& work, LibraryUse use = LibraryUse::Write);

// Reads the table again and applies the filters and sort.
void LibraryRefresh(App& app, LibraryWindowState& s);
void LibraryApplyView(LibraryWindowState& s);
std::vector<std::string> LibraryCells(const library::Entry& e);
// The Entry column: "sweep: " and the measurement type's name, or the quick
// test's kind.
std::string LibraryEntryText(const library::Entry& e);
// Types for the filter and for matching: presets and the types stored.
std::vector<std::string> LibraryTypes(App& app);

// The selected row's operations. Each says why when it cannot act.
bool LibraryOpenSelected(App& app, LibraryWindowState& s);
bool LibraryLoadSelectedAsStored(App& app, LibraryWindowState& s);
bool LibraryDeleteSelected(App& app, LibraryWindowState& s);
// The rows shown, as CSV, to a file from the save dialog.
bool LibraryExportCsv(App& app, const LibraryWindowState& s);
// `progress` is called now and then with the share of the time used;
// returning false stops the matching with the best sets found so far.
void LibraryRunMatch(App& app, LibraryWindowState& s, const std::function<bool(double)>& progress = {});
// Reads a tube CSV file and imports its rows as quick tests of that type
// and kind (see library/tube_csv.h). False after a message when the file
// cannot be read or the library used; `result` says what was imported.
bool LibraryImportTubeCsv(App& app, const std::string& path, const std::string& type, library::QuickKind kind,
                          bool skipBad, library::CsvImport& result);
// File > Import...: the file from the open dialog. When some rows are bad,
// the user is shown them and asked whether to import the good ones; a
// message says what was imported. The table is read again.
bool LibraryImportCsv(App& app, LibraryWindowState& s, const std::string& type, library::QuickKind kind);
// Lines of the matching result for the window.
std::vector<std::string> LibraryMatchLines(const LibraryWindowState& s);
// The matching result as CSV: one row per tube of each set (set number,
// spread, type, label, section balance, the compared figures), then the
// tubes left over; "" when nothing was matched.
std::string LibraryMatchCsv(const LibraryWindowState& s);
// The same to a file from the save dialog.
bool LibraryExportMatchCsv(App& app, const LibraryWindowState& s);

// "Save to Library": the type list (presets, then earlier types), and the
// label suggested for a type (the next free number).
std::vector<std::string> SaveToLibraryTypes(App& app);
// The type "Save to Library" proposes: the one last saved or chosen for a
// quick test, else that of the newest entry in the library, else none.
std::string ProposedLibraryType(App& app);
std::string SuggestLibraryLabel(App& app, const std::string& type);
// Saves the sweep shown in the main window, or the last quick test of that
// kind; a message says where it went or why not.
bool SaveSweepToLibrary(App& app, const std::string& type, const std::string& label);
bool SaveQuickTestToLibrary(App& app, library::QuickKind kind, const std::string& type, const std::string& label);

// Chooses a preset by name in the quick-test window of that kind.
bool ChooseQuickTestPreset(App& app, library::QuickKind kind, const std::string& type);
// Names of the presets of that kind, the user's included.
std::vector<std::string> QuickTestPresetNames(App& app, library::QuickKind kind);
// One line on the preset: heater voltage and datasheet condition.
std::string QuickTestPresetNote(App& app, const std::string& type);
// Keeps the window's settings and nominal values as the user's preset of
// that name (a built-in preset of the same name gives way to it).
bool KeepQuickTestPreset(App& app, library::QuickKind kind, const std::string& type);

}  // namespace kelvaro
