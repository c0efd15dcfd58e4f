// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_report.h"

#include <algorithm>
#include <ctime>

#include "common/number_text.h"
#include "common/text_file.h"
#include "files/file_choice.h"
#include "quicktest/quicktest_analysis.h"

namespace kelvaro {
namespace {

// A nominal box counts only above 0.01 (the window shows a percentage from
// 0.01 on; the report is stricter). A text that is no number counts as none.
bool HasNominal(const TextBox& nom) {
  double v = 0;
  return ParseNumber(nom.text, v) && v > 0.01;
}

// "Va  : 250 (V)", column 30, "Swing +/- 25 V (10%)".
void Condition(TextWriter& t, const char* name, const TextBox& v, const TextBox& step, const TextBox& proc) {
  t.print(name).print(v.text).print(" (V)").tab(30);
  t.print("Swing +/- ").print(step.text).print(" V").print(" (").print(proc.text).print("%)").endLine();
}

// A results line: Part A, column 30, Part B when the nominal counts, column
// 65, the formula (or one blank).
void Result(TextWriter& t, const std::string& partA, const Label* proc, const TextBox* nom, const char* nomUnit,
            const char* formula) {
  t.print(partA).tab(30);
  if (proc && nom && HasNominal(*nom))
    t.print(proc->caption).print(" % of nominal ").print(nom->text).print(nomUnit);
  t.tab(65).print(formula).endLine();
}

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
  int sections = 1;
  for (const auto& f : v.figures) sections = std::max(sections, f.figure.section);
  for (const auto& f : v.figures) {
    std::string name = f.figure.name;
    if (sections > 1) name += std::to_string(f.figure.section);
    name.resize(std::max<std::size_t>(name.size(), 4), ' ');
    t.print("  ").print(name).print(": ").print(f.pass ? kQTPass : kQTFail);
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
  localtime_r(&now, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

std::string ComposeTriodeReport(const FrmQTtriodeControls& w, const std::string& dateTime) {
  TextWriter t;
  t.print(dateTime).print("  Kelvaro3, GUI  V3.11  Triode Quick Test").endLine();
  Blank(t);
  t.print(w.txtTitle.text).endLine();
  Blank(t);
  struct Section {
    const char* heading;
    const TextBox &va, &vaStep, &vaProc;
    const Label &ia, &iaProc;
    const TextBox& iaNom;
    const Label &ra, &raUnit, &raProc, &gm, &gmUnit, &gmProc, &mu, &muProc;
  };
  const Section sections[] = {
      {"SECTION 1", w.txtVa1, w.txtVa1Step, w.txtVa1Proc, w.lblIa1, w.lblIa1Proc, w.txtIa1Nom, w.lblVa1Ia1,
       w.lblVa1Ia1ohm, w.lblRa1Proc, w.lblIa1Vg, w.lblIa1VgmA, w.lblGm1Proc, w.lblMu1, w.lblMu1Proc},
      {"SECTION 2", w.txtVa2, w.txtVa2Step, w.txtVa2Proc, w.lblIa2, w.lblIa2Proc, w.txtIa2Nom, w.lblVa2Ia2,
       w.lblVa2Ia2ohm, w.lblRa2Proc, w.lblIa2Vg, w.lblIa2VgmA, w.lblGm2Proc, w.lblMu2, w.lblMu2Proc},
  };
  for (const auto& s : sections) {
    t.print(s.heading).endLine();
    Blank(t);
    t.print("Test conditions:").endLine();
    Condition(t, "Va  : ", s.va, s.vaStep, s.vaProc);
    Condition(t, "Vg  : ", w.txtVg, w.txtVgStep, w.txtVgProc);
    Blank(t);
    t.print("Test results:").endLine();
    Result(t, "Ia  : " + s.ia.caption + " (mA)", &s.iaProc, &s.iaNom, " (mA)", " ");
    Result(t, "Ra  : " + s.ra.caption + " " + s.raUnit.caption, &s.raProc, &w.txtRaNom, " (kohm)", "Ra = dVa/dIa");
    Result(t, "Gm  : " + s.gm.caption + " " + s.gmUnit.caption, &s.gmProc, &w.txtGmNom, " (mA/V)", "Gm = dIa/dVg");
    Result(t, "mu  : " + s.mu.caption + " (-)", &s.muProc, &w.txtMuNom, " (-)", "mu = Gm*Ra");
    Blank(t);
    Blank(t);
  }
  VerdictLines(t, w.strType, w.strLabel, w.result, TriodeVerdict(w));
  return t.contents();
}

std::string ComposePentodeReport(const FrmQTpentodeControls& w, const std::string& dateTime) {
  TextWriter t;
  t.print(dateTime).print("  Kelvaro3, GUI  V3.11  Pentode Quick Test").endLine();
  Blank(t);
  t.print(w.txtTitle.text).endLine();
  Blank(t);
  t.print("Test conditions:").endLine();
  Condition(t, "Va  : ", w.txtVa, w.txtVaStep, w.txtVaProc);
  Condition(t, "Vs  : ", w.txtVs, w.txtVsStep, w.txtVsProc);
  Condition(t, "Vg  : ", w.txtVg, w.txtVgStep, w.txtVgProc);
  Blank(t);
  t.print("Test results:").endLine();
  Result(t, "Ia  : " + w.lblIa.caption + " (mA)", &w.lblIaProc, &w.txtIaNom, " (mA)", " ");
  Result(t, "Gma : " + w.lblIaVg.caption + " " + w.lblIaVgmA.caption, &w.lblGmProc, &w.txtGmNom, " (mA/V)",
         "Gma = dIa/dVg");
  Result(t, "Ra  : " + w.lblVaIa.caption + " " + w.lblVaIaohm.caption, &w.lblRaProc, &w.txtRaNom, " (kohm)",
         "Ra  = dVa/dIa");
  Result(t, "mu1 : " + w.lblMu1.caption + " (-)", &w.lblMuProc, &w.txtMuNom, " (-)", "mu1 = Gma*Ra");
  Result(t, "Gm1 : " + w.lblIaVs.caption + " " + w.lblIaVsmA.caption, nullptr, nullptr, "", "Gm1 = dIa/dVs");
  Blank(t);
  Result(t, "Is  : " + w.lblIs.caption + " (mA)", &w.lblIsProc, &w.txtIsNom, " (mA)", " ");
  Result(t, "Gms : " + w.lblIsVg.caption + " " + w.lblIsVgmA.caption, nullptr, nullptr, "", " ");
  Result(t, "Rs  : " + w.lblVsIs.caption + " " + w.lblVsIsohm.caption, nullptr, nullptr, "", "Rs  = dVs/dIs");
  Result(t, "mu2 : " + w.lblMu2.caption + " (-)", nullptr, nullptr, "", "mu2 = Gms*Rs");
  Result(t, "Gm2 : " + w.lblIsVa.caption + " " + w.lblIsVamA.caption, nullptr, nullptr, "", "Gm2 = dIs/dVa");
  Blank(t);
  Blank(t);
  VerdictLines(t, w.strType, w.strLabel, w.result, PentodeVerdict(w));
  return t.contents();
}

namespace {

bool WriteReport(App& app, bool append, const std::string& text) {
  std::string path = ChooseFileToSave(app, "Kelvaro datafile (*.txt)|*.txt");
  if (path.empty()) return false;
  std::string error;
  bool ok = false;
  if (append) {
    TextWriter t;
    t.print(text);
    ok = t.append(path, error);
  } else {
    ok = WriteFileAtomically(path, text, error);
  }
  if (!ok) app.warn("The report could not be written to " + path + ": " + error);
  return ok;
}

}  // namespace

bool ReportTriode(App& app) {
  const auto& w = app.ui.frmQTtriode;
  return WriteReport(app, w.chkAppend.value, ComposeTriodeReport(w, ReportDateTime()));
}

bool ReportPentode(App& app) {
  const auto& w = app.ui.frmQTpentode;
  return WriteReport(app, w.chkAppend.value, ComposePentodeReport(w, ReportDateTime()));
}

}  // namespace kelvaro
