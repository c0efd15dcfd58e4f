// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tube_csv.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/number_text.h"
#include "library/library_app.h"
#include "library/tube_presets.h"

namespace kelvaro::library {
namespace {

// A column the file may have. Figures are per section; settings are the
// tube's.
struct Column {
  // Matched without regard to case in a header, but stored in this exact spelling as the figure's
  // or setting's name, which the export later compares against.
  const char* name;
  const char* unit;  // the figure's unit as the window shows it
  // True sends the value to the test's figures, false to its settings as a plain name and number.
  // Only figures may carry a section suffix.
  bool figure;
  bool pentodeOnly;
  bool negative;  // may be below 0
};

// The order here is also the column order of an exported file: figures first within each section,
// then the settings.
constexpr std::array<Column, 9> kColumns = {{
    {"Va", "(V)", true, false, false},
    {"Vs", "(V)", true, true, false},
    {"Ia", "(mA)", true, false, false},
    {"Is", "(mA)", true, true, false},
    {"gm", "(mA/V)", true, false, false},
    {"Ra", "(kohm)", true, false, false},
    {"mu", "", true, false, false},
    {"Vg", "", false, false, true},
    {"Vf", "", false, false, false},
}};

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for a
// negative char, which bytes of UTF-8 text can be.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// a and b close in on the half-open range to keep. For blank text a reaches b and the result is
// empty.
std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// A cell a spreadsheet would take for a formula gets an apostrophe before it.
bool LooksLikeFormula(std::string_view s) { return !s.empty() && std::string_view("=+-@").find(s[0]) != std::string_view::npos; }

// Undoes what Cell adds, so "'-12.5" becomes "-12.5" again. An apostrophe before anything but a
// formula character belongs to the text and stays.
std::string Unguard(std::string s) {
  if (s.size() >= 2 && s[0] == '\'' && LooksLikeFormula(std::string_view(s).substr(1))) s.erase(0, 1);
  return s;
}

// The apostrophe goes on before the quoting, so it ends up inside the quotes: =a,b is written as
// "'=a,b". Inner quotes are doubled, as the strict parser expects them.
std::string Cell(const std::string& raw) {
  std::string s = LooksLikeFormula(raw) ? "'" + raw : raw;
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The shortest text that reads back as the same double.
std::string Number(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The rows of a CSV text with the line each begins on. A row the parser
// cannot read (a stray quote) is reported and the reading goes on at the
// next line.
struct Row {
  // Counted from 1, and the line where the row starts, even if a quoted cell runs over several
  // lines.
  int line = 0;
  std::vector<std::string> cells;
};

class Reader {
 public:
  Reader() { Init(); }
  ~Reader() { csv_free(&p_); }
  // The parser struct owns a heap buffer that csv_free releases, so a copied Reader would free it
  // twice.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Feeds the parser one line at a time, so that line_ is right whenever a callback runs and an
  // error costs no more than the rest of that line. The parser keeps its state between calls, so a
  // quoted field may still span lines. The rows vector must outlive the call, as OnRow writes to
  // it through rows_.
  void Read(std::string_view text, std::vector<Row>& rows, std::vector<CsvProblem>& problems) {
    rows_ = &rows;
    std::size_t at = 0;
    line_ = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      end = end == std::string_view::npos ? text.size() : end + 1;
      ++line_;
      std::string_view chunk = text.substr(at, end - at);
      // A short count means the parser stopped at a bad quote. If cells of the row were already
      // read, the row's own first line is reported, otherwise the current one.
      if (csv_parse(&p_, chunk.data(), chunk.size(), OnField, OnRow, this) != chunk.size()) {
        problems.push_back({current_.cells.empty() ? line_ : current_.line,
                            "the quotes do not pair up (a quote inside a field must be doubled)"});
        Restart();
      }
      at = end;
    }
    // Hands over a last row that has no line break at its end. It fails when the text ends inside
    // a quoted field, and the half-read row is then dropped.
    if (csv_fini(&p_, OnField, OnRow, this) != 0) {
      problems.push_back({current_.cells.empty() ? line_ : current_.line, "a quoted field is not closed"});
      current_ = {};
    }
  }

 private:
  // CSV_STRICT makes a stray quote an error, CSV_STRICT_FINI does the same for a quote still open
  // at the end, and CSV_APPEND_NULL puts a terminating zero after each field.
  void Init() { csv_init(&p_, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL); }
  // A fresh parser forgets that it was inside a quoted field, and clearing current_ keeps cells
  // read before the error from being joined to the next row.
  void Restart() {
    csv_free(&p_);
    Init();
    current_ = {};
  }

  static void OnField(void* data, std::size_t len, void* self) {
    auto* r = static_cast<Reader*>(self);
    std::string cell(static_cast<const char*>(data) ? static_cast<const char*>(data) : "", len);
    if (r->current_.cells.empty())
      r->current_.line = r->line_ - static_cast<int>(std::count(cell.begin(), cell.end(), '\n'));
    r->current_.cells.push_back(std::move(cell));
  }
  static void OnRow(int, void* self) {
    auto* r = static_cast<Reader*>(self);
    r->rows_->push_back(std::move(r->current_));
    r->current_ = {};
  }

  csv_parser p_{};
  std::vector<Row>* rows_ = nullptr;
  Row current_;
  int line_ = 0;
};

// What a header cell names.
struct Slot {
  enum Kind { Label, TakenAt, Value } kind = Value;
  // Set only for a Value slot. It points into kColumns, so it stays valid for good.
  const Column* column = nullptr;
  int section = 0;  // 0 = no section given
};

bool ValidDate(const std::string& s) {
  // "YYYY-MM-DD HH:MM:SS"
  if (s.size() != 19) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 4 || i == 7) {
      if (c != '-') return false;
    } else if (i == 10) {
      if (c != ' ') return false;
    } else if (i == 13 || i == 16) {
      if (c != ':') return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // The loop above has shown these places to be digits, so std::stoi cannot throw and no value can
  // be negative.
  int month = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
  int hour = std::stoi(s.substr(11, 2)), minute = std::stoi(s.substr(14, 2)), second = std::stoi(s.substr(17, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59;
}

// The library's form of a date: "YYYY-MM-DD HH:MM:SS"; a date alone is
// midnight, and a "T" between date and time is taken for the blank.
std::optional<std::string> DateText(std::string s) {
  // The date alone is completed first, so both forms go through the same check: "2024-03-05"
  // becomes "2024-03-05 00:00:00".
  if (s.size() == 10) s += " 00:00:00";
  if (s.size() == 19 && s[10] == 'T') s[10] = ' ';
  if (!ValidDate(s)) return std::nullopt;
  return s;
}

}  // namespace

std::string ProblemText(const CsvProblem& p) { return "line " + std::to_string(p.line) + ": " + p.text; }

// Works in two stages: any fault in the header ends the reading before a data row is looked at,
// while a faulty data row is reported and the others are still read.
TubeCsv ReadTubeCsv(std::string_view text, QuickKind kind) {
  TubeCsv out;
  // A UTF-8 byte order mark would otherwise stick to the first header cell, and "label" would not
  // be recognised.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Row> rows;
  Reader reader;
  reader.Read(text, rows, out.problems);
  // Rows of blank cells only are blank lines.
  std::erase_if(rows, [](const Row& r) {
    return std::all_of(r.cells.begin(), r.cells.end(), [](const std::string& c) { return Trim(c).empty(); });
  });
  if (rows.empty()) {
    out.problems.insert(out.problems.begin(), {1, "the file has no header naming its columns"});
    return out;
  }

  const Row& head = rows[0];
  std::vector<Slot> slots;
  std::vector<std::string> seen;
  bool label = false, headerOk = true;
  // Notes a header fault but lets the loop go on, so that one pass reports every bad column.
  auto bad = [&](const std::string& text) {
    out.problems.push_back({head.line, text});
    headerOk = false;
  };
  for (const auto& raw : head.cells) {
    const std::string name = Trim(raw);
    const std::string low = Lower(name);
    Slot slot;
    if (low == "label") {
      slot.kind = Slot::Label;
      label = true;
    } else if (low == "taken_at") {
      slot.kind = Slot::TakenAt;
    } else {
      std::string base = low;
      // Only a last underscore followed by a single 1 or 2 is a section suffix: "ia_2" gives base
      // "ia" and section 2, while "ia_3" stays whole and is unknown.
      const auto under = low.rfind('_');
      if (under != std::string::npos && under + 2 == low.size() && (low.back() == '1' || low.back() == '2')) {
        slot.section = low.back() - '0';
        base = low.substr(0, under);
      }
      for (const auto& c : kColumns)
        if (Lower(c.name) == base) slot.column = &c;
      if (!slot.column) {
        bad("unknown column \"" + name +
            "\" (the columns are label, Ia, gm, Ra, mu, Is, Va, Vg, Vs, Vf and taken_at, and Ia_1, Ia_2 ... for "
            "each section)");
        // No slot is added here, so slots no longer line up with the cells. That does no harm
        // because headerOk is now false and the rows are not read.
        continue;
      }
      if (slot.column->pentodeOnly && kind == QuickKind::Triode) bad("\"" + name + "\" is a pentode figure");
      if (slot.section && (!slot.column->figure || kind == QuickKind::Pentode))
        bad("\"" + name + "\" has no sections");
    }
    // A column without a suffix counts as section 1, so "Ia" and "Ia_1" both give the key "Ia_1"
    // and clash as duplicates.
    const std::string key = slot.kind == Slot::Value
                                ? std::string(slot.column->name) + "_" + std::to_string(std::max(1, slot.section))
                                : low;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) bad("column \"" + name + "\" is there twice");
    seen.push_back(key);
    slots.push_back(slot);
  }
  if (!label) bad("no \"label\" column");
  if (!headerOk) return out;
  out.headerOk = true;

  for (std::size_t r = 1; r < rows.size(); ++r) {
    const Row& row = rows[r];
    std::vector<std::string> why;
    if (row.cells.size() > slots.size())
      why.push_back("it has " + std::to_string(row.cells.size()) + " cells, the header " +
                    std::to_string(slots.size()));
    Library::NewQuickTest t;
    t.test.kind = kind;
    bool anyFigure = false;
    // A row shorter than the header is accepted, its missing cells counting as not given. A longer
    // one was reported above, even if the extra cells are blank.
    for (std::size_t c = 0; c < slots.size() && c < row.cells.size(); ++c) {
      const Slot& slot = slots[c];
      // Trimmed twice: first so that the apostrophe is at the front for Unguard, then to drop
      // blanks that stood behind it.
      const std::string cell = Trim(Unguard(Trim(row.cells[c])));
      if (slot.kind == Slot::Label) {
        t.label = cell;
        continue;
      }
      // An empty cell means no value rather than zero, so nothing is stored for it.
      if (cell.empty()) continue;
      if (slot.kind == Slot::TakenAt) {
        if (auto d = DateText(cell))
          t.test.takenAt = *d;
        else
          why.push_back("taken_at \"" + cell + "\" is not a date as YYYY-MM-DD HH:MM:SS");
        continue;
      }
      const Column& col = *slot.column;
      const std::string name = Trim(head.cells[c]);
      double x = 0;
      // The finite check refuses infinities and NaN should the parsing yield them.
      if (!ParseNumber(cell, x) || !std::isfinite(x)) {
        why.push_back(name + " is not a number (\"" + cell + "\")");
        continue;
      }
      if (x < 0 && !col.negative) {
        why.push_back(name + " is below 0 (" + cell + ")");
        continue;
      }
      if (!col.figure) {
        t.test.settings.emplace_back(col.name, x);
        continue;
      }
      Figure f;
      f.section = std::max(1, slot.section);
      f.name = col.name;
      f.shown = FieldText(x);
      f.unit = col.unit;
      f.value = x;
      // Va and Vs are the voltages of the test, so a row holding nothing else has no result and is
      // refused below.
      anyFigure = anyFigure || (f.name != "Va" && f.name != "Vs");
      t.test.figures.push_back(std::move(f));
    }
    if (t.label.empty()) why.push_back("the label is empty");
    // Added only when nothing else is wrong, since a figure that failed to parse has already been
    // reported.
    if (!anyFigure && why.empty()) why.push_back("no figure (Ia, gm, Ra, mu or Is) is given");
    if (!why.empty()) {
      std::string text;
      // All faults of a row go into one problem, joined by "; ", and the row yields no test.
      for (const auto& w : why) text += (text.empty() ? "" : "; ") + w;
      out.problems.push_back({row.line, text});
      continue;
    }
    // Figures in the order a quick test keeps them: section by section.
    std::stable_sort(t.test.figures.begin(), t.test.figures.end(),
                     [](const Figure& a, const Figure& b) { return a.section < b.section; });
    out.tests.push_back(std::move(t));
    // Kept in step with tests: lines[i] is where tests[i] begins.
    out.lines.push_back(row.line);
  }
  // Parser errors were gathered before the row errors, so sorting merges the two by line. Being
  // stable, it keeps the order of problems on the same line.
  std::stable_sort(out.problems.begin(), out.problems.end(),
                   [](const CsvProblem& a, const CsvProblem& b) { return a.line < b.line; });
  return out;
}

// Writes a column only if some test has a value for it. The _1 and _2 suffixes appear only when a
// test has a section 2 value; otherwise section 1 goes out under the bare name.
std::string TubeCsvText(const std::vector<std::pair<Tube, QuickTest>>& tests, QuickKind kind) {
  // The columns any test has a value for.
  bool two = false;
  for (const auto& [tube, q] : tests)
    for (const auto& f : q.figures) two = two || (f.section == 2 && f.value);
  struct Out {
    const Column* column;
    int section;
  };
  // Section 0 marks a setting, which gets no suffix. With two sections the header can read
  // label,taken_at,Ia_1,gm_1,Ia_2,gm_2,Vg.
  std::vector<Out> cols;
  auto has = [&](const Column& c, int section) {
    for (const auto& [tube, q] : tests) {
      if (c.figure) {
        for (const auto& f : q.figures)
          if (f.name == c.name && f.section == section && f.value) return true;
      } else {
        for (const auto& [name, v] : q.settings)
          if (name == c.name) return true;
      }
    }
    return false;
  };
  for (int s = 1; s <= (two ? 2 : 1); ++s)
    for (const auto& c : kColumns)
      if (c.figure && (kind == QuickKind::Pentode || !c.pentodeOnly) && has(c, s)) cols.push_back({&c, s});
  for (const auto& c : kColumns)
    if (!c.figure && has(c, 0)) cols.push_back({&c, 0});

  std::string s = "label,taken_at";
  for (const auto& c : cols) s += "," + std::string(c.column->name) + (two && c.section ? "_" + std::to_string(c.section) : "");
  s += "\r\n";
  for (const auto& [tube, q] : tests) {
    s += Cell(tube.label) + "," + Cell(q.takenAt);
    for (const auto& c : cols) {
      std::optional<double> v;
      if (c.column->figure) {
        for (const auto& f : q.figures)
          if (f.name == c.column->name && f.section == c.section && f.value) v = f.value;
      } else {
        for (const auto& [name, x] : q.settings)
          if (name == c.column->name) v = x;
      }
      // A missing value leaves the field empty, which the reader skips. Numbers pass through Cell
      // too, so a negative one gets the apostrophe that Unguard takes off on import.
      s += "," + (v ? Cell(Number(*v)) : std::string());
    }
    s += "\r\n";
  }
  return s;
}

// Without skipBad a single problem keeps the whole file out. With it the good rows are saved, but
// a bad header still stops everything. The counts and problems are filled in either way, so the
// caller can show them when saved is false.
CsvImport ImportTubeCsv(Library& lib, const std::string& type, QuickKind kind, std::string_view text, bool skipBad) {
  CsvImport out;
  TubeCsv csv = ReadTubeCsv(text, kind);
  out.problems = csv.problems;
  out.good = static_cast<int>(csv.tests.size());
  out.headerOk = csv.headerOk;
  if (!csv.headerOk || (!csv.problems.empty() && !skipBad) || csv.tests.empty()) return out;
  const auto presets = AllPresets(&lib);
  // The reader has no access to the library's presets, so the section count is settled here,
  // before the tests are handed over in one call.
  for (auto& t : csv.tests) t.sections = SectionsFor(presets, type, &t.test);
  lib.SaveQuickTests(type, csv.tests);
  out.imported = static_cast<int>(csv.tests.size());
  out.saved = true;
  return out;
}

std::string ExportTubeCsv(Library& lib, const std::string& type, QuickKind kind) {
  std::vector<std::pair<Tube, QuickTest>> tests;
  for (const auto& e : lib.Entries()) {
    if (e.kind != Entry::Kind::QuickTest || e.tube.type != type) continue;
    // The entry is loaded in full because its kind of quick test is known only from the test
    // itself. One that cannot be found is left out.
    auto q = lib.LoadQuickTest(e.id);
    if (q && q->kind == kind) tests.emplace_back(e.tube, std::move(*q));
  }
  // At most 15 digits are taken as a number, which fits a long long, so std::stoll below cannot
  // throw.
  auto numeric = [](const std::string& s) {
    return !s.empty() && s.size() < 16 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::stable_sort(tests.begin(), tests.end(), [&](const auto& a, const auto& b) {
    const auto &la = a.first.label, &lb = b.first.label;
    if (la != lb) {
      if (numeric(la) && numeric(lb)) return std::stoll(la) < std::stoll(lb);
      return la < lb;
    }
    if (a.second.takenAt != b.second.takenAt) return a.second.takenAt < b.second.takenAt;
    return a.second.id < b.second.id;
  });
  return TubeCsvText(tests, kind);
}

}  // namespace kelvaro::library
