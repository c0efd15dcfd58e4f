// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_app.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/tube_presets.h"

namespace kelvaro::library {
namespace {

// A row counts while its column 0 rounds to 1 or more, so 0.4, 0 and -1 all end a run of points.
bool Measured(const MeasurementMatrix& mx, int row) { return std::lround(mx(row, 0)) > 0; }

// Plain fields pass unchanged; a field like 5" tall becomes "5"" tall", so the inner quote can't
// end the field early.
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

// The result is cleared first, so a failed call leaves it empty rather than holding old data. The
// ids, date and set-up text stay at their defaults for the caller to fill.
bool MeasurementFromSession(const MeasurementSession& s, Measurement& out, std::string& problem) {
  const auto& mx = s.st.mx;
  out = {};
  // Stops at the first unmeasured row, so points after a gap are not taken, and never runs into
  // the stored set that begins at kStored.
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored && Measured(mx, r); ++r) {
    CurvePoint p;
    for (int c = 0; c < 7; ++c) p[c] = mx(r, c);
    out.curves.push_back(p);
  }
  if (out.curves.empty()) {
    problem = "there is no measured curve to save";
    return false;
  }
  out.measType = s.st.meas.intMeasType;
  out.hwVersion = s.st.cal.intVersion;
  for (int k = 1; k <= 10; ++k) out.calGains[k - 1] = s.st.cal.gain(k);
  return true;
}

// A preset wins even when the quick test shows otherwise; a null quick test simply falls through
// to 1.
int SectionsFor(const std::vector<Preset>& presets, const std::string& type, const QuickTest* qt) {
  if (const Preset* p = FindPreset(presets, type)) return p->sections;
  if (qt && qt->kind == QuickKind::Triode)
    for (const auto& f : qt->figures)
      if (f.section == 2 && f.name == "Ia" && f.value && *f.value > 0) return 2;
  return 1;
}

void LoadAsStored(MeasurementSession& s, const Measurement& m) {
  auto& mx = s.st.mx;
  // One row is held back for the end mark written below; points beyond this room are dropped.
  const int room = MeasurementMatrix::kDerived - MeasurementMatrix::kStored - 1;
  int n = std::min<int>(static_cast<int>(m.curves.size()), room);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 7; ++c) mx(MeasurementMatrix::kStored + i, c) = m.curves[i][c];
  // Ends the set here, so rows left from a longer set loaded earlier don't count as part of it.
  // With no curves the mark lands on the first row.
  mx(MeasurementMatrix::kStored + n, 0) = -1;
  Redraw(s);
}

MatchOutcome MatchLibrary(Library& lib, const std::string& type, QuickKind kind,
                          const std::vector<std::string>& figures, int setSize, double tolerancePercent,
                          const MatchOptions& options) {
  MatchOutcome out;
  auto tests = lib.LatestQuickTests(type, kind);
  // Both sections compare when some tube has a second section's figures; a
  // box of twin tubes brought in with one section's figures compares those.
  int sections = 1;
  for (const auto& [tube, qt] : tests)
    for (const auto& f : qt.figures)
      if (kind == QuickKind::Triode && tube.sections == 2 && f.section == 2 && f.value &&
          std::find(figures.begin(), figures.end(), f.name) != figures.end())
        sections = 2;
  // A missing figure becomes NaN, which MatchTubes treats as invalid: the tube stays in the list
  // but ends up left over.
  const double none = std::numeric_limits<double>::quiet_NaN();
  for (const auto& entry : tests) {
    // Named, not a structured binding: clang 14 cannot capture those.
    const auto& tube = entry.first;
    const auto& qt = entry.second;
    MatchTube t;
    t.tube = tube;
    auto value = [&](int section, const std::string& name) {
      for (const auto& f : qt.figures)
        if (f.section == section && f.name == name && f.value) return *f.value;
      return none;
    };
    // With two sections compared, a tube lacking second-section figures gets NaN there and joins
    // no set.
    for (int s = 1; s <= sections; ++s)
      for (const auto& name : figures) t.values.push_back(value(s, name));
    if (sections == 2 && tube.sections == 2) {
      // Unknown (-1) unless some chosen figure is there for both sections.
      for (const auto& name : figures) {
        double a = value(1, name), b = value(2, name), mean = (a + b) / 2;
        // Half the difference over the mean, the worst figure counting: 11 and 9 give 1 / 10, or
        // 10 %.
        if (std::isfinite(a) && std::isfinite(b) && mean != 0)
          t.balance = std::max(t.balance, std::fabs(a - b) / 2 / std::fabs(mean) * 100);
      }
    }
    out.tubes.push_back(std::move(t));
  }
  // Built in the order of out.tubes, because the result refers to tubes by index.
  std::vector<std::vector<double>> values;
  for (const auto& t : out.tubes) values.push_back(t.values);
  out.result = MatchTubes(values, setSize, tolerancePercent, options);
  return out;
}

std::string EntriesCsv(const std::vector<Entry>& entries) {
  std::string s = "type,label,sections,date,entry,figures,notes\r\n";
  for (const auto& e : entries) {
    s += CsvField(e.tube.type) + "," + CsvField(e.tube.label) + "," + std::to_string(e.tube.sections) + "," +
         CsvField(e.takenAt) + "," + CsvField(e.what) + "," + CsvField(e.summary) + "," + CsvField(e.tube.notes) +
         "\r\n";
  }
  return s;
}

}  // namespace kelvaro::library
