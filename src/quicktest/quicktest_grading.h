// SPDX-License-Identifier: GPL-3.0-or-later
// The verdict of a quick test: each figure that has a nominal value passes
// when it lies within its tolerance of it, and the tube passes when every
// such figure does. The windows, their reports and JSON, the library and the
// lot test all grade with GradeQuickTest.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kelvaro {

// One figure of a quick test at full precision, in the library's fixed unit
// (mA, kohm, mA/V, none), with the nominal value it was compared with.
struct QTFigure {
  int section = 1;
  std::string name;             // "Va", "Ia", "Is", "Ra", "gm", "mu", "Gm1", ...
  std::optional<double> value;  // none when out of the analysis' range ("> 1M", "N.A.")
  double nominal = 0;           // below 0.01: none (as for the percentage)
  // The tube guard left points of the test out, so the figure was not
  // measured (a tube drawing that much at its test point is not good).
  bool guarded = false;
  // What the analysis made of the points as they stand, which the window and
  // the report still show when guarded (value is then none).
  std::optional<double> analysed;
  const std::optional<double>& shown() const { return guarded ? analysed : value; }
};

// What an analysis found at full precision; the window's labels and the
// report show it rounded.
struct QuickTestResult {
  bool valid = false;  // an analysis, or a stored test, filled it
  double vf = 0;       // heater voltage of the plan
  std::vector<QTFigure> figures;
  // The figure of that section and name, or nullptr.
  const QTFigure* find(int section, const std::string& name) const;
};

// Tolerances in % of nominal, one per graded figure. The currents and the
// transconductance are what a worn tube loses first and the usual tester
// limits are +/- 20 %; Ra and the screen current spread more between good
// tubes of one type, so they get +/- 30 %; mu, fixed by the geometry, 20 %.
struct QTTolerances {
  double ia = 20, is = 30, ra = 30, gm = 20, mu = 20;
  // The tolerance of a graded figure ("Ia", "Is", "Ra", "gm", "mu"), or a
  // negative value for a figure that is never graded.
  double of(const std::string& name) const;
  // Every figure the same (the lot's --tolerance).
  void setAll(double percent);
};

struct QTFigureVerdict {
  QTFigure figure;
  bool graded = false;  // it has a nominal value and is a graded figure
  double percent = 0;   // of nominal, when graded and measured
  double tolerance = 0;
  bool pass = false;
  std::string reason;  // why it failed, "" when it passed or was not graded
};

struct QuickTestVerdict {
  std::vector<QTFigureVerdict> figures;  // the graded ones, in the order given
  bool graded = false;  // at least one figure had a nominal value
  bool pass = false;    // graded, and every graded figure passed
  std::vector<std::string> reasons;
  // The verdict of that figure, or nullptr when it was not graded.
  const QTFigureVerdict* find(int section, const std::string& name) const;
};

inline constexpr const char* kQTPass = "PASS";
inline constexpr const char* kQTFail = "FAIL";

// Grades every figure named Ia, Is, Ra, gm or mu that has a nominal value: it
// passes when |value / nominal - 1| x 100 is at most its tolerance; a figure
// out of range fails.
QuickTestVerdict GradeQuickTest(const std::vector<QTFigure>& figures, const QTTolerances& tolerances);

// The verdict of a result with its tolerances; none for a result not filled.
QuickTestVerdict GradeQuickTestResult(const QuickTestResult& r, const QTTolerances& tolerances);

// "PASS", "FAIL", or "- - -" when nothing was graded.
std::string VerdictText(const QuickTestVerdict& v);

}  // namespace kelvaro
