// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/library_window_logic.h"

#include <SQLiteCpp/Exception.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "common/csv_text.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "library/tube_presets.h"
#include "measure/measurement_types.h"
#include "windows/library_app_logic.h"

namespace kelvaro {

using library::Entry;
using library::Library;
using library::QuickKind;

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127. The text is folded byte by byte.
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Accepts 1 to 15 plain digits. The length limit keeps std::stoll in CellLess from throwing, since
// 15 digits fit a long long. An empty text, a sign, a point or a space makes the text count as not
// a number.
bool IsNumber(const std::string& s) {
  return !s.empty() && s.size() < 16 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Labels that are numbers sort as numbers ("9" before "10").
bool CellLess(const std::string& a, const std::string& b) {
  if (IsNumber(a) && IsNumber(b)) return std::stoll(a) < std::stoll(b);
  return a < b;
}

// The selection goes through two indexes: s.selected is a row of the table, and s.shown turns that
// row into a position in s.entries. With shown = {4, 1, 7} and selected = 1 the result is
// entries[1]. Both steps are range-checked, so -1 or a stale row gives null. The pointer is good
// until s.entries is replaced.
const Entry* Selected(const LibraryWindowState& s) {
  if (s.selected < 0 || s.selected >= static_cast<int>(s.shown.size())) return nullptr;
  const int i = s.shown[s.selected];
  if (i < 0 || i >= static_cast<int>(s.entries.size())) return nullptr;
  return &s.entries[i];
}

std::string Name(const Entry& e) { return e.tube.type + " " + e.tube.label; }

std::string Percent(double v) { return FieldText(Decimals(v, 2)) + " %"; }

}  // namespace

// The first source that is set wins: the path held by the app, then the environment variable, then
// the default file in the work folder. A variable that is set but empty counts as not set.
std::filesystem::path LibraryFile(const App& app) {
  if (!app.libraryFile.empty()) return app.libraryFile;
  // A station's library can be set for every program run from its shell.
  if (const char* env = std::getenv("KELVARO_LIBRARY"); env && *env) return env;
  return app.workPath(library::kDefaultLibraryFile);
}

// Opens the library anew for each call and closes it on return, so work must copy out what it
// needs and keep no reference to lib. An exception from opening or from work ends here as one
// warning and false, which lets callers go without their own try blocks. What work changed in the
// caller's variables before the exception stays changed.
bool WithLibrary(App& app, const std::function<void(Library&)>& work, LibraryUse use) {
  auto file = LibraryFile(app);
  // The check below stands outside the try block, so it uses the error_code form of exists, which
  // reports a failure instead of throwing. When the file is absent the function returns true
  // without running work. Callers that read must therefore give their result a sensible starting
  // value first.
  std::error_code ec;
  // Reading a library file that is not there yet finds nothing and makes no
  // file; a server is always asked.
  if (use == LibraryUse::Read && !library::IsServerAddress(file.string()) && !std::filesystem::exists(file, ec))
    return true;
  try {
    Library lib(file);
    work(lib);
    return true;
  } catch (const std::exception& e) {
    app.warn("The tube library " + library::ShownAddress(file.string()) + " could not be used: " + e.what() + ".");
    return false;
  }
}

// The measurement type is range-checked before the caption lookup because it is a stored number. A
// value outside 0 to kMeasTypeCount - 1 falls back to the stored text, as does a quick test.
std::string LibraryEntryText(const Entry& e) {
  if (e.kind == Entry::Kind::Measurement && e.measType >= 0 && e.measType < kMeasTypeCount)
    return std::string("sweep: ") + MeasTypeOf(e.measType).caption;
  return e.what;
}

// The order here must follow LibraryColumns(), because ApplyView uses one index, s.sortColumn, for
// both. A column added to one has to be added at the same place in the other.
std::vector<std::string> LibraryCells(const Entry& e) {
  return {e.tube.type, e.tube.label, std::to_string(e.tube.sections), e.takenAt, LibraryEntryText(e), e.summary};
}

namespace {

// What the selection points at, to find it again after the rows change.
struct RowKey {
  // False means that nothing was selected, and ApplyView then skips its search for the old row.
  bool any = false;
  // Matched together with kind, as the id is handed to a different load or delete call for
  // measurements than for quick tests.
  std::int64_t id = 0;
  Entry::Kind kind = Entry::Kind::Measurement;
};

// Must be called while s.shown and s.entries still belong together, that is, before either is
// cleared or replaced.
RowKey KeyOf(const LibraryWindowState& s) {
  const Entry* e = Selected(s);
  return e ? RowKey{true, e->id, e->kind} : RowKey{};
}

// Rebuilds s.shown from s.entries in three steps: filter, sort, then find the kept row again. The
// entries themselves are not moved or changed. The key comes by value and holds no pointer, so it
// outlives the rows it was taken from.
void ApplyView(LibraryWindowState& s, RowKey keep) {
  s.shown.clear();
  std::string needle = Lower(s.textFilter);
  for (int i = 0; i < static_cast<int>(s.entries.size()); ++i) {
    const auto& e = s.entries[i];
    // The type filter needs an exact match, including upper and lower case, while the text filter
    // below ignores case and matches any part. An entry has to pass both, and an empty filter lets
    // everything through.
    if (!s.typeFilter.empty() && e.tube.type != s.typeFilter) continue;
    if (!needle.empty()) {
      // The notes are searched separately because they are not among the table's cells. An entry
      // can therefore be found by text that its row does not show.
      bool found = Lower(e.tube.notes).find(needle) != std::string::npos;
      for (const auto& c : LibraryCells(e)) found = found || Lower(c).find(needle) != std::string::npos;
      if (!found) continue;
    }
    s.shown.push_back(i);
  }
  // Brings a sort column outside the table back to the nearest one, so that the cell lookup below
  // stays in range.
  int col = std::clamp(s.sortColumn, 0, static_cast<int>(LibraryColumns().size()) - 1);
  // Indexed by entry, not by row, because the sort compares the entry numbers held in s.shown.
  // Building each key once spares the comparisons from building all the cells again. Entries that
  // were filtered out keep an empty key that is not looked at.
  std::vector<std::string> key(s.entries.size());
  for (int i : s.shown) key[i] = LibraryCells(s.entries[i])[col];
  // Descending order swaps the two arguments instead of negating the result, since a negated
  // "less" would call equal cells smaller than each other, which std::stable_sort does not allow.
  // Rows with equal cells keep the order of s.entries in both directions.
  std::stable_sort(s.shown.begin(), s.shown.end(), [&](int a, int b) {
    return s.ascending ? CellLess(key[a], key[b]) : CellLess(key[b], key[a]);
  });
  // The selection is found again by id and kind, since its row number may have changed. If the
  // entry was filtered out or deleted, the selection stays at -1.
  s.selected = -1;
  for (int r = 0; keep.any && r < static_cast<int>(s.shown.size()); ++r) {
    const auto& e = s.entries[s.shown[r]];
    if (e.id == keep.id && e.kind == keep.kind) s.selected = r;
  }
}

}  // namespace

// KeyOf runs before ApplyView clears the rows, so the selection follows its entry through a new
// filter or sort order.
void LibraryApplyView(LibraryWindowState& s) { ApplyView(s, KeyOf(s)); }

// Reads into a local list first, so that a failed read leaves the old table in place; the view is
// then applied to the old entries again. A library file that does not exist yet counts as a
// successful read and empties the table.
void LibraryRefresh(App& app, LibraryWindowState& s) {
  // Taken before the entries are replaced, because afterwards the old row would point at some
  // other entry.
  RowKey keep = KeyOf(s);
  std::vector<Entry> entries;
  if (WithLibrary(app, [&](Library& lib) { entries = lib.Entries(); }, LibraryUse::Read)) {
    // The old rows point into the old entries.
    s.entries = std::move(entries);
    s.shown.clear();
    s.selected = -1;
  }
  ApplyView(s, keep);
}

// The set drops repeated names while the vector keeps the library's order. The result is empty
// when there is no library file or it cannot be read.
std::vector<std::string> LibraryTypes(App& app) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  WithLibrary(
      app,
      [&](Library& lib) {
        for (const auto& t : lib.Types())
          if (seen.insert(t).second) out.push_back(t);
      },
      LibraryUse::Read);
  return out;
}

