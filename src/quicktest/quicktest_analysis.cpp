// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_analysis.h"

#include <cmath>
#include <vector>

#include "common/number_text.h"

namespace kelvaro {
namespace {

// A resistance dV over dI (mA) in kohm. In range only up to 1 Mohm with a
// non-zero current difference.
std::optional<double> Resistance(double dV, double dImA) {
  double dIA = dImA / 1000;
  if (!(std::fabs(dIA) * 1000000 >= std::fabs(dV) && dIA != 0)) return std::nullopt;
  return dV / dIA / 1000;
}

// A transconductance dI (mA) over dV in mA/V. In range only up to 200 mA/V
// with a non-zero voltage difference.
std::optional<double> Transconductance(double dImA, double dV) {
  if (!(std::fabs(dV) * 200 >= std::fabs(dImA) && dV != 0)) return std::nullopt;
  return dImA / dV;
}

std::optional<double> Product(const std::optional<double>& a, const std::optional<double>& b) {
  return a && b ? std::optional<double>(*a * *b) : std::nullopt;
}

// Ra, gm and mu of one triode section.
std::vector<QTFigure> AnalyzeSection(const MeasurementMatrix& mx, int iCol, int vCol, const QuickTestSettings& q) {
  const auto ra = Resistance(mx(4, vCol) - mx(0, vCol), mx(4, iCol) - mx(0, iCol));
  const auto gm = Transconductance(mx(3, iCol) - mx(1, iCol), mx(3, 4) - mx(1, 4));
  return {{0, "Ra", ra, q.dblQTTRaNom}, {0, "gm", gm, q.dblQTTGmNom}, {0, "mu", Product(gm, ra), q.dblQTTMuNom}};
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

std::string QTBarOverflowText(const std::string& percent) { return "beyond 150 %: " + percent + " %"; }

std::string QTFixed(double v, int decimals) { return FieldText(Decimals(v, decimals)); }

QTShown ShownResistance(const std::optional<double>& kohm) {
  if (!kohm) return {"> 1M", ""};
  if (std::fabs(*kohm) >= 1) return {QTFixed(*kohm, 2), "(kohm)"};
  return {QTFixed(*kohm * 1000, 0), "(ohm)"};
}

QTShown ShownTransconductance(const std::optional<double>& mAPerV) {
  if (!mAPerV) return {"> 200", ""};
  if (std::fabs(*mAPerV) >= 1) return {QTFixed(*mAPerV, 2), "(mA/V)"};
  return {QTFixed(*mAPerV * 1000, 0), "(uA/V)"};
}

std::string ShownMu(const std::optional<double>& mu) { return mu ? QTFixed(*mu, 0) : std::string("N.A."); }

std::string ShownPercent(const std::optional<double>& v, double nominal) {
  double unused = 0;
  return v ? CalNom(*v, nominal, unused) : std::string("---");
}

QuickTestResult AnalyzeQTTMatrix(const MeasurementMatrix& mx, const QuickTestSettings& q) {
  QuickTestResult r;
  r.valid = true;
  r.vf = mx(2, 3);
  Add(r, 1, {{0, "Va", mx(2, 6), 0}, {0, "Ia", mx(2, 1), q.dblQTTIa1Nom}}, true);
  Add(r, 1, AnalyzeSection(mx, 1, 6, q), true);
  // Ra, gm and mu have one nominal for both sections; a type without a
  // nominal current of section 2 (a single triode) has no section 2 to grade.
  const bool second = q.dblQTTIa2Nom >= 0.01;
  Add(r, 2, {{0, "Va", mx(2, 5), 0}, {0, "Ia", mx(2, 2), q.dblQTTIa2Nom}}, second);
  Add(r, 2, AnalyzeSection(mx, 2, 5, q), second);
  return r;
}

QuickTestResult AnalyzeQTPMatrix(const MeasurementMatrix& mx, const QuickTestSettings& q) {
  // Anode pair rows 3/4, grid pair rows 0/2, screen pair rows 5/6.
  double dVa = mx(4, 6) - mx(3, 6), dIaA = mx(4, 1) - mx(3, 1), dIsA = mx(4, 2) - mx(3, 2);
  double dVg = mx(2, 4) - mx(0, 4), dIaG = mx(2, 1) - mx(0, 1), dIsG = mx(2, 2) - mx(0, 2);
  double dVs = mx(6, 5) - mx(5, 5), dIaS = mx(6, 1) - mx(5, 1), dIsS = mx(6, 2) - mx(5, 2);
  const auto ra = Resistance(dVa, dIaA);
  const auto gma = Transconductance(dIaG, dVg);
  const auto rs = Resistance(dVs, dIsS);
  const auto gms = Transconductance(dIsG, dVg);
  QuickTestResult r;
  r.valid = true;
  r.vf = mx(1, 3);
  r.figures = {{1, "Va", mx(1, 6), 0},
               {1, "Vs", mx(1, 5), 0},
               {1, "Ia", mx(1, 1), q.dblQTPIaNom},
               {1, "Is", mx(1, 2), q.dblQTPIsNom},
               {1, "Ra", ra, q.dblQTPRaNom},
               {1, "gm", gma, q.dblQTPGmNom},
               {1, "mu", Product(gma, ra), q.dblQTPMuNom},
               {1, "Gm1", Transconductance(dIaS, dVs), 0},
               {1, "Gm2", Transconductance(dIsA, dVa), 0},
               {1, "Rs", rs, 0},
               {1, "Gms", gms, 0},
               {1, "mu2", Product(gms, rs), 0}};
  return r;
}

}  // namespace kelvaro
