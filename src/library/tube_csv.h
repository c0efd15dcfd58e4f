// SPDX-License-Identifier: GPL-3.0-or-later
// Tubes measured elsewhere, in a spreadsheet: one row per quick test of a
// tube, a header naming the columns - label, and any of Ia, gm, Ra, mu, Is,
// Va, Vg, Vs, Vf, taken_at (names in any case; Ia_1, Ia_2, ... for the
// figures of each section of a twin tube). Each row becomes a quick test of
// the tube in the library, as one measured here. Units as the library keeps
// them: mA, mA/V, kohm, V. The export writes what the import reads.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/library.h"

namespace kelvaro::library {

struct CsvProblem {
  int line = 0;  // of the file, from 1
  std::string text;
};

struct TubeCsv {
  std::vector<Library::NewQuickTest> tests;  // the good rows, in file order
  std::vector<int> lines;                    // the line of each
  std::vector<CsvProblem> problems;          // bad rows and a bad header
  bool headerOk = false;                     // false: nothing in the file is usable
};

// Reads the file's text (RFC 4180: quoted fields may hold commas, quotes
// and line breaks; CR LF or LF; a UTF-8 byte order mark is skipped). The
// sections of each test are left at 1; the import sets them.
TubeCsv ReadTubeCsv(std::string_view text, QuickKind kind);

// The quick tests as CSV, section columns when any has a second section.
// A cell beginning with = + - @ gets a leading apostrophe, so that a
// spreadsheet does not take it for a formula; the import strips it again.
std::string TubeCsvText(const std::vector<std::pair<Tube, QuickTest>>& tests, QuickKind kind);

struct CsvImport {
  int imported = 0;
  int good = 0;  // rows without problems (imported or not)
  bool headerOk = false;
  std::vector<CsvProblem> problems;
  bool saved = false;  // false: nothing was imported
};
// Reads and saves the rows in one transaction; with problems nothing is
// saved unless `skipBad` (then the good rows are, when the header is good).
CsvImport ImportTubeCsv(Library& lib, const std::string& type, QuickKind kind, std::string_view text, bool skipBad);

// Every quick test of that kind of the tubes of that type, by label and
// date, as TubeCsvText writes them.
std::string ExportTubeCsv(Library& lib, const std::string& type, QuickKind kind);

// "line 4: Ia is not a number (\"abc\")".
std::string ProblemText(const CsvProblem& p);

}  // namespace kelvaro::library
