// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/model_window_logic.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/number_text.h"
#include "common/text_file.h"
#include "model/measured_family.h"
#include "model/spice_export.h"

namespace kelvaro {
namespace {

constexpr const char* kSpiceFilter = "SPICE model (*.lib)|*.lib";

// Errors and currents with 4 significant digits: enough to judge a fit.
std::string Ma(double v) {
  // The %.4g format drops trailing zeros and turns to an exponent for large values: 12.3456 gives
  // "12.35 mA", 12345.6 gives "1.235e+04 mA".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return std::string(buf) + " mA";
}

// "Automatic" first, then the laws in their order.
void FillLawList(FrmModelControls& u) {
  // Assigning the list drops earlier entries, so a second call does not double the laws.
  // "Automatic" takes index 0, which puts law i of TubeLaws() at index i + 1; ChosenLaw and
  // ShowModelWindow rely on that shift.
  u.cboModel.items = {kModelAutomatic};
  for (const auto& l : TubeLaws()) u.cboModel.items.push_back(l.caption);
  u.cboModel.select(0);
}

// The chosen law; none for "Automatic".
std::optional<TubeLaw> ChosenLaw(const FrmModelControls& u) {
  const auto& laws = TubeLaws();
  // Undoes the shift of FillLawList: entry 1 is laws[0]. Entry 0 ("Automatic") gives -1 and an
  // empty selection (-1) gives -2, and both end as no law.
  const int i = u.cboModel.listIndex - 1;
  if (i >= 0 && i < static_cast<int>(laws.size())) return laws[i].law;
  return std::nullopt;
}

// Three significant digits, so 3.14159 gives "3.14 %"; the doubled percent sign in the format
// prints one.
std::string Percent(double v) {
  char pc[32];
  std::snprintf(pc, sizeof pc, "%.3g %%", v);
  return pc;
}

// The line break goes before each line once there is text, so nothing trails at the end; no lines
// give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += (s.empty() ? "" : "\n") + l;
  return s;
}

}  // namespace

// The controls are built only on the first call after a close. A window that is already loaded
// keeps its choice and labels and is just made visible.
void ShowModelWindow(App& app) {
  auto& u = app.ui.frmModel;
  if (!u.window.loaded) {
    u = FrmModelControls{};
    u.window.loaded = true;
    FillLawList(u);
    // Candidates are kept by an automatic fit, so an empty list means the law was picked by hand:
    // that law is selected again. Otherwise the list stays on "Automatic".
    if (app.model.fitted && app.model.candidates.empty()) {
      const auto& laws = TubeLaws();
      for (std::size_t i = 0; i < laws.size(); ++i)
        if (laws[i].law == app.model.fit.law) u.cboModel.select(static_cast<int>(i) + 1);
    }
    ShowModelResults(app);
  }
  u.window.visible = true;
  TakeModelSettings(app);
}

// Fresh controls have the loaded flag off, so taking the settings next turns showOnPlot off and
// the redraw follows that. app.model keeps its fit, from which ShowModelWindow fills the labels
// again.
void UnloadModelWindow(App& app) {
  app.ui.frmModel = FrmModelControls{};
  TakeModelSettings(app);
  Redraw(app);
}

void TakeModelSettings(App& app) {
  // Both conditions count: a ticked box in a window that is not loaded shows nothing on the plot.
  app.model.showOnPlot = app.ui.frmModel.window.loaded && app.ui.frmModel.chkShowModel.value;
}

