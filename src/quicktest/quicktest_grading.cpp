// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_grading.h"

#include <cmath>

#include "common/number_text.h"

namespace kelvaro {
namespace {

// The same threshold as the percentage of nominal: below 0.01 there is none.
constexpr double kNoNominal = 0.01;

// The section is named only when there is more than one to tell apart: "Ra" for a pentode, "Ra
// section 2" for a triode.
std::string Where(const QTFigure& f, int sections) {
  return sections > 1 ? f.name + " section " + std::to_string(f.section) : f.name;
}

}  // namespace

const QTFigure* QuickTestResult::find(int section, const std::string& name) const {
  for (const auto& f : figures)
    if (f.section == section && f.name == name) return &f;
  return nullptr;
}

// Names match exactly, case included: "gm" has a tolerance, while "Gm1", "Gms" and "mu2" fall
// through to -1, which GradeQuickTest takes as leave out.
double QTTolerances::of(const std::string& name) const {
  if (name == "Ia") return ia;
  if (name == "Is") return is;
  if (name == "Ra") return ra;
  if (name == "gm") return gm;
  if (name == "mu") return mu;
  return -1;
}

void QTTolerances::setAll(double percent) { ia = is = ra = gm = mu = percent; }

const QTFigureVerdict* QuickTestVerdict::find(int section, const std::string& name) const {
  for (const auto& f : figures)
    if (f.figure.section == section && f.figure.name == name) return &f;
  return nullptr;
}

QuickTestVerdict GradeQuickTest(const std::vector<QTFigure>& figures, const QTTolerances& tolerances) {
  QuickTestVerdict v;
  int sections = 1;
  // Ungraded figures count too, so a triode whose section 2 has no nominals still gets "section 1"
  // in its reasons.
  for (const auto& f : figures) sections = std::max(sections, f.section);
  for (const auto& f : figures) {
    const double tol = tolerances.of(f.name);
    // Written as a negated >= so that a NaN nominal is skipped as well.
    if (tol < 0 || !(f.nominal >= kNoNominal)) continue;
    QTFigureVerdict g;
    g.figure = f;
    g.graded = true;
    g.tolerance = tol;
    // Asked before the value, since a guarded figure has none and would otherwise be reported as
    // out of range.
    if (f.guarded) {
      g.reason = Where(f, sections) + " not measured: points left out to protect the tube";
    } else if (!f.value || !std::isfinite(*f.value)) {
      g.reason = Where(f, sections) + " out of range";
    } else {
      g.percent = *f.value / f.nominal * 100;
      // A hair of slack: 120 % of nominal is within 20 %, whatever the last bit.
      g.pass = std::fabs(g.percent - 100) <= tol + 1e-9;
      if (!g.pass)
        g.reason = Where(f, sections) + " " + FieldText(Decimals(g.percent, 0)) + " % of nominal, outside +/- " +
                   FieldText(Decimals(tol, 2)) + " %";
    }
    // Must come before the line below, which moves g away.
    if (!g.pass) v.reasons.push_back(g.reason);
    v.figures.push_back(std::move(g));
  }
  v.graded = !v.figures.empty();
  // With nothing graded there are no reasons either, so the empty list alone must not count as a
  // pass.
  v.pass = v.graded && v.reasons.empty();
  return v;
}

QuickTestVerdict GradeQuickTestResult(const QuickTestResult& r, const QTTolerances& tolerances) {
  return r.valid ? GradeQuickTest(r.figures, tolerances) : QuickTestVerdict{};
}

std::string VerdictText(const QuickTestVerdict& v) {
  if (!v.graded) return "- - -";
  return v.pass ? kQTPass : kQTFail;
}

}  // namespace kelvaro