namespace {
// The measurement of a table entry, read from the library; nothing (after a
// warning) when the library cannot be read or no longer holds it.
std::optional<library::Measurement> LoadEntry(App& app, const Entry& e) {
  std::optional<library::Measurement> m;
  if (!WithLibrary(app, [&](Library& lib) { m = lib.LoadMeasurement(e.id); }, LibraryUse::Read)) return std::nullopt;
  if (!m) app.warn("The measurement is no longer in the library.");
  return m;
}
}  // namespace

// A quick test goes to its own window and a measurement to the main window. The result is false
// when nothing was selected, the library could not be used, the entry is gone, or OpenMeasurement
// refused, for instance during heating.
bool LibraryOpenSelected(App& app, LibraryWindowState& s) {
  const Entry* e = Selected(s);
  if (!e) {
    app.warn("Select a measurement in the table first.");
    return false;
  }
  if (e->kind == Entry::Kind::QuickTest) {
    // Into its window, where "Report" prints it again.
    std::optional<library::QuickTest> q;
    if (!WithLibrary(app, [&](Library& lib) { q = lib.LoadQuickTest(e->id); })) return false;
    if (!q) {
      app.warn("The quick test is no longer in the library.");
      return false;
    }
    library::OpenQuickTest(app, e->tube, *q);
    return true;
  }
  const std::optional<library::Measurement> m = LoadEntry(app, *e);
  if (!m) return false;
  return library::OpenMeasurement(app, *m);
}