void ShowModelResults(App& app) {
  auto& u = app.ui.frmModel;
  const ModelSession& m = app.model;
  // A null info stands for "no fit" in the rest of the method.
  const LawInfo* info = m.fitted ? &LawInfoOf(m.fit.law) : nullptr;
  for (int k = 0; k < kModelParamRows; ++k) {
    // Laws differ in their number of parameters. Rows beyond those of the fitted law are hidden
    // and emptied, so no name or value of an earlier law stays behind.
    const bool used = info && k < static_cast<int>(info->parameters.size());
    u.lblParamName[k].visible = u.lblParamValue[k].visible = used;
    u.lblParamName[k].caption = used ? info->parameters[k].name : "";
    u.lblParamValue[k].caption = used ? ParameterText(m.fit.params[k]) : "";
  }
  u.cmdExportSpice.enabled = m.fitted;
  if (!info) {
    u.lblModelFitted.caption = "No model fitted";
    for (Label* l : {&u.lblRmsMa, &u.lblRmsPercent, &u.lblSecondRms, &u.lblWorst, &u.lblPoints, &u.lblCurves,
                     &u.lblValidation, &u.lblVerdict})
      l->caption = kModelEmpty;
    u.lblReasons.caption.clear();
    u.lblCandidates.caption.clear();
    return;
  }
  const ModelFit& f = m.fit;
  u.lblModelFitted.caption = std::string(info->caption) + " fitted";
  u.lblRmsMa.caption = Ma(f.rmsMa);
  u.lblRmsPercent.caption = Percent(f.rmsPercent);
  // The second current is the screen's for a pentode law and the grid's otherwise, hence "Is" or
  // "Ig". Its errors are shown only when it was fitted too.
  if (f.secondFitted)
    u.lblSecondRms.caption = std::string(info->pentode ? "Is " : "Ig ") + Ma(f.rmsSecondMa) + " (" +
                             Percent(f.rmsSecondPercent) + ")";
  else
    u.lblSecondRms.caption = kModelEmpty;
  if (!f.validated)
    u.lblValidation.caption = "not available";
  else if (f.secondFitted)
    u.lblValidation.caption =
        Percent(f.validationPercent) + ", " + (info->pentode ? "Is " : "Ig ") + Percent(f.validationSecondPercent);
  else
    u.lblValidation.caption = Percent(f.validationPercent);
  u.lblVerdict.caption = VerdictText(f.verdict);
  u.lblReasons.caption = Joined(f.reasons);
  // One line for each law tried, including those that gave no model. After a fit with a law picked
  // by hand there are no candidates and the label ends up empty.
  std::vector<std::string> tried;
  for (const auto& c : m.candidates) {
    std::string line = std::string(LawInfoOf(c.law).caption) + ": ";
    if (!c.fitted)
      line += "no model";
    else
      line += "RMS " + Percent(c.rmsPercent) + ", validation " + (c.validated ? Percent(c.validationPercent) : "-");
    tried.push_back(line);
  }
  u.lblCandidates.caption = Joined(tried);
  u.lblWorst.caption = Ma(f.worst.iaMa) + ", model " + Ma(f.worst.modelMa) + ", at Va " +
                       FieldText(Decimals(f.worst.e.va, 1)) + " V, Vg " + FieldText(Decimals(f.worst.e.vg, 2)) + " V";
  u.lblPoints.caption = FieldText(f.points);
  u.lblCurves.caption = FieldText(f.curves);
}

MeasuredFamily LiveFamily(const App& app) {
  // The compliance limit comes from the entry now selected in the main window, together with the
  // calibration, so changing that selection changes which points a later fit leaves out.
  return FamilyFromLiveBlock(app.st.mx, app.st.meas.intMeasType,
                             ComplianceLimitMa(app.st.cal, app.ui.Form1.cboCompliance.listIndex));
}

bool FitLiveBlock(App& app, TubeLaw law, std::vector<std::string>& messages) {
  return FitModelFamily(app.model, LiveFamily(app), app.st.meas, law, messages);
}

bool FitLiveBlockAutomatic(App& app, std::vector<std::string>& messages) {
  return FitModelFamilyAutomatic(app.model, LiveFamily(app), app.st.meas, messages);
}

void CmdFit_Click(App& app) {
  TakeModelSettings(app);
  // The results of both fit calls are ignored here: ShowModelResults reads success from app.model,
  // and the messages carry the reasons.
  std::vector<std::string> messages;
  if (auto law = ChosenLaw(app.ui.frmModel))
    FitLiveBlock(app, *law, messages);
  else
    FitLiveBlockAutomatic(app, messages);
  // The labels are brought up to date before the first message appears, so a failed fit does not
  // leave the old figures beside its warning.
  ShowModelResults(app);
  for (const auto& msg : messages) app.warn(msg);
  Redraw(app);
}

void ChkShowModel_Click(App& app) {
  TakeModelSettings(app);
  Redraw(app);
}

void CmdExportSpice_Click(App& app) {
  if (!app.model.fitted) {
    app.warn("Fit a model first: there is nothing to export");
    return;
  }
  const ModelFit& f = app.model.fit;
  // The question comes before the file dialog, so a "no" ends the export before a path is picked.
  if (f.verdict != FitVerdict::Good &&
      !app.askDefaultNo(std::string("The fit is ") + VerdictText(f.verdict) + ": " + Joined(f.reasons) +
                        "\nExport the SPICE model all the same?"))
    return;
  if (!app.sv.dialog) return;
  const std::string path = app.sv.dialog->save(kSpiceFilter, app.workDir.string());
  // An empty path means that no file was chosen; the export ends without a message.
  if (path.empty()) return;
  const std::string text = SpiceSubcircuit(app.model.fit, app.ui.frmModel.txtSpiceName.text, app.model.setupNotes);
  std::string error;
  if (!WriteFileAtomically(path, text, error)) app.warn("The SPICE model could not be written to " + path + ": " + error);
}

}  // namespace kelvaro
