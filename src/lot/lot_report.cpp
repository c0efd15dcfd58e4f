// SPDX-License-Identifier: GPL-3.0-or-later
#include "lot/lot_report.h"

#include <charconv>

#include "common/number_text.h"

namespace kelvaro {
namespace {

std::string Unit(const std::string& name) {
  if (name == "Ia" || name == "Is") return " (mA)";
  if (name == "gm") return " (mA/V)";
  if (name == "Ra") return " (kohm)";
  return "";
}

int Sections(const LotRun& lot) {
  return lot.preset().kind == library::QuickKind::Triode && lot.preset().sections == 2 ? 2 : 1;
}

std::string Shown(const QTFigure* f, int decimals) {
  return f && f->value ? FieldText(Decimals(*f->value, decimals)) : std::string("- - -");
}

// "1.21 (101 %)": the value as the window rounds it and its percentage.
std::string Cell(const LotTube& t, int section, const std::string& name) {
  const QTFigure* f = t.result.find(section, name);
  std::string s = Shown(f, name == "mu" ? 0 : 2);
  if (f && f->value && f->nominal >= 0.01) s += " (" + FieldText(Decimals(*f->value / f->nominal * 100, 0)) + " %)";
  return s;
}

std::string Csv(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string Joined(const std::vector<std::string>& v, const char* sep) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
  return s;
}

// Full precision, whatever the user's decimal separator: CSV readers want a
// point.
std::string Exact(double v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Verdict(const LotTube& t) { return t.verdict.graded ? VerdictText(t.verdict) : "not graded"; }

}  // namespace

std::vector<std::string> LotFigureNames(library::QuickKind kind) {
  if (kind == library::QuickKind::Pentode) return {"Ia", "gm", "Ra", "mu", "Is"};
  return {"Ia", "gm", "Ra", "mu"};
}

LotReport MakeLotReport(const LotRun& lot, const std::string& date) {
  LotReport r;
  r.type = lot.plan().type;
  r.title = "Lot test of " + r.type;
  r.date = date;
  r.conditions = lot.conditions();
  const int sections = Sections(lot);
  const auto names = LotFigureNames(lot.preset().kind);
  r.columns.push_back("Label");
  for (const auto& n : names) r.columns.push_back(n + Unit(n));
  r.columns.push_back("Verdict");
  r.columns.push_back("Reasons");
  for (const auto& t : lot.tubes()) {
    std::vector<std::string> row = {t.label};
    for (const auto& n : names) {
      std::string cell = Cell(t, 1, n);
      for (int s = 2; s <= sections; ++s) cell += " / " + Cell(t, s, n);
      row.push_back(cell);
    }
    row.push_back(Verdict(t));
    row.push_back(Joined(t.verdict.reasons, "; "));
    r.rows.push_back(std::move(row));
    r.stickers.push_back({t.label, r.type, Shown(t.result.find(1, "Ia"), 2) + " mA",
                          Shown(t.result.find(1, "gm"), 2) + " mA/V", Verdict(t)});
  }
  if (lot.sets().done) r.sets = lot.sets().lines;
  if (lot.skipped() > 0) r.conditions.push_back(std::to_string(lot.skipped()) + " tube(s) skipped");
  return r;
}

std::string LotCsv(const LotRun& lot) {
  const int sections = Sections(lot);
  const auto names = LotFigureNames(lot.preset().kind);
  std::string s = "type,label,date,verdict";
  for (int sec = 1; sec <= sections; ++sec)
    for (const auto& n : names) {
      std::string col = sections > 1 ? n + std::to_string(sec) : n;
      s += "," + col + Unit(n) + "," + col + " % of nominal";
    }
  s += ",reasons\r\n";
  for (const auto& t : lot.tubes()) {
    s += Csv(lot.plan().type) + "," + Csv(t.label) + "," + Csv(t.takenAt) + "," + Verdict(t);
    for (int sec = 1; sec <= sections; ++sec)
      for (const auto& n : names) {
        const QTFigure* f = t.result.find(sec, n);
        s += ",";
        if (f && f->value) s += Exact(*f->value);
        s += ",";
        if (f && f->value && f->nominal >= 0.01) s += Exact(*f->value / f->nominal * 100);
      }
    s += "," + Csv(Joined(t.verdict.reasons, "; ")) + "\r\n";
  }
  return s;
}

}  // namespace kelvaro