// A selected quick test is turned down with the same message as no selection, since LoadEntry
// reads the id as that of a measurement.
bool LibraryLoadSelectedAsStored(App& app, LibraryWindowState& s) {
  const Entry* e = Selected(s);
  if (!e || e->kind != Entry::Kind::Measurement) {
    app.warn("Select a measurement in the table first.");
    return false;
  }
  const std::optional<library::Measurement> m = LoadEntry(app, *e);
  if (!m) return false;
  library::LoadAsStored(app, *m);
  return true;
}

bool LibraryDeleteSelected(App& app, LibraryWindowState& s) {
  const Entry* e = Selected(s);
  if (!e) {
    app.warn("Select an entry in the table first.");
    return false;
  }
  if (!app.ask("Delete the " + LibraryEntryText(*e) + " of " + Name(*e) + " from " + e->takenAt +
               " from the library? This cannot be undone."))
    return false;
  // Copied out of the entry so that the deletion works on its own values and not through a pointer
  // into s.entries, which the refresh below replaces.
  auto kind = e->kind;
  auto id = e->id;
  bool ok = WithLibrary(app, [&](Library& lib) {
    if (kind == Entry::Kind::Measurement)
      lib.DeleteMeasurement(id);
    else
      lib.DeleteQuickTest(id);
  });
  // Runs after a failed deletion too, so the table shows what the library holds now if it can be
  // read. A deleted entry is not found again and the selection becomes -1.
  LibraryRefresh(app, s);
  return ok;
}

// Exports the rows as filtered and sorted in the table, working on copies so that the window's
// entries stay as they are. A cancelled dialog returns false without a message.
bool LibraryExportCsv(App& app, const LibraryWindowState& s) {
  std::string path = app.sv.dialog ? app.sv.dialog->save(kLibraryCsvFilter, app.workDir.string()) : std::string();
  if (path.empty()) return false;
  std::vector<Entry> rows;
  for (int i : s.shown) {
    rows.push_back(s.entries[i]);
    // Has to come before the spreadsheet step, so that the text put in here is treated as well.
    rows.back().what = LibraryEntryText(rows.back());  // as the table shows it
  }
  // Labels and notes are the user's text: never a formula in a spreadsheet.
  for (Entry& e : rows)
    for (std::string* t : {&e.tube.type, &e.tube.label, &e.tube.notes, &e.what, &e.summary}) *t = SpreadsheetText(*t);
  std::string error;
  if (!WriteFileAtomically(path, library::EntriesCsv(rows), error)) {
    app.warn("The table could not be written to " + path + ": " + error + ".");
    return false;
  }
  return true;
}

