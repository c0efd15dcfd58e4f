// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library_app.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/number_text.h"
#include "common/text_file.h"
#include "library/tube_presets.h"
#include "quicktest/quicktest_analysis.h"

namespace kelvaro::library {
namespace {

Figure Fig(int section, const char* name, const Label& value, const std::string& unit, const Label* percent) {
  Figure f;
  f.section = section;
  f.name = name;
  f.shown = value.caption;
  f.unit = unit;
  f.percent = percent ? percent->caption : std::string();
  // The number comes from the analysis' result (FullPrecision), never from
  // the caption.
  return f;
}

}  // namespace

std::string ResultName(const std::string& name) {
  if (name == "dIa/dVs") return "Gm1";
  if (name == "dIs/dVa") return "Gm2";
  if (name == "dIs/dVg") return "Gms";
  return name;
}

namespace {

// The values at full precision where the analysis kept them (the labels
// are rounded), and the verdict's tolerances with the settings.
void FullPrecision(QuickTest& out, const QuickTestResult& r, const QTTolerances& t, bool pentode) {
  if (!r.valid) return;
  // Each figure's number at full precision and in the library's one unit
  // per figure (mA, kohm, mA/V), so that tubes compare whatever unit the
  // window chose; none where the window shows none ("> 1M", "N.A.").
  for (auto& f : out.figures) {
    const QTFigure* x = r.find(f.section, ResultName(f.name));
    f.value = x ? x->value : std::nullopt;
  }
  out.settings.push_back({"Vh", r.vf});
  out.settings.push_back({"Ia tolerance %", t.ia});
  if (pentode) out.settings.push_back({"Is tolerance %", t.is});
  out.settings.push_back({"Ra tolerance %", t.ra});
  out.settings.push_back({"gm tolerance %", t.gm});
  out.settings.push_back({"mu tolerance %", t.mu});
}


std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

bool QuickTestFromApp(const App& app, QuickKind kind, QuickTest& out, std::string& problem) {
  out = {};
  out.kind = kind;
  const auto& q = app.st.qt;
  if (kind == QuickKind::Triode) {
    const auto& w = app.ui.frmQTtriode;
    if (!w.window.loaded || w.lblIa1.caption == kQTNoValue) {
      problem = "the triode quick test shows no result; run \"Test\" first";
      return false;
    }
    out.settings = {{"Va1", q.dblQTTVa1}, {"Va1 step %", q.dblQTTVa1Proc}, {"Va2", q.dblQTTVa2},
                    {"Va2 step %", q.dblQTTVa2Proc}, {"Vg", q.dblQTTVg}, {"Vg step %", q.dblQTTVgProc}};
    out.nominal = {{"Ia1", q.dblQTTIa1Nom}, {"Ia2", q.dblQTTIa2Nom}, {"Ra", q.dblQTTRaNom},
                   {"gm", q.dblQTTGmNom}, {"mu", q.dblQTTMuNom}};
    out.figures = {
        Fig(1, "Va", w.lblVa1, "(V)", nullptr),
        Fig(1, "Ia", w.lblIa1, "(mA)", &w.lblIa1Proc),
        Fig(1, "Ra", w.lblVa1Ia1, w.lblVa1Ia1ohm.caption, &w.lblRa1Proc),
        Fig(1, "gm", w.lblIa1Vg, w.lblIa1VgmA.caption, &w.lblGm1Proc),
        Fig(1, "mu", w.lblMu1, "", &w.lblMu1Proc),
        Fig(2, "Va", w.lblVa2, "(V)", nullptr),
        Fig(2, "Ia", w.lblIa2, "(mA)", &w.lblIa2Proc),
        Fig(2, "Ra", w.lblVa2Ia2, w.lblVa2Ia2ohm.caption, &w.lblRa2Proc),
        Fig(2, "gm", w.lblIa2Vg, w.lblIa2VgmA.caption, &w.lblGm2Proc),
        Fig(2, "mu", w.lblMu2, "", &w.lblMu2Proc),
    };
    FullPrecision(out, w.result, w.tol, false);
  } else {
    const auto& w = app.ui.frmQTpentode;
    if (!w.window.loaded || w.lblIa.caption == kQTNoValue) {
      problem = "the pentode quick test shows no result; run \"Test\" first";
      return false;
    }
    out.settings = {{"Va", q.dblQTPVa}, {"Va step %", q.dblQTPVaProc}, {"Vs", q.dblQTPVs},
                    {"Vs step %", q.dblQTPVsProc}, {"Vg", q.dblQTPVg}, {"Vg step %", q.dblQTPVgProc}};
    out.nominal = {{"Ia", q.dblQTPIaNom}, {"Is", q.dblQTPIsNom}, {"Ra", q.dblQTPRaNom},
                   {"gm", q.dblQTPGmNom}, {"mu", q.dblQTPMuNom}};
    out.figures = {
        Fig(1, "Va", w.lblVa, "(V)", nullptr),
        Fig(1, "Vs", w.lblVs, "(V)", nullptr),
        Fig(1, "Ia", w.lblIa, "(mA)", &w.lblIaProc),
        Fig(1, "Is", w.lblIs, "(mA)", &w.lblIsProc),
        Fig(1, "Ra", w.lblVaIa, w.lblVaIaohm.caption, &w.lblRaProc),
        Fig(1, "gm", w.lblIaVg, w.lblIaVgmA.caption, &w.lblGmProc),
        Fig(1, "mu", w.lblMu1, "", &w.lblMuProc),
        Fig(1, "dIa/dVs", w.lblIaVs, w.lblIaVsmA.caption, nullptr),
        Fig(1, "dIs/dVa", w.lblIsVa, w.lblIsVamA.caption, nullptr),
        Fig(1, "Rs", w.lblVsIs, w.lblVsIsohm.caption, nullptr),
        Fig(1, "dIs/dVg", w.lblIsVg, w.lblIsVgmA.caption, nullptr),
        Fig(1, "mu2", w.lblMu2, "", nullptr),
    };
    FullPrecision(out, w.result, w.tol, true);
  }
  return true;
}

int SectionsFor(const std::vector<Preset>& presets, const std::string& type, const QuickTest* qt) {
  if (const Preset* p = FindPreset(presets, type)) return p->sections;
  if (qt && qt->kind == QuickKind::Triode)
    for (const auto& f : qt->figures)
      if (f.section == 2 && f.name == "Ia" && f.value && *f.value > 0) return 2;
  return 1;
}

void LoadAsStored(App& app, const Measurement& m) {
  auto& mx = app.st.mx;
  const int room = MeasurementMatrix::kDerived - MeasurementMatrix::kStored - 1;
  int n = std::min<int>(static_cast<int>(m.curves.size()), room);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 7; ++c) mx(MeasurementMatrix::kStored + i, c) = m.curves[i][c];
  mx(MeasurementMatrix::kStored + n, 0) = -1;
  Redraw(app);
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
    for (int s = 1; s <= sections; ++s)
      for (const auto& name : figures) t.values.push_back(value(s, name));
    if (sections == 2 && tube.sections == 2) {
      // Unknown (-1) unless some chosen figure is there for both sections.
      for (const auto& name : figures) {
        double a = value(1, name), b = value(2, name), mean = (a + b) / 2;
        if (std::isfinite(a) && std::isfinite(b) && mean != 0)
          t.balance = std::max(t.balance, std::fabs(a - b) / 2 / std::fabs(mean) * 100);
      }
    }
    out.tubes.push_back(std::move(t));
  }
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
