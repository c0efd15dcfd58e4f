// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_report.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "common/file_writer.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "quicktest/quicktest_analysis.h"

namespace kelvaro {
namespace {

// A value as its box shows it: two decimals at most.
std::string BoxText(double v) { return QTFixed(v, 2); }

// A nominal counts only above 0.01 as its box shows it (the window shows a
// percentage from 0.01 on; the report is stricter).
bool HasNominal(double nominal) {
  double v = 0;
  // The comparison is made on the number read back from the text, so digits the box does not show
  // cannot make a nominal count.
  return ParseNumber(BoxText(nominal), v) && v > 0.01;
}

// A set-point with its stepping in % and in volts, as the boxes show them.
struct Setting {
  double v, proc, step;
};
Setting AnodeSetting(double v, double proc) { return {v, proc, v / 100 * proc}; }
// The grid set-point is normally negative: -2 V at 10 % gives a step of 0.2 V, not -0.2 V, so the
// line reads "+/- 0.2 V".
Setting GridSetting(double v, double proc) { return {v, proc, std::fabs(v / 100) * proc}; }

// "Va  : 250 (V)", column 30, "Swing +/- 25 V (10%)".
void Condition(TextWriter& t, const char* name, const Setting& s) {
  t.print(name).print(BoxText(s.v)).print(" (V)").tab(30);
  t.print("Swing +/- ").print(BoxText(s.step)).print(" V").print(" (").print(BoxText(s.proc)).print("%)").endLine();
}

// One figure as the window's labels show it: value, unit (the window's
// design unit while there is none) and percentage of nominal.
struct Shown {
  std::string value, unit, percent;
};

// A result that was never filled is treated like a missing figure, so the callers below have one
// nullptr case for both and print "- - -".
const QTFigure* FigureOf(const QuickTestResult& r, int section, const char* name) {
  return r.valid ? r.find(section, name) : nullptr;
}

// Takes shown() rather than value, so a guarded current still prints what the analysis found. The
// nominal comes from the caller, not from the figure, whose own is 0 in an ungraded section.
Shown Current(const QuickTestResult& r, int section, const char* name, double nominal) {
  const QTFigure* f = FigureOf(r, section, name);
  if (!f || !f->shown()) return {kQTNoValue, "(mA)", kQTNoValue};
  // CalNom also hands back a bar value, which a text report has no use for.
  double unused = 0;
  return {QTFixed(*f->shown(), 2), "(mA)", CalNom(*f->shown(), nominal, unused)};
}

// There are three outcomes: no figure gives "- - -" with the design unit; a figure out of range
// gives "> 1M" or "> 200", also with the design unit; otherwise `shown` picks the unit, so an Ra
// of 0.85 kohm becomes "850" and "(ohm)".
Shown Derived(const QuickTestResult& r, int section, const char* name, double nominal, const char* unit,
              QTShown (*shown)(const std::optional<double>&)) {
  const QTFigure* f = FigureOf(r, section, name);
  if (!f) return {kQTNoValue, unit, kQTNoValue};
  QTShown s = shown(f->shown());
  // The percentage is taken from the full-precision value in kohm or mA/V, not from the text, so a
  // switch to ohm or uA/V does not disturb it: 0.85 kohm against a nominal of 1 is 85 %.
  return {s.value, s.unit.empty() ? std::string(unit) : s.unit, ShownPercent(f->shown(), nominal)};
}

Shown Mu(const QuickTestResult& r, int section, const char* name, double nominal) {
  const QTFigure* f = FigureOf(r, section, name);
  if (!f) return {kQTNoValue, "(-)", kQTNoValue};
  // Out of range, this gives "N.A." as the value and "---" as the percentage.
  return {ShownMu(f->shown()), "(-)", ShownPercent(f->shown(), nominal)};
}

// A results line: Part A, column 30, Part B when the nominal counts, column
// 65, the formula (or one blank). A nominal below 0 means the line has none.
void Result(TextWriter& t, const char* name, const Shown& s, double nominal, const char* nomUnit,
            const char* formula) {
  t.print(name).print(s.value).print(" ").print(s.unit).tab(30);
  // The percentage in `s` is printed only here, so without a counting nominal it is dropped,
  // whatever text it holds.
  if (nominal >= 0 && HasNominal(nominal))
    t.print(s.percent).print(" % of nominal ").print(BoxText(nominal)).print(nomUnit);
  // The tab is outside the condition, so the formula has the same column with or without Part B.
  t.tab(65).print(formula).endLine();
}

constexpr double kNone = -1;

void Blank(TextWriter& t) { t.print(" ").endLine(); }

// After the lines above, which keep their places for whoever reads them by
// number: the tube, its heater voltage and the verdict with each graded
// figure.
void VerdictLines(TextWriter& t, const std::string& type, const std::string& label, const QuickTestResult& r,
                  const QuickTestVerdict& v) {
  t.print("Tube type: ").print(type).endLine();
  t.print("Label    : ").print(label).endLine();
  t.print("Vh       : ").print(r.valid ? FieldText(Decimals(r.vf, 2)) : std::string(kQTNoValue)).print(" (V)").endLine();
  t.print("Verdict  : ").print(VerdictText(v)).endLine();
  // Counts graded figures only, unlike GradeQuickTest: with section 1 alone graded the names stay
  // "Ia" and "Ra", with section 2 graded as well they become "Ia1" and "Ra2".
  int sections = 1;
  for (const auto& f : v.figures) sections = std::max(sections, f.figure.section);
  for (const auto& f : v.figures) {
    std::string name = f.figure.name;
    if (sections > 1) name += std::to_string(f.figure.section);
    // Pads to four characters so the colons line up, and never cuts a longer name. The explicit
    // size_t is needed because size() and the literal 4 differ in type.
    name.resize(std::max<std::size_t>(name.size(), 4), ' ');
    t.print("  ").print(name).print(": ").print(f.pass ? kQTPass : kQTFail);
    // Tests value, not shown(): the percentage belongs to the graded value, and a guarded figure
    // has none even when the results above print its analysed one.
    if (f.figure.value)
      t.print("  ").print(FieldText(Decimals(f.percent, 0))).print(" % of nominal");
    else
      t.print("  out of range");
    t.print(", tolerance +/- ").print(FieldText(Decimals(f.tolerance, 2))).print(" %").endLine();
  }
  Blank(t);
}

}  // namespace

std::string ReportDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so no static buffer is shared with other code.
  localtime_r(&now, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// Only builds the text; WriteQuickTestReport puts it in a file. Set-points and percentages use the
// settings `q`, while the verdict at the end uses the nominals stored with the figures in `r`.
std::string ComposeTriodeReport(const QuickTestSettings& q, const QuickTestResult& r, const QTTolerances& tol,
                                const QuickTestReportNames& names, const std::string& dateTime) {
  TextWriter t;
  t.print(dateTime).print("  Kelvaro3, GUI  V3.11  Triode Quick Test").endLine();
  Blank(t);
  t.print(names.title).endLine();
  Blank(t);
  struct Section {
    const char* heading;
    int number;
    Setting va;
    double iaNom;
  };
  // Only the anode setting and the Ia nominal differ between sections; the grid setting and the
  // nominals of Ra, gm and mu are shared. Both sections are printed even when section 2 is not
  // graded.
  const Section sections[] = {
      {"SECTION 1", 1, AnodeSetting(q.dblQTTVa1, q.dblQTTVa1Proc), q.dblQTTIa1Nom},
      {"SECTION 2", 2, AnodeSetting(q.dblQTTVa2, q.dblQTTVa2Proc), q.dblQTTIa2Nom},
  };
  for (const auto& s : sections) {
    t.print(s.heading).endLine();
    Blank(t);
    t.print("Test conditions:").endLine();
    Condition(t, "Va  : ", s.va);
    Condition(t, "Vg  : ", GridSetting(q.dblQTTVg, q.dblQTTVgProc));
    Blank(t);
    t.print("Test results:").endLine();
    Result(t, "Ia  : ", Current(r, s.number, "Ia", s.iaNom), s.iaNom, " (mA)", " ");
    Result(t, "Ra  : ", Derived(r, s.number, "Ra", q.dblQTTRaNom, "(kohm)", ShownResistance), q.dblQTTRaNom,
           " (kohm)", "Ra = dVa/dIa");
    Result(t, "Gm  : ", Derived(r, s.number, "gm", q.dblQTTGmNom, "(mA/V)", ShownTransconductance), q.dblQTTGmNom,
           " (mA/V)", "Gm = dIa/dVg");
    Result(t, "mu  : ", Mu(r, s.number, "mu", q.dblQTTMuNom), q.dblQTTMuNom, " (-)", "mu = Gm*Ra");
    Blank(t);
    Blank(t);
  }
  // Graded afresh from the result and `tol`, so the verdict follows the tolerances passed in.
  VerdictLines(t, names.type, names.label, r, GradeQuickTestResult(r, tol));
  return t.contents();
}

// A pentode has a single section, so each figure is looked up in section 1.
std::string ComposePentodeReport(const QuickTestSettings& q, const QuickTestResult& r, const QTTolerances& tol,
                                 const QuickTestReportNames& names, const std::string& dateTime) {
  TextWriter t;
  t.print(dateTime).print("  Kelvaro3, GUI  V3.11  Pentode Quick Test").endLine();
  Blank(t);
  t.print(names.title).endLine();
  Blank(t);
  t.print("Test conditions:").endLine();
  Condition(t, "Va  : ", AnodeSetting(q.dblQTPVa, q.dblQTPVaProc));
  Condition(t, "Vs  : ", AnodeSetting(q.dblQTPVs, q.dblQTPVsProc));
  Condition(t, "Vg  : ", GridSetting(q.dblQTPVg, q.dblQTPVgProc));
  Blank(t);
  t.print("Test results:").endLine();
  const auto R = ShownResistance;
  const auto G = ShownTransconductance;
  Result(t, "Ia  : ", Current(r, 1, "Ia", q.dblQTPIaNom), q.dblQTPIaNom, " (mA)", " ");
  // The printed names differ from the keys the figures are stored under: "Gma" is "gm" and "mu1"
  // is "mu". A wrong key finds nothing and prints "- - -".
  Result(t, "Gma : ", Derived(r, 1, "gm", q.dblQTPGmNom, "(mA/V)", G), q.dblQTPGmNom, " (mA/V)", "Gma = dIa/dVg");
  Result(t, "Ra  : ", Derived(r, 1, "Ra", q.dblQTPRaNom, "(ohm)", R), q.dblQTPRaNom, " (kohm)", "Ra  = dVa/dIa");
  Result(t, "mu1 : ", Mu(r, 1, "mu", q.dblQTPMuNom), q.dblQTPMuNom, " (-)", "mu1 = Gma*Ra");
  // This figure has no nominal: the 0 makes its percentage "- - -", and kNone keeps Part B off the
  // line.
  Result(t, "Gm1 : ", Derived(r, 1, "Gm1", 0, "(mA/V)", G), kNone, "", "Gm1 = dIa/dVs");
  Blank(t);
  Result(t, "Is  : ", Current(r, 1, "Is", q.dblQTPIsNom), q.dblQTPIsNom, " (mA)", " ");
  Result(t, "Gms : ", Derived(r, 1, "Gms", 0, "(mA/V)", G), kNone, "", " ");
  Result(t, "Rs  : ", Derived(r, 1, "Rs", 0, "(ohm)", R), kNone, "", "Rs  = dVs/dIs");
  Result(t, "mu2 : ", Mu(r, 1, "mu2", 0), kNone, "", "mu2 = Gms*Rs");
  Result(t, "Gm2 : ", Derived(r, 1, "Gm2", 0, "(mA/V)", G), kNone, "", "Gm2 = dIs/dVa");
  Blank(t);
  Blank(t);
  VerdictLines(t, names.type, names.label, r, GradeQuickTestResult(r, tol));
  return t.contents();
}

bool WriteQuickTestReport(MeasurementSession& s, QuickTestKind kind, const std::string& path,
                          const std::string& text) {
  // Each kind has its own append setting, so triode and pentode reports can be kept differently.
  const bool append = kind == QuickTestKind::Triode ? s.st.qt.blnQTTAppend : s.st.qt.blnQTPAppend;
  std::string error;
  bool ok = false;
  if (append) {
    TextWriter t;
    t.print(text);
    ok = t.append(path, error);
  } else {
    ok = WriteFileAtomically(path, text, error);
  }
  // Either way of writing leaves its reason in `error`; the user is warned here and the caller
  // gets false.
  if (!ok) s.warn("The report could not be written to " + path + ": " + error);
  return ok;
}

}  // namespace kelvaro