// Asks nothing of the user, so LibraryImportCsv can call it twice: first with skipBad false, then
// with skipBad true. The return value tells whether the library could be used; whether rows were
// stored is in result.saved.
bool LibraryImportTubeCsv(App& app, const std::string& path, const std::string& type, QuickKind kind,
                          bool skipBad, library::CsvImport& result) {
  // Cleared before the first check, so that an early return cannot leave the figures of an earlier
  // import behind.
  result = {};
  if (type.empty()) {
    app.warn("Choose the tube type of the tubes in the file.");
    return false;
  }
  // Far more than any box of tubes; refused before it is read.
  constexpr std::uintmax_t kMostBytes = 32u << 20;
  // If the size cannot be found, the limit is passed over and opening the file below reports the
  // problem.
  std::error_code ec;
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMostBytes) {
    app.warn("The file " + path + " is too large for a file of tubes (more than 32 MB); nothing has been imported.");
    return false;
  }
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      app.warn("The file " + path + " could not be read.");
      return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
      app.warn("The file " + path + " could not be read.");
      return false;
    }
    text = all.str();
  }
  return WithLibrary(app, [&](Library& lib) { result = library::ImportTubeCsv(lib, type, kind, text, skipBad); });
}

// Works in two passes. The first takes no bad rows; if it saves nothing and reports problems, the
// user sees them and may agree to a second pass that leaves those rows out. The file is read again
// for the second pass.
bool LibraryImportCsv(App& app, LibraryWindowState& s, const std::string& type, QuickKind kind) {
  if (type.empty()) {
    app.warn("Choose the tube type of the tubes in the file.");
    return false;
  }
  std::string path = app.sv.dialog ? app.sv.dialog->open(kLibraryCsvFilter, app.workDir.string()) : std::string();
  if (path.empty()) return false;
  library::CsvImport result;
  bool ok = LibraryImportTubeCsv(app, path, type, kind, false, result);
  if (ok && !result.saved && !result.problems.empty()) {
    // Lists the first bad rows; the rest are counted.
    const std::size_t shown = std::min<std::size_t>(result.problems.size(), 12);
    std::string list;
    for (std::size_t i = 0; i < shown; ++i) list += "\n" + library::ProblemText(result.problems[i]);
    if (result.problems.size() > shown)
      list += "\n... and " + std::to_string(result.problems.size() - shown) + " more";
    // Kept apart from result, which the second pass resets and fills again.
    const int good = result.good;
    if (!result.headerOk || good == 0) {
      app.warn("Nothing has been imported from " + path + ":" + list);
      ok = false;
    } else if (app.ask("Some rows of " + path + " are bad:" + list + "\n\nImport the " + std::to_string(good) +
                       " good rows without them?")) {
      ok = LibraryImportTubeCsv(app, path, type, kind, true, result);
    } else {
      ok = false;
    }
  }
  if (ok && result.saved)
    app.inform(std::to_string(result.imported) + " quick tests of " + type + " have been imported from " + path + ".");
  else if (ok && !result.saved && result.problems.empty())
    app.warn("The file " + path + " has no rows to import.");
  // Reached on every path after a file was chosen, including a refused second pass.
  LibraryRefresh(app, s);
  return ok && result.saved;
}

// s.matched goes to false first, so a refused or failed run leaves no result for the lines or the
// export to show. A missing library file still counts as a run: the match is then empty, and
// LibraryMatchLines says that there are no quick tests.
void LibraryRunMatch(App& app, LibraryWindowState& s, const std::function<bool(double)>& progress) {
  s.matched = false;
  if (s.matchType.empty()) {
    app.warn("Choose the tube type to match.");
    return;
  }
  if (s.matchFigures.empty()) {
    app.warn("Choose at least one figure to compare.");
    return;
  }
  // Written as "not above 0" because a comparison with NaN is false; this form refuses NaN too,
  // where "<= 0" would let it through.
  if (!(s.matchTolerance > 0) || s.matchTolerance > 100) {
    app.warn("The tolerance must be a number above 0 and at most 100 %.");
    return;
  }
  library::MatchOptions options;
  options.timeLimit = s.matchTimeLimit;
  options.progress = progress;
  // Emptied beforehand because the work below is skipped when there is no library file.
  s.match = {};
  s.matched = WithLibrary(
      app,
      [&](Library& lib) {
        s.match = library::MatchLibrary(lib, s.matchType, s.matchKind, s.matchFigures, s.matchSize, s.matchTolerance,
                                        options);
      },
      LibraryUse::Read);
}

