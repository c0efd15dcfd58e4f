// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_analysis.h"

#include <cmath>
#include <optional>
#include <vector>

#include "common/number_text.h"
#include "quicktest/quicktest_window_logic.h"

namespace kelvaro {
namespace {

std::string Fixed(double v, int n) { return FieldText(Decimals(v, n)); }

// A resistance dV over dI (mA), shown in ohm below 1 kohm and in kohm from
// there on. In range only up to 1 Mohm with a non-zero current difference.
// Returns false when out of range (the value label then reads "> 1M" and the
// unit label keeps its text).
bool ShowResistance(double dV, double dImA, Label& value, Label& unit, double& rk) {
  double dIA = dImA / 1000;
  if (!(std::fabs(dIA) * 1000000 >= std::fabs(dV) && dIA != 0)) {
    value.caption = "> 1M";
    return false;
  }
  double r = dV / dIA;
  rk = r / 1000;
  if (std::fabs(r) >= 1000) {
    value.caption = Fixed(rk, 2);
    unit.caption = "(kohm)";
  } else {
    value.caption = Fixed(r, 0);
    unit.caption = "(ohm)";
  }
  return true;
}

// A transconductance dI (mA) over dV, shown in mA/V from 1 mA/V on and in
// uA/V below. In range only up to 200 mA/V with a non-zero voltage difference.
bool ShowTransconductance(double dImA, double dV, Label& value, Label& unit, double& gm) {
  if (!(std::fabs(dV) * 200 >= std::fabs(dImA) && dV != 0)) {
    value.caption = "> 200";
    return false;
  }
  gm = dImA / dV;
  if (std::fabs(gm) >= 1) {
    value.caption = Fixed(gm, 2);
    unit.caption = "(mA/V)";
  } else {
    value.caption = Fixed(gm * 1000, 0);
    unit.caption = "(uA/V)";
  }
  return true;
}

// A current against its nominal: percentage label and bar. A negative reading
// would give a negative percentage; the bar stays inside its 0..150 range.
// Beyond 150 % the full bar alone would hide how far beyond: the bar then
// says it in its text.
void ShowCurrent(double ia, double nom, Label& proc, ProgressBar& bar) {
  double p = 0;
  proc.caption = CalNom(ia, nom, p);
  // The bar holds a single-precision value.
  float f = static_cast<float>(p);
  bar.value = f < 0 ? 0.0 : static_cast<double>(f);
  bar.text = p >= bar.max ? QTBarOverflowText(proc.caption) : std::string();
}

std::optional<double> If(bool ok, double v) { return ok ? std::optional<double>(v) : std::nullopt; }

struct TriodeSection {
  Label &ra, &raUnit, &raProc, &gm, &gmUnit, &gmProc, &mu, &muProc;
};

// Writes the section's labels; returns its figures at full precision.
std::vector<QTFigure> AnalyzeSection(const MeasurementMatrix& mx, int iCol, int vCol, const QuickTestSettings& q,
                                     TriodeSection s) {
  double dVa = mx(4, vCol) - mx(0, vCol);
  double dIa = mx(4, iCol) - mx(0, iCol);
  double dIg = mx(3, iCol) - mx(1, iCol);
  double dVg = mx(3, 4) - mx(1, 4);
  double unused = 0, rk = 0, gm = 0;
  bool valid = ShowResistance(dVa, dIa, s.ra, s.raUnit, rk);
  s.raProc.caption = valid ? CalNom(rk, q.dblQTTRaNom, unused) : "---";
  const bool raOk = valid;
  bool gmOk = ShowTransconductance(dIg, dVg, s.gm, s.gmUnit, gm);
  s.gmProc.caption = gmOk ? CalNom(gm, q.dblQTTGmNom, unused) : "---";
  valid = valid && gmOk;
  double mu = gm * rk;
  if (valid) {
    s.mu.caption = Fixed(mu, 0);
    s.muProc.caption = CalNom(mu, q.dblQTTMuNom, unused);
  } else {
    s.mu.caption = "N.A.";
    s.muProc.caption = "---";
  }
  return {{0, "Ra", If(raOk, rk), q.dblQTTRaNom},
          {0, "gm", If(gmOk, gm), q.dblQTTGmNom},
          {0, "mu", If(valid, mu), q.dblQTTMuNom}};
}

void Add(QuickTestResult& r, int section, std::vector<QTFigure> figures, bool graded) {
  for (auto& f : figures) {
    f.section = section;
    if (!graded) f.nominal = 0;
    r.figures.push_back(std::move(f));
  }
}

}  // namespace

std::string CalNom(double dblMeas, double dblNom, double& dblProc) {
  if (dblNom < 0.01) {
    dblProc = 0;
    return kQTNoValue;
  }
  double x = dblMeas / dblNom * 100;
  dblProc = x;
  std::string text = x > 999 ? std::string(">>>") : FieldText(Decimals(x, 0));
  if (x >= 150) dblProc = 150;
  return text;
}

void AnalyzeQTTMatrix(App& app) {
  EnsureTriodeLoaded(app);
  const auto& mx = app.st.mx;
  const auto& q = app.st.qt;
  auto& w = app.ui.frmQTtriode;
  double ia1 = mx(2, 1), ia2 = mx(2, 2);
  w.lblIa1.caption = Fixed(ia1, 2);
  w.lblIa2.caption = Fixed(ia2, 2);
  w.lblVa1.caption = Fixed(mx(2, 6), 1);
  w.lblVa2.caption = Fixed(mx(2, 5), 1);
  ShowCurrent(ia1, q.dblQTTIa1Nom, w.lblIa1Proc, w.ProgressBar1);
  ShowCurrent(ia2, q.dblQTTIa2Nom, w.lblIa2Proc, w.ProgressBar2);
  auto s1 = AnalyzeSection(mx, 1, 6, q,
                           {w.lblVa1Ia1, w.lblVa1Ia1ohm, w.lblRa1Proc, w.lblIa1Vg, w.lblIa1VgmA, w.lblGm1Proc,
                            w.lblMu1, w.lblMu1Proc});
  auto s2 = AnalyzeSection(mx, 2, 5, q,
                           {w.lblVa2Ia2, w.lblVa2Ia2ohm, w.lblRa2Proc, w.lblIa2Vg, w.lblIa2VgmA, w.lblGm2Proc,
                            w.lblMu2, w.lblMu2Proc});
  QuickTestResult r;
  r.valid = true;
  r.vf = mx(2, 3);
  Add(r, 1, {{0, "Va", mx(2, 6), 0}, {0, "Ia", ia1, q.dblQTTIa1Nom}}, true);
  Add(r, 1, std::move(s1), true);
  // Ra, gm and mu have one nominal for both sections; a type without a
  // nominal current of section 2 (a single triode) has no section 2 to grade.
  const bool second = q.dblQTTIa2Nom >= 0.01;
  Add(r, 2, {{0, "Va", mx(2, 5), 0}, {0, "Ia", ia2, q.dblQTTIa2Nom}}, second);
  Add(r, 2, std::move(s2), second);
  w.result = std::move(r);
  ShowVerdictTriode(app);
}

void AnalyzeQTPMatrix(App& app) {
  EnsurePentodeLoaded(app);
  const auto& mx = app.st.mx;
  const auto& q = app.st.qt;
  auto& w = app.ui.frmQTpentode;
  double ia = mx(1, 1), is = mx(1, 2);
  w.lblIa.caption = Fixed(ia, 2);
  w.lblIs.caption = Fixed(is, 2);
  w.lblVa.caption = Fixed(mx(1, 6), 1);
  w.lblVs.caption = Fixed(mx(1, 5), 1);
  ShowCurrent(ia, q.dblQTPIaNom, w.lblIaProc, w.ProgressBar1);
  ShowCurrent(is, q.dblQTPIsNom, w.lblIsProc, w.ProgressBar2);

  // Anode pair rows 3/4, grid pair rows 0/2, screen pair rows 5/6.
  double dVa = mx(4, 6) - mx(3, 6), dIaA = mx(4, 1) - mx(3, 1), dIsA = mx(4, 2) - mx(3, 2);
  double dVg = mx(2, 4) - mx(0, 4), dIaG = mx(2, 1) - mx(0, 1), dIsG = mx(2, 2) - mx(0, 2);
  double dVs = mx(6, 5) - mx(5, 5), dIaS = mx(6, 1) - mx(5, 1), dIsS = mx(6, 2) - mx(5, 2);

  double unused = 0, rk = 0, rsk = 0, gm1 = 0, gma = 0, gm2 = 0, gms = 0;
  bool mu1Ok = ShowResistance(dVa, dIaA, w.lblVaIa, w.lblVaIaohm, rk);
  const bool raOk = mu1Ok;
  w.lblRaProc.caption = mu1Ok ? CalNom(rk, q.dblQTPRaNom, unused) : "---";
  const bool gm1Ok = ShowTransconductance(dIaS, dVs, w.lblIaVs, w.lblIaVsmA, gm1);
  bool gmaOk = ShowTransconductance(dIaG, dVg, w.lblIaVg, w.lblIaVgmA, gma);
  w.lblGmProc.caption = gmaOk ? CalNom(gma, q.dblQTPGmNom, unused) : "---";
  mu1Ok = mu1Ok && gmaOk;
  const bool gm2Ok = ShowTransconductance(dIsA, dVa, w.lblIsVa, w.lblIsVamA, gm2);
  const bool rsOk = ShowResistance(dVs, dIsS, w.lblVsIs, w.lblVsIsohm, rsk);
  const bool gmsOk = ShowTransconductance(dIsG, dVg, w.lblIsVg, w.lblIsVgmA, gms);
  const bool mu2Ok = rsOk && gmsOk;
  if (mu1Ok) {
    w.lblMu1.caption = Fixed(gma * rk, 0);
    w.lblMuProc.caption = CalNom(gma * rk, q.dblQTPMuNom, unused);
  } else {
    w.lblMu1.caption = "N.A.";
    w.lblMuProc.caption = "---";
  }
  w.lblMu2.caption = mu2Ok ? Fixed(gms * rsk, 0) : "N.A.";

  QuickTestResult r;
  r.valid = true;
  r.vf = mx(1, 3);
  r.figures = {{1, "Va", mx(1, 6), 0},
               {1, "Vs", mx(1, 5), 0},
               {1, "Ia", ia, q.dblQTPIaNom},
               {1, "Is", is, q.dblQTPIsNom},
               {1, "Ra", If(raOk, rk), q.dblQTPRaNom},
               {1, "gm", If(gmaOk, gma), q.dblQTPGmNom},
               {1, "mu", If(mu1Ok, gma * rk), q.dblQTPMuNom},
               {1, "Gm1", If(gm1Ok, gm1), 0},
               {1, "Gm2", If(gm2Ok, gm2), 0},
               {1, "Rs", If(rsOk, rsk), 0},
               {1, "Gms", If(gmsOk, gms), 0},
               {1, "mu2", If(mu2Ok, gms * rsk), 0}};
  w.result = std::move(r);
  ShowVerdictPentode(app);
}

}  // namespace kelvaro

