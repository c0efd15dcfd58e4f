// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/quicktest_window_logic.h"

#include <cmath>
#include <string>

#include "common/number_text.h"
#include "files/file_choice.h"
#include "measure/measurement_run.h"
#include "measure/resets.h"
#include "windows/measure_controls.h"
#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_report.h"
#include "quicktest/quicktest_run.h"

namespace kelvaro {
namespace {

// A value as its text box shows it: two decimals at most.
std::string BoxText(double v) { return FieldText(Decimals(v, 2)); }

// Percentage of a step; a centre of 0 V has no percentage, so the one in use
// is kept (the caller then sets the step from it and reports an adjustment).
double StepPercent(double step, double centre, double keep, bool grid) {
  // Example: a 25 V step at 250 V is 10 %. A grid centre is usually negative, so its sign is
  // dropped: 0.5 V at -2 V is 25 %, not -25 %.
  if (centre == 0) return keep;
  double p = step / centre * 100;
  return grid ? std::fabs(p) : p;
}

// One voltage with its percentage and step in volts. `which` is 1 (centre),
// 2 (percentage) or 3 (step) of a field code; returns true when anything
// had to be adjusted.
bool CheckVoltage(int which, double box, double& v, double& p, double& s, VoltageRange r, bool grid) {
  // Changes v, p and s in place. The field that was typed leads and the others follow it; then the
  // step is cut so that both v + s and v - s stay inside the range.
  bool adjusted = false;
  // Percentage to volts: 10 % of 250 V is 25 V. For the grid the step is kept positive, so 10 % of
  // -2 V is 0.2 V.
  auto step = [&] { s = grid ? std::fabs(v / 100 * p) : v / 100 * p; };
  switch (which) {
    case 1:
      v = box;
      if (v < r.min) { v = r.min; adjusted = true; }
      if (v > r.max) { v = r.max; adjusted = true; }
      // A new centre keeps the percentage, not the volts: at 10 %, going from 250 V to 200 V
      // changes the step from 25 V to 20 V.
      step();
      break;
    case 2:
      p = box;
      if (p < 0) { p = 0; adjusted = true; }
      if (p > 100) { p = 100; adjusted = true; }
      step();
      break;
    default:
      s = box;
      if (s < 0) { s = 0; adjusted = true; }
      if (v == 0) {
        // A step cannot be turned into a percentage of 0 V: keep the
        // percentage and the step it gives.
        step();
        // The step at 0 V comes out as 0, so a typed step other than 0 counts as adjusted.
        if (s != box) adjusted = true;
      } else {
        p = StepPercent(s, v, p, grid);
      }
      break;
  }
  // Example with a maximum of 300 V: a centre of 290 V at 10 % asks for 319 V, so the step becomes
  // 10 V and the percentage about 3.45. A centre right on the limit is left with a step of 0.
  if (v + s > r.max) {
    s = r.max - v;
    p = StepPercent(s, v, p, grid);
    adjusted = true;
  }
  // Tested after the upper limit and with the step already cut there; this can only shorten it
  // further, so the upper limit still holds.
  if (v - s < r.min) {
    s = v - r.min;
    p = StepPercent(s, v, p, grid);
    adjusted = true;
  }
  // The caller uses this to decide on the message; the corrected values are already in place.
  return adjusted;
}

// Stores the typed value cut to 0..max, both ends allowed, and tells whether it was cut: with a
// max of 1000, 1200 is stored as 1000 and -5 as 0. The tolerances go through here too.
bool CheckNominal(double box, double& nom, double max) {
  nom = box;
  if (nom < 0) { nom = 0; return true; }
  if (nom > max) { nom = max; return true; }
  return false;
}

// What a field code refers to in one window.
struct FieldRef {
  // Stays null for a code that the window has no field for; CheckFields then does nothing.
  TextBox* box = nullptr;
  const char* quantity = "";
  double* value = nullptr;  // the member that the box shows
};

// Centres, percentages and nominal values live in the quick test state, while steps and tolerances
// live in the window's controls and go when it is unloaded. A code without a field here, such as
// kQTIsTol, gives an empty reference.
FieldRef TriodeField(App& app, int code) {
  auto& q = app.st.qt;
  auto& w = app.ui.frmQTtriode;
  switch (code) {
    case kQTVa1: return {&w.txtVa1, "Va1 (V)", &q.dblQTTVa1};
    case kQTVa1Proc: return {&w.txtVa1Proc, "Va1 stepping (%)", &q.dblQTTVa1Proc};
    case kQTVa1Step: return {&w.txtVa1Step, "Va1 stepping (V)", &w.dblVa1Step};
    case kQTVa2: return {&w.txtVa2, "Va2 (V)", &q.dblQTTVa2};
    case kQTVa2Proc: return {&w.txtVa2Proc, "Va2 stepping (%)", &q.dblQTTVa2Proc};
    case kQTVa2Step: return {&w.txtVa2Step, "Va2 stepping (V)", &w.dblVa2Step};
    case kQTVg: return {&w.txtVg, "Vg (V)", &q.dblQTTVg};
    case kQTVgProc: return {&w.txtVgProc, "Vg stepping (%)", &q.dblQTTVgProc};
    case kQTVgStep: return {&w.txtVgStep, "Vg stepping (V)", &w.dblVgStep};
    case kQTIa1Nom: return {&w.txtIa1Nom, "Nominal Ia1 (mA)", &q.dblQTTIa1Nom};
    case kQTIa2Nom: return {&w.txtIa2Nom, "Nominal Ia2 (mA)", &q.dblQTTIa2Nom};
    case kQTRaNom: return {&w.txtRaNom, "Nominal Ra (kohm)", &q.dblQTTRaNom};
    case kQTGmNom: return {&w.txtGmNom, "Nominal gm (mA/V)", &q.dblQTTGmNom};
    case kQTMuNom: return {&w.txtMuNom, "Nominal mu", &q.dblQTTMuNom};
    case kQTIaTol: return {&w.txtIaTol, "Tolerance of Ia (%)", &w.tol.ia};
    case kQTRaTol: return {&w.txtRaTol, "Tolerance of Ra (%)", &w.tol.ra};
    case kQTGmTol: return {&w.txtGmTol, "Tolerance of gm (%)", &w.tol.gm};
    case kQTMuTol: return {&w.txtMuTol, "Tolerance of mu (%)", &w.tol.mu};
    default: return {};
  }
}

// The codes are shared with the triode window: the Va1 codes mean Va here, the Va2 codes mean Vs,
// and the second nominal current is Is.
FieldRef PentodeField(App& app, int code) {
  auto& q = app.st.qt;
  auto& w = app.ui.frmQTpentode;
  switch (code) {
    case kQTVa1: return {&w.txtVa, "Va (V)", &q.dblQTPVa};
    case kQTVa1Proc: return {&w.txtVaProc, "Va stepping (%)", &q.dblQTPVaProc};
    case kQTVa1Step: return {&w.txtVaStep, "Va stepping (V)", &w.dblVaStep};
    case kQTVa2: return {&w.txtVs, "Vs (V)", &q.dblQTPVs};
    case kQTVa2Proc: return {&w.txtVsProc, "Vs stepping (%)", &q.dblQTPVsProc};
    case kQTVa2Step: return {&w.txtVsStep, "Vs stepping (V)", &w.dblVsStep};
    case kQTVg: return {&w.txtVg, "Vg (V)", &q.dblQTPVg};
    case kQTVgProc: return {&w.txtVgProc, "Vg stepping (%)", &q.dblQTPVgProc};
    case kQTVgStep: return {&w.txtVgStep, "Vg stepping (V)", &w.dblVgStep};
    case kQTIa1Nom: return {&w.txtIaNom, "Nominal Ia (mA)", &q.dblQTPIaNom};
    case kQTIa2Nom: return {&w.txtIsNom, "Nominal Is (mA)", &q.dblQTPIsNom};
    case kQTRaNom: return {&w.txtRaNom, "Nominal Ra (kohm)", &q.dblQTPRaNom};
    case kQTGmNom: return {&w.txtGmNom, "Nominal gm (mA/V)", &q.dblQTPGmNom};
    case kQTMuNom: return {&w.txtMuNom, "Nominal mu1", &q.dblQTPMuNom};
    case kQTIaTol: return {&w.txtIaTol, "Tolerance of Ia (%)", &w.tol.ia};
    case kQTIsTol: return {&w.txtIsTol, "Tolerance of Is (%)", &w.tol.is};
    case kQTRaTol: return {&w.txtRaTol, "Tolerance of Ra (%)", &w.tol.ra};
    case kQTGmTol: return {&w.txtGmTol, "Tolerance of gm (%)", &w.tol.gm};
    case kQTMuTol: return {&w.txtMuTol, "Tolerance of mu1 (%)", &w.tol.mu};
    default: return {};
  }
}

// The three voltages of a window and their members, in code order 2x, 3x, 4x.
struct Voltages {
  // Centre, percentage and step of each voltage. The members are filled by position in
  // CheckFieldsTriode and CheckFieldsPentode, so a change of order here must be made there as
  // well.
  double *v1, *p1, *s1, *v2, *p2, *s2, *g, *pg, *sg;
  // Indexed by the second digit of a 1x code less one.
  double* nominal[5];
};

// Shared body of both windows' CheckFields.
void CheckFields(App& app, int code, const FieldRef& f, const Voltages& x, void (*update)(App&)) {
  // Works in three stages: read the typed text, correct the member it stands for along with the
  // values tied to it, then have `update` write the boxes from the members.
  if (!f.box) return;
  double box = 0;
  if (!ParseNumber(f.box->text, box)) {
    app.warn(std::string(f.quantity) + " must be a number; the value in use is kept.");
    // The member has not been touched yet, so it still holds the value in use and can restore the
    // box.
    f.box->text = BoxText(*f.value);
    return;
  }
  // The ranges are looked up at each check, since they depend on the instrument version and on the
  // "Vg low" box of the main window.
  VoltageRange anode = QTAnodeRange(app.st.cal.intVersion);
  VoltageRange grid = QTGridRange(app.ui.Form1.ChkVglow.value);
  bool adjusted = false;
  // The tens digit picks the group and the units digit the field in it: 23 is group 2, field 3,
  // the step of the first voltage. Groups 1 and 5 are the nominal values and the tolerances.
  int group = code / 10, which = code % 10;
  if (group == 2) adjusted = CheckVoltage(which, box, *x.v1, *x.p1, *x.s1, anode, false);
  if (group == 3) adjusted = CheckVoltage(which, box, *x.v2, *x.p2, *x.s2, anode, false);
  if (group == 4) adjusted = CheckVoltage(which, box, *x.g, *x.pg, *x.sg, grid, true);
  // The transconductance has a limit of 100; the other nominal values may go up to 1000.
  if (group == 1 && which >= 1 && which <= 5)
    adjusted = CheckNominal(box, *x.nominal[which - 1], code == kQTGmNom ? 100 : 1000);
  if (group == 5) {
    // A tolerance is no bias range: it has its own message.
    if (CheckNominal(box, *f.value, 100)) app.warn(kQTToleranceMessage);
    update(app);
    return;
  }
  // Rewrites all the boxes, not just the one typed in, so text in another box that has not been
  // checked yet is replaced by its stored value. It runs before the message, so the corrected
  // values are already in the boxes.
  update(app);
  if (adjusted) app.warn(kQTAdjustedMessage);
}

// Accepts 11 to 15, 51 to 55, and 21 to 23, 31 to 33 and 41 to 43. This is the check on the digits
// only; whether a window has the field is settled in TriodeField and PentodeField.
bool KnownCode(int code) {
  int g = code / 10, w = code % 10;
  return ((g == 1 || g == 5) && w >= 1 && w <= 5) || ((g == 2 || g == 3 || g == 4) && w >= 1 && w <= 3);
}

// Sets the loaded flag as well, so the window must have gone through its Ensure function first:
// that one returns at once when the flag is set, and the boxes would stay unfilled.
void Show(WindowState& w) {
  w.loaded = true;
  w.visible = true;
}

}  // namespace

// Writes state to window only. The boxes show two decimals at most while the members keep their
// full precision, so reading a box back can lose digits.
void UpdateFieldsTriode(App& app) {
  auto& q = app.st.qt;
  auto& w = app.ui.frmQTtriode;
  // The steps are not kept in the quick test state: they are worked out again here from centre and
  // percentage. A typed step therefore lasts only through the percentage that CheckVoltage derives
  // from it.
  w.dblVa1Step = q.dblQTTVa1 / 100 * q.dblQTTVa1Proc;
  w.dblVa2Step = q.dblQTTVa2 / 100 * q.dblQTTVa2Proc;
  // The grid centre may be negative, the step may not: -2 V at 10 % gives 0.2 V.
  w.dblVgStep = std::fabs(q.dblQTTVg / 100) * q.dblQTTVgProc;
  w.txtVa1.text = BoxText(q.dblQTTVa1);
  w.txtVa1Proc.text = BoxText(q.dblQTTVa1Proc);
  w.txtVa1Step.text = BoxText(w.dblVa1Step);
  w.txtVa2.text = BoxText(q.dblQTTVa2);
  w.txtVa2Proc.text = BoxText(q.dblQTTVa2Proc);
  w.txtVa2Step.text = BoxText(w.dblVa2Step);
  w.txtVg.text = BoxText(q.dblQTTVg);
  w.txtVgProc.text = BoxText(q.dblQTTVgProc);
  w.txtVgStep.text = BoxText(w.dblVgStep);
  w.txtIa1Nom.text = BoxText(q.dblQTTIa1Nom);
  w.txtIa2Nom.text = BoxText(q.dblQTTIa2Nom);
  w.txtRaNom.text = BoxText(q.dblQTTRaNom);
  w.txtGmNom.text = BoxText(q.dblQTTGmNom);
  w.txtMuNom.text = BoxText(q.dblQTTMuNom);
  w.txtIaTol.text = BoxText(w.tol.ia);
  w.txtRaTol.text = BoxText(w.tol.ra);
  w.txtGmTol.text = BoxText(w.tol.gm);
  w.txtMuTol.text = BoxText(w.tol.mu);
}

// Same scheme as UpdateFieldsTriode, with Va and Vs in place of the two anode voltages and a
// tolerance for Is in addition.
void UpdateFieldsPentode(App& app) {
  auto& q = app.st.qt;
  auto& w = app.ui.frmQTpentode;
  w.dblVaStep = q.dblQTPVa / 100 * q.dblQTPVaProc;
  w.dblVsStep = q.dblQTPVs / 100 * q.dblQTPVsProc;
  // Taken without its sign, as in the triode window, to agree with the step that CheckVoltage
  // works out for the grid.
  w.dblVgStep = std::fabs(q.dblQTPVg / 100) * q.dblQTPVgProc;
  w.txtVa.text = BoxText(q.dblQTPVa);
  w.txtVaProc.text = BoxText(q.dblQTPVaProc);
  w.txtVaStep.text = BoxText(w.dblVaStep);
  w.txtVs.text = BoxText(q.dblQTPVs);
  w.txtVsProc.text = BoxText(q.dblQTPVsProc);
  w.txtVsStep.text = BoxText(w.dblVsStep);
  w.txtVg.text = BoxText(q.dblQTPVg);
  w.txtVgProc.text = BoxText(q.dblQTPVgProc);
  w.txtVgStep.text = BoxText(w.dblVgStep);
  w.txtIaNom.text = BoxText(q.dblQTPIaNom);
  w.txtIsNom.text = BoxText(q.dblQTPIsNom);
  w.txtRaNom.text = BoxText(q.dblQTPRaNom);
  w.txtGmNom.text = BoxText(q.dblQTPGmNom);
  w.txtMuNom.text = BoxText(q.dblQTPMuNom);
  w.txtIaTol.text = BoxText(w.tol.ia);
  w.txtIsTol.text = BoxText(w.tol.is);
  w.txtRaTol.text = BoxText(w.tol.ra);
  w.txtGmTol.text = BoxText(w.tol.gm);
  w.txtMuTol.text = BoxText(w.tol.mu);
}

void CheckFieldsTriode(App& app, int code) {
  // A code outside the known groups is dropped before it can load the window.
  if (!KnownCode(code)) return;
  // Must come before any box is read: loading replaces all the controls and fills them from the
  // stored values, so text put into a window that was not loaded is lost.
  EnsureTriodeLoaded(app);
  auto& q = app.st.qt;
  auto& w = app.ui.frmQTtriode;
  // The order follows the members of Voltages: centre, percentage and step three times over, then
  // the nominal values in the order of their codes.
  Voltages x{&q.dblQTTVa1, &q.dblQTTVa1Proc, &w.dblVa1Step, &q.dblQTTVa2, &q.dblQTTVa2Proc, &w.dblVa2Step,
             &q.dblQTTVg, &q.dblQTTVgProc, &w.dblVgStep,
             {&q.dblQTTIa1Nom, &q.dblQTTIa2Nom, &q.dblQTTRaNom, &q.dblQTTGmNom, &q.dblQTTMuNom}};
  CheckFields(app, code, TriodeField(app, code), x, &UpdateFieldsTriode);
  // A new tolerance grades the result on hand again without another test. The other fields leave
  // the marks as they are.
  if (code / 10 == 5) ShowVerdictTriode(app);
}

void CheckFieldsPentode(App& app, int code) {
  if (!KnownCode(code)) return;
  EnsurePentodeLoaded(app);
  auto& q = app.st.qt;
  auto& w = app.ui.frmQTpentode;
  // Vs takes the place of the second anode voltage and Is that of the second current, in line with
  // PentodeField.
  Voltages x{&q.dblQTPVa, &q.dblQTPVaProc, &w.dblVaStep, &q.dblQTPVs, &q.dblQTPVsProc, &w.dblVsStep,
             &q.dblQTPVg, &q.dblQTPVgProc, &w.dblVgStep,
             {&q.dblQTPIaNom, &q.dblQTPIsNom, &q.dblQTPRaNom, &q.dblQTPGmNom, &q.dblQTPMuNom}};
  CheckFields(app, code, PentodeField(app, code), x, &UpdateFieldsPentode);
  if (code / 10 == 5) ShowVerdictPentode(app);
}

// Gives the window fresh controls unless it is loaded already. That also resets its result,
// tolerances, tube type and label, so whatever is to be set in them must be set after this call.
void EnsureTriodeLoaded(App& app) {
  auto& w = app.ui.frmQTtriode;
  if (w.window.loaded) return;
  // The visibility is carried over the reset, so loading for a test or a check neither shows nor
  // hides the window.
  bool visible = w.window.visible;
  w = FrmQTtriodeControls{};
  w.window.loaded = true;
  w.window.visible = visible;
  UpdateFieldsTriode(app);
}

void EnsurePentodeLoaded(App& app) {
  auto& w = app.ui.frmQTpentode;
  if (w.window.loaded) return;
  bool visible = w.window.visible;
  w = FrmQTpentodeControls{};
  w.window.loaded = true;
  w.window.visible = visible;
  UpdateFieldsPentode(app);
}

// Result, tolerances, names and the append box go with the controls. Voltages, percentages and
// nominal values stay in the quick test state and fill the boxes at the next load.
void FrmQTtriode_Unload(App& app) { app.ui.frmQTtriode = FrmQTtriodeControls{}; }
void FrmQTpentode_Unload(App& app) { app.ui.frmQTpentode = FrmQTpentodeControls{}; }

void ShowQuickTestWindow(App& app) {
  // Type 1 is the triode test and type 2 the pentode test; with another value no window opens.
  if (app.st.qt.intQTtype == 1) {
    EnsureTriodeLoaded(app);
    Show(app.ui.frmQTtriode.window);
  } else if (app.st.qt.intQTtype == 2) {
    EnsurePentodeLoaded(app);
    Show(app.ui.frmQTpentode.window);
  }
}

namespace {

// The switch boxes: hide this window, untick its box, open the other test.
void SwitchQuickTest(App& app, WindowState& from, CheckBox& box, int type) {
  // The window is hidden but stays loaded, so its result is still there when the user switches
  // back.
  from.visible = false;
  // Unticked again so that the box is clear when this window is next shown.
  box.value = false;
  // Must be set before the call below, which picks the window by it.
  app.st.qt.intQTtype = type;
  ShowQuickTestWindow(app);
}

}  // namespace

void QTTChkPentode_Click(App& app) {
  SwitchQuickTest(app, app.ui.frmQTtriode.window, app.ui.frmQTtriode.chkPentode, 2);
}

void QTPChkTriode_Click(App& app) {
  SwitchQuickTest(app, app.ui.frmQTpentode.window, app.ui.frmQTpentode.chkTriode, 1);
}

namespace {

// A current against its nominal: value, percentage label and bar. A negative
// reading would give a negative percentage; the bar stays inside its 0..150
// range. Beyond 150 % the full bar alone would hide how far beyond: the bar
// then says it in its text.
void ShowCurrent(const QTFigure* f, double nom, Label& value, Label& proc, ProgressBar& bar) {
  // Without a figure or a value in it, the labels and the bar keep what they had.
  if (!f || !f->shown()) return;
  const double ia = *f->shown();
  value.caption = QTFixed(ia, 2);
  // CalNom returns the text for the label and puts the number for the bar into p.
  double p = 0;
  proc.caption = CalNom(ia, nom, p);
  // The bar holds a single-precision value.
  float fl = static_cast<float>(p);
  bar.value = fl < 0 ? 0.0 : static_cast<double>(fl);
  // Written each time, so the overflow text of an earlier reading disappears once the current is
  // back below the bar's maximum.
  bar.text = p >= bar.max ? QTBarOverflowText(proc.caption) : std::string();
}

void ShowVoltage(const QTFigure* f, Label& value) {
  if (f && f->shown()) value.caption = QTFixed(*f->shown(), 1);
}

// A resistance or transconductance: out of range, the unit label keeps its
// text. `proc` may be none (a figure without a nominal value).
void ShowDerived(const QTFigure* f, QTShown (*shown)(const std::optional<double>&), double nom, Label& value,
                 Label& unit, Label* proc) {
  // Only a figure absent from the result leaves the labels alone. One that is there without a
  // value still goes to the formatter, which supplies the text for that case.
  if (!f) return;
  const QTShown s = shown(f->shown());
  value.caption = s.value;
  if (!s.unit.empty()) unit.caption = s.unit;
  if (proc) proc->caption = ShownPercent(f->shown(), nom);
}

void ShowMu(const QTFigure* f, double nom, Label& value, Label* proc) {
  if (!f) return;
  value.caption = ShownMu(f->shown());
  if (proc) proc->caption = ShownPercent(f->shown(), nom);
}

void Mark(const QuickTestVerdict& v, int section, const char* name, Label& l) {
  // A figure that was not graded clears its label, so a mark from an earlier result cannot stay on
  // show.
  const auto* f = v.find(section, name);
  l.caption = f ? (f->pass ? kQTPass : kQTFail) : "";
}

}  // namespace

// Copies the append boxes of both windows, whichever is in use; a window that is not loaded counts
// with its default.
void TakeQuickTestSettings(App& app) {
  app.st.qt.blnQTTAppend = app.ui.frmQTtriode.chkAppend.value;
  app.st.qt.blnQTPAppend = app.ui.frmQTpentode.chkAppend.value;
}

void ShowResultTriode(App& app) {
  const auto& q = app.st.qt;
  auto& w = app.ui.frmQTtriode;
  const auto& r = w.result;
  // The labels are not cleared here: without a valid result they keep their earlier contents.
  if (!r.valid) return;
  // The labels of one section side by side, so that one loop serves both. The members are
  // references filled by position, so the rows of the table below must keep this order.
  struct Section {
    Label &va, &ia, &iaProc;
    ProgressBar& bar;
    double iaNom;
    Label &ra, &raUnit, &raProc, &gm, &gmUnit, &gmProc, &mu, &muProc;
  };
  const Section sections[] = {
      {w.lblVa1, w.lblIa1, w.lblIa1Proc, w.ProgressBar1, q.dblQTTIa1Nom, w.lblVa1Ia1, w.lblVa1Ia1ohm, w.lblRa1Proc,
       w.lblIa1Vg, w.lblIa1VgmA, w.lblGm1Proc, w.lblMu1, w.lblMu1Proc},
      {w.lblVa2, w.lblIa2, w.lblIa2Proc, w.ProgressBar2, q.dblQTTIa2Nom, w.lblVa2Ia2, w.lblVa2Ia2ohm, w.lblRa2Proc,
       w.lblIa2Vg, w.lblIa2VgmA, w.lblGm2Proc, w.lblMu2, w.lblMu2Proc},
  };
  for (int n = 1; n <= 2; ++n) {
    // Sections count from 1 in the result and from 0 in the table.
    const Section& s = sections[n - 1];
    ShowVoltage(r.find(n, "Va"), s.va);
    ShowCurrent(r.find(n, "Ia"), s.iaNom, s.ia, s.iaProc, s.bar);
    // Each section has a nominal current of its own, but both are compared with the same nominal
    // Ra, gm and mu.
    ShowDerived(r.find(n, "Ra"), ShownResistance, q.dblQTTRaNom, s.ra, s.raUnit, &s.raProc);
    ShowDerived(r.find(n, "gm"), ShownTransconductance, q.dblQTTGmNom, s.gm, s.gmUnit, &s.gmProc);
    ShowMu(r.find(n, "mu"), q.dblQTTMuNom, s.mu, &s.muProc);
  }
}

void ShowResultPentode(App& app) {
  const auto& q = app.st.qt;
  auto& w = app.ui.frmQTpentode;
  const auto& r = w.result;
  if (!r.valid) return;
  // The pentode result is read from section 1 alone.
  ShowCurrent(r.find(1, "Ia"), q.dblQTPIaNom, w.lblIa, w.lblIaProc, w.ProgressBar1);
  ShowCurrent(r.find(1, "Is"), q.dblQTPIsNom, w.lblIs, w.lblIsProc, w.ProgressBar2);
  ShowVoltage(r.find(1, "Va"), w.lblVa);
  ShowVoltage(r.find(1, "Vs"), w.lblVs);
  ShowDerived(r.find(1, "Ra"), ShownResistance, q.dblQTPRaNom, w.lblVaIa, w.lblVaIaohm, &w.lblRaProc);
  // This and the other figures without a percentage label pass a null label; the nominal value of
  // 0 is then not used.
  ShowDerived(r.find(1, "Gm1"), ShownTransconductance, 0, w.lblIaVs, w.lblIaVsmA, nullptr);
  ShowDerived(r.find(1, "gm"), ShownTransconductance, q.dblQTPGmNom, w.lblIaVg, w.lblIaVgmA, &w.lblGmProc);
  ShowDerived(r.find(1, "Gm2"), ShownTransconductance, 0, w.lblIsVa, w.lblIsVamA, nullptr);
  ShowDerived(r.find(1, "Rs"), ShownResistance, 0, w.lblVsIs, w.lblVsIsohm, nullptr);
  ShowDerived(r.find(1, "Gms"), ShownTransconductance, 0, w.lblIsVg, w.lblIsVgmA, nullptr);
  ShowMu(r.find(1, "mu"), q.dblQTPMuNom, w.lblMu1, &w.lblMuProc);
  ShowMu(r.find(1, "mu2"), 0, w.lblMu2, nullptr);
}

void AnalyzeQTTMatrix(App& app) {
  EnsureTriodeLoaded(app);
  // The call with matrix and state is the analysis itself, not this method again. Its result has
  // to be stored first, because both calls below read it from the window.
  app.ui.frmQTtriode.result = AnalyzeQTTMatrix(app.st.mx, app.st.qt);
  ShowResultTriode(app);
  ShowVerdictTriode(app);
}

void AnalyzeQTPMatrix(App& app) {
  EnsurePentodeLoaded(app);
  app.ui.frmQTpentode.result = AnalyzeQTPMatrix(app.st.mx, app.st.qt);
  ShowResultPentode(app);
  ShowVerdictPentode(app);
}

// Graded afresh from result and tolerances at each call and not stored, so the window's marks and
// QuickTestSummaryOf follow the tolerances in force.
QuickTestVerdict TriodeVerdict(const FrmQTtriodeControls& w) { return GradeQuickTestResult(w.result, w.tol); }

QuickTestVerdict PentodeVerdict(const FrmQTpentodeControls& w) { return GradeQuickTestResult(w.result, w.tol); }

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
  // The overall text comes from the same verdict as the single marks above, so the two agree.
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

namespace {

// The run of one window: the engine's test, then its caption, result and
// verdict. A refused run puts the main window's buttons back.
template <class W>
void DoMeasurement(App& app, QuickTestKind kind, W& w, void (*ensureLoaded)(App&), void (*showResult)(App&),
                   void (*showVerdict)(App&)) {
  // The main window's start button and bar follow the run.
  MainWindowEvents events(app);
  QuickTestRun run = RunQuickTest(app, kind, events);
  // Put back whatever the outcome, since StartTest has set it to "Wait!".
  w.cmdTest.caption = "Test";
  if (run.outcome == SweepOutcome::Refused) CommandUpdate(app);
  // A run without a valid result leaves the window's earlier result and its labels in place.
  if (!run.result.valid) return;
  // If the window was unloaded in the meantime, it is loaded again here. This must come before the
  // result is stored, because loading replaces the controls and the result with them.
  ensureLoaded(app);
  w.result = std::move(run.result);
  showResult(app);
  showVerdict(app);
}

template <class Run>
void StartTest(App& app, Button& cmdTest, Run run) {
  // A click that arrives while another loop services events starts nothing.
  if (app.st.intMeasStat != kReady || InMeasurementLoop(app)) {
    app.warn(kQTHeaterMessage);
    return;
  }
  // Taken before the state changes to measuring, and only once it is certain that a test may
  // start.
  TakeMeasureSettings(app);
  app.st.intMeasStat = kMeasuring;
  // The main window shows that a measurement is running (its Abort stops it).
  CommandUpdate(app);
  // Set before the run, which comes back only when the test is over; DoMeasurement then restores
  // "Test".
  cmdTest.caption = "Wait!";
  run(app);
}

// The one of the two windows `kind` names, handed to `use`.
template <class A, class Use>
auto WithWindow(A& app, QuickTestKind kind, Use use) {
  // `use` is called with either control type, so it must return the same type for both. A works
  // for App and const App alike, and the plain auto return hands back a copy, not a reference into
  // the window.
  return kind == QuickTestKind::Triode ? use(app.ui.frmQTtriode) : use(app.ui.frmQTpentode);
}

bool Report(App& app, QuickTestKind kind) {
  TakeQuickTestSettings(app);
  // Composed before the file is chosen, so the text and its time are those of the click, however
  // long the dialog stays open.
  const std::string text = QuickTestReportText(app, kind, ReportDateTime());
  const std::string path = ChooseFileToSave(app, "Kelvaro datafile (*.txt)|*.txt");
  // No file chosen: false is returned and nothing is written.
  if (path.empty()) return false;
  return WriteQuickTestReport(app, kind, path, text);
}

}  // namespace

void DoQTTMeasurement(App& app) {
  DoMeasurement(app, QuickTestKind::Triode, app.ui.frmQTtriode, &EnsureTriodeLoaded, &ShowResultTriode, &ShowVerdictTriode);
}

void DoQTPMeasurement(App& app) {
  DoMeasurement(app, QuickTestKind::Pentode, app.ui.frmQTpentode, &EnsurePentodeLoaded, &ShowResultPentode, &ShowVerdictPentode);
}

// The way into a test for both buttons. The window is loaded before its button is handed on,
// because loading later would replace the button and its caption.
void StartQuickTest(App& app, QuickTestKind kind) {
  TakeQuickTestSettings(app);
  if (kind == QuickTestKind::Triode) {
    EnsureTriodeLoaded(app);
    StartTest(app, app.ui.frmQTtriode.cmdTest, DoQTTMeasurement);
  } else {
    EnsurePentodeLoaded(app);
    StartTest(app, app.ui.frmQTpentode.cmdTest, DoQTPMeasurement);
  }
}

void SetQuickTestTolerance(App& app, QuickTestKind kind, double percent) {
  // Sets the members only: the boxes and the marks follow at their next update. The window should
  // be loaded already, as loading starts with fresh tolerances and drops one set earlier.
  WithWindow(app, kind, [percent](auto& w) { w.tol.setAll(percent); });
}

void SetQuickTestTube(App& app, QuickTestKind kind, const std::string& type) {
  // Belongs to the window's controls like the tolerances, so it too is lost when the window is
  // loaded or unloaded afterwards.
  WithWindow(app, kind, [&type](auto& w) { w.strType = type; });
}

void SetQuickTestLabel(App& app, QuickTestKind kind, const std::string& label) {
  WithWindow(app, kind, [&label](auto& w) { w.strLabel = label; });
}

std::string QuickTestLabel(const App& app, QuickTestKind kind) {
  return WithWindow(app, kind, [](const auto& w) { return w.strLabel; });
}

void SetQuickTestAppend(App& app, QuickTestKind kind, bool on) {
  // Changes the box only; TakeQuickTestSettings carries it into the quick test state when a test
  // starts or a report is made.
  WithWindow(app, kind, [on](auto& w) { w.chkAppend.value = on; });
}

// A copy of result, tolerances and names with the verdict worked out now, so later changes in the
// window do not reach it.
QuickTestSummary QuickTestSummaryOf(const App& app, QuickTestKind kind) {
  if (kind == QuickTestKind::Triode) {
    const auto& w = app.ui.frmQTtriode;
    return {w.result, TriodeVerdict(w), w.tol, w.strType, w.strLabel};
  }
  const auto& w = app.ui.frmQTpentode;
  return {w.result, PentodeVerdict(w), w.tol, w.strType, w.strLabel};
}

// The date and time come in as text, so the same result with the same text composes the same
// report. The title is read from the window's box, the type and label from its members.
std::string QuickTestReportText(const App& app, QuickTestKind kind, const std::string& dateTime) {
  return WithWindow(app, kind, [&](const auto& w) {
    const QuickTestReportNames names{w.txtTitle.text, w.strType, w.strLabel};
    return kind == QuickTestKind::Triode ? ComposeTriodeReport(app.st.qt, w.result, w.tol, names, dateTime)
                                         : ComposePentodeReport(app.st.qt, w.result, w.tol, names, dateTime);
  });
}

bool ReportTriode(App& app) { return Report(app, QuickTestKind::Triode); }
bool ReportPentode(App& app) { return Report(app, QuickTestKind::Pentode); }

void QTTCmdTest_Click(App& app) { StartQuickTest(app, QuickTestKind::Triode); }
void QTPCmdTest_Click(App& app) { StartQuickTest(app, QuickTestKind::Pentode); }

void QTTCmdReport_Click(App& app) { ReportTriode(app); }
void QTPCmdReport_Click(App& app) { ReportPentode(app); }

}  // namespace kelvaro