std::vector<std::string> LibraryMatchLines(const LibraryWindowState& s) {
  std::vector<std::string> out;
  if (!s.matched) return out;
  const auto& m = s.match;
  // Takes an index into m.tubes, which is what both the set members and the left-over list hold. A
  // negative balance means that there is no section figure to show.
  auto label = [&](int i) {
    const auto& t = m.tubes[i];
    return t.balance >= 0 ? t.tube.label + " (sections " + Percent(t.balance) + ")" : t.tube.label;
  };
  if (m.tubes.empty()) {
    out.push_back("No " + std::string(s.matchKind == QuickKind::Triode ? "triode" : "pentode") +
                  " quick tests of " + s.matchType + " in the library.");
    return out;
  }
  out.push_back(std::to_string(m.result.sets.size()) + (s.matchSize == 4 ? " quads" : " pairs") + " of " +
                std::to_string(m.tubes.size()) + " tubes within " + Percent(s.matchTolerance) + ":");
  int n = 0;
  for (const auto& set : m.result.sets) {
    std::string line = "Set " + std::to_string(++n) + ", spread " + Percent(set.spread) + ": ";
    for (std::size_t k = 0; k < set.members.size(); ++k) line += (k ? ", " : "") + label(set.members[k]);
    out.push_back(line);
  }
  std::string left = "Left over: ";
  for (std::size_t k = 0; k < m.result.leftOver.size(); ++k) left += (k ? ", " : "") + label(m.result.leftOver[k]);
  if (m.result.leftOver.empty()) left += "none";
  out.push_back(left);
  // The order of these checks matters, as one message at most is added: a stopped search comes
  // first, then an unproven number of sets, then an unproven total spread. With none of the three
  // the result is proven and no remark follows.
  if (m.result.stopped)
    out.push_back("The matching stopped at its time limit or at \"Stop\": these are the best sets found by then.");
  else if (!m.result.countProven)
    out.push_back("These are the best sets found; a grouping with more sets has not been ruled out.");
  else if (!m.result.proven)
    out.push_back("No grouping has more sets; one with a smaller total spread has not been ruled out.");
  return out;
}