namespace kelvaro {
namespace {

void Mark(const QuickTestVerdict& v, int section, const char* name, Label& l) {
  const auto* f = v.find(section, name);
  l.caption = f ? (f->pass ? kQTPass : kQTFail) : "";
}

}  // namespace

std::string QTBarOverflowText(const std::string& percent) { return "beyond 150 %: " + percent + " %"; }

QuickTestVerdict TriodeVerdict(const FrmQTtriodeControls& w) {
  return w.result.valid ? GradeQuickTest(w.result.figures, w.tol) : QuickTestVerdict{};
}

QuickTestVerdict PentodeVerdict(const FrmQTpentodeControls& w) {
  return w.result.valid ? GradeQuickTest(w.result.figures, w.tol) : QuickTestVerdict{};
}

void ShowVerdictTriode(App& app) {
  auto& w = app.ui.frmQTtriode;
  const auto v = TriodeVerdict(w);
  Mark(v, 1, "Ia", w.lblIa1Pass);
  Mark(v, 2, "Ia", w.lblIa2Pass);
  Mark(v, 1, "Ra", w.lblRa1Pass);
  Mark(v, 2, "Ra", w.lblRa2Pass);
  Mark(v, 1, "gm", w.lblGm1Pass);
  Mark(v, 2, "gm", w.lblGm2Pass);
  Mark(v, 1, "mu", w.lblMu1Pass);
  Mark(v, 2, "mu", w.lblMu2Pass);
  w.lblVerdict.caption = VerdictText(v);
}

void ShowVerdictPentode(App& app) {
  auto& w = app.ui.frmQTpentode;
  const auto v = PentodeVerdict(w);
  Mark(v, 1, "Ia", w.lblIaPass);
  Mark(v, 1, "Is", w.lblIsPass);
  Mark(v, 1, "Ra", w.lblRaPass);
  Mark(v, 1, "gm", w.lblGmPass);
  Mark(v, 1, "mu", w.lblMuPass);
  w.lblVerdict.caption = VerdictText(v);
}

}  // namespace kelvaro