namespace {

// RFC 4180: a field with a comma, quote or line break is quoted, its
// quotes doubled.
std::string Csv(const std::string& f) {
  // Fields without special characters go out unchanged. A field such as 5" tall becomes "5"" tall"
  // with the outer quotes.
  if (f.find_first_of(",\"\r\n") == std::string::npos) return f;
  std::string q = "\"";
  for (char c : f) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// A number as a spreadsheet reads it anywhere: a point for the decimals,
// full precision.
std::string CsvNumber(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

// Writes one row per tube: first the members of each set, numbered from 1, then the left-over
// tubes. An empty text means that there is no result, and LibraryExportMatchCsv relies on that.
std::string LibraryMatchCsv(const LibraryWindowState& s) {
  if (!s.matched || s.match.tubes.empty()) return {};
  const auto& m = s.match;
  std::string out = "set,spread (%),type,label,section balance (%)";
  std::size_t values = 0;
  // The widest tube decides the number of value columns; row() fills the missing values of the
  // others with empty fields, so that every line has as many fields as the header.
  for (const auto& t : m.tubes) values = std::max(values, t.values.size());
  const std::size_t figures = s.matchFigures.size();
  for (std::size_t k = 0; k < values; ++k) {
    // The figure names repeat for each section. With 2 figures and 4 values, k = 2 gives 2 % 2 =
    // 0, the first figure, and 2 / 2 + 1 = section 2. Without figure names the columns are
    // numbered.
    const std::string name = figures ? s.matchFigures[k % figures] : "figure " + std::to_string(k + 1);
    out += "," + Csv(values > figures && figures ? name + " (section " + std::to_string(k / figures + 1) + ")" : name);
  }
  out += "\r\n";
  auto row = [&](const std::string& set, const std::string& spread, int i) {
    const auto& t = m.tubes[static_cast<std::size_t>(i)];
    out += Csv(set) + "," + spread + "," + Csv(t.tube.type) + "," + Csv(t.tube.label) + "," +
           (t.balance >= 0 ? CsvNumber(t.balance) : std::string());
    for (std::size_t k = 0; k < values; ++k) out += "," + (k < t.values.size() ? CsvNumber(t.values[k]) : "");
    out += "\r\n";
  };
  int n = 0;
  for (const auto& set : m.result.sets) {
    ++n;
    for (int i : set.members) row(std::to_string(n), CsvNumber(set.spread), i);
  }
  // Left-over tubes belong to no set, so their spread field stays empty.
  for (int i : m.result.leftOver) row("left over", "", i);
  return out;
}

bool LibraryExportMatchCsv(App& app, const LibraryWindowState& s) {
  const std::string csv = LibraryMatchCsv(s);
  if (csv.empty()) {
    app.warn("Run a match first: there is no result to export.");
    return false;
  }
  std::string path = app.sv.dialog ? app.sv.dialog->save(kLibraryCsvFilter, app.workDir.string()) : std::string();
  if (path.empty()) return false;
  std::string error;
  if (!WriteFileAtomically(path, csv, error)) {
    app.warn("The match could not be written to " + path + ": " + error + ".");
    return false;
  }
  return true;
}

// Presets come first and the library's other types follow, each name once. The built-in presets
// are put in beforehand, so the list is still useful without a library.
std::vector<std::string> SaveToLibraryTypes(App& app) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  std::vector<library::Preset> presets = library::BuiltInPresets();
  std::vector<std::string> stored;
  WithLibrary(
      app,
      [&](Library& lib) {
        presets = library::AllPresets(&lib);
        stored = lib.Types();
      },
      LibraryUse::Read);
  for (const auto& p : presets)
    if (seen.insert(p.name).second) out.push_back(p.name);
  for (const auto& t : stored)
    if (seen.insert(t).second) out.push_back(t);
  return out;
}

// The type last saved or chosen as a preset in this session wins over the library. Otherwise the
// entry with the greatest takenAt decides, compared as text; on a tie the first one found stays.
// The result is empty when there are no entries.
std::string ProposedLibraryType(App& app) {
  if (!app.lastLibraryType.empty()) return app.lastLibraryType;
  std::string newest, at;
  WithLibrary(
      app,
      [&](Library& lib) {
        for (const auto& e : lib.Entries())
          if (e.takenAt > at) at = e.takenAt, newest = e.tube.type;
      },
      LibraryUse::Read);
  return newest;
}

// The label "1" stands when there is no library file yet or it cannot be read.
std::string SuggestLibraryLabel(App& app, const std::string& type) {
  std::string label = "1";
  WithLibrary(app, [&](Library& lib) { label = lib.NextLabel(type); }, LibraryUse::Read);
  return label;
}

namespace {

// The shared end of both save functions: save runs while the library is open and returns the new
// id. If it throws, WithLibrary has already warned, and the remembered type stays as it was.
template <class Save>
bool SaveEntry(App& app, const std::string& type, const std::string& label, const char* what, Save&& save) {
  std::int64_t id = 0;
  if (!WithLibrary(app, [&](Library& lib) { id = save(lib); })) return false;
  app.lastLibraryType = type;
  app.inform("The " + std::string(what) + " has been saved to the library as " + type + " " + label + ".");
  return id > 0;
}

}  // namespace

// The measurement is collected before the library is opened, so having nothing to save does not
// touch the library.
bool SaveSweepToLibrary(App& app, const std::string& type, const std::string& label) {
  library::Measurement m;
  std::string problem;
  if (!library::MeasurementFromApp(app, m, problem)) {
    app.warn("Nothing saved to the library: " + problem + ".");
    return false;
  }
  return SaveEntry(app, type, label, "measurement", [&](Library& lib) {
    // The presets are read through the library that is already open, so the user's own types count
    // here too. A sweep has no quick test to pass, hence the null.
    int sections = library::SectionsFor(library::AllPresets(&lib), type, nullptr);
    return lib.SaveMeasurement(type, label, sections, std::move(m));
  });
}

bool SaveQuickTestToLibrary(App& app, QuickKind kind, const std::string& type, const std::string& label) {
  library::QuickTest q;
  std::string problem;
  if (!library::QuickTestFromApp(app, kind, q, problem)) {
    app.warn("Nothing saved to the library: " + problem + ".");
    return false;
  }
  const bool saved = SaveEntry(app, type, label, "quick test", [&](Library& lib) {
    // Must stay before the save, which moves q away.
    int sections = library::SectionsFor(library::AllPresets(&lib), type, &q);
    return lib.SaveQuickTest(type, label, sections, std::move(q));
  });
  if (saved) {
    // The window's report names the tube from now on.
    auto& w = app.ui;
    (kind == QuickKind::Triode ? w.frmQTtriode.strType : w.frmQTpentode.strType) = type;
    (kind == QuickKind::Triode ? w.frmQTtriode.strLabel : w.frmQTpentode.strLabel) = label;
  }
  return saved;
}

namespace {

// Starts from the built-in presets, so the quick-test windows still have their types when the
// library is missing or fails.
std::vector<library::Preset> Presets(App& app) {
  std::vector<library::Preset> presets = library::BuiltInPresets();
  WithLibrary(app, [&](Library& lib) { presets = library::AllPresets(&lib); }, LibraryUse::Read);
  return presets;
}

}  // namespace

// Returns false without a message when the type has no preset or its preset is of the other kind;
// the window's boxes are then left alone.
bool ChooseQuickTestPreset(App& app, QuickKind kind, const std::string& type) {
  auto presets = Presets(app);
  const library::Preset* p = library::FindPreset(presets, type);
  if (!p || p->kind != kind) return false;
  if (kind == QuickKind::Triode)
    library::ApplyPresetTriode(app, *p);
  else
    library::ApplyPresetPentode(app, *p);
  app.lastLibraryType = p->name;
  return true;
}

std::vector<std::string> QuickTestPresetNames(App& app, QuickKind kind) {
  std::vector<std::string> out;
  for (const auto& p : Presets(app))
    if (p.kind == kind) out.push_back(p.name);
  return out;
}

// The alias and the source are left out, with their separators, when empty; the heater voltage is
// shown for every preset found.
std::string QuickTestPresetNote(App& app, const std::string& type) {
  auto presets = Presets(app);
  const library::Preset* p = library::FindPreset(presets, type);
  if (!p) return {};
  std::string s = p->alias.empty() ? std::string() : p->alias + ", ";
  s += "Vf " + FieldText(p->vf) + " V";
  if (!p->source.empty()) s += "; " + p->source;
  return s;
}

bool KeepQuickTestPreset(App& app, QuickKind kind, const std::string& type) {
  if (type.empty()) {
    app.warn("Type the name of the tube type to keep the settings under.");
    return false;
  }
  const auto& q = app.st.qt;
  library::Preset p;
  p.name = type;
  p.kind = kind;
  p.source = "user preset";
  if (kind == QuickKind::Triode) {
    // A nominal anode current above 0 for the second system marks a double triode; at 0 the preset
    // is kept with one section.
    p.sections = q.dblQTTIa2Nom > 0 ? 2 : 1;
    p.va = q.dblQTTVa1;
    p.vg = q.dblQTTVg;
    p.ia = q.dblQTTIa1Nom;
    p.gm = q.dblQTTGmNom;
    p.ra = q.dblQTTRaNom;
    p.mu = q.dblQTTMuNom;
  } else {
    p.va = q.dblQTPVa;
    p.vs = q.dblQTPVs;
    p.vg = q.dblQTPVg;
    p.ia = q.dblQTPIaNom;
    p.is = q.dblQTPIsNom;
    p.gm = q.dblQTPGmNom;
    p.ra = q.dblQTPRaNom;
    p.mu = q.dblQTPMuNom;
  }
  // The heater is not a quick-test setting; a built-in type keeps its own.
  if (const auto* known = library::FindPreset(library::BuiltInPresets(), type)) {
    p.vf = known->vf;
    p.alias = known->alias;
  }
  return WithLibrary(app, [&](Library& lib) { lib.SavePreset(p); });
}

}  // namespace kelvaro
