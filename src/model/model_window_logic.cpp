// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model_window_logic.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/number_text.h"
#include "common/text_file.h"
#include "measure/measurement_setup.h"
#include "measure/measurement_types.h"
#include "model/measured_family.h"
#include "model/spice_export.h"

namespace kelvaro {
namespace {

constexpr const char* kSpiceFilter = "SPICE model (*.lib)|*.lib";

// Errors and currents with 4 significant digits: enough to judge a fit.
std::string Ma(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return std::string(buf) + " mA";
}

// "Automatic" first, then the laws in their order.
void FillLawList(FrmModelControls& u) {
  u.cboModel.items = {kModelAutomatic};
  for (const auto& l : TubeLaws()) u.cboModel.items.push_back(l.caption);
  u.cboModel.select(0);
}

// The chosen law; none for "Automatic".
std::optional<TubeLaw> ChosenLaw(const FrmModelControls& u) {
  const auto& laws = TubeLaws();
  const int i = u.cboModel.listIndex - 1;
  if (i >= 0 && i < static_cast<int>(laws.size())) return laws[i].law;
  return std::nullopt;
}

std::string Percent(double v) {
  char pc[32];
  std::snprintf(pc, sizeof pc, "%.3g %%", v);
  return pc;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += (s.empty() ? "" : "\n") + l;
  return s;
}

// Keeps a successful fit of the live family in the session.
void KeepFit(App& app, const MeasuredFamily& fam, const ModelFit& fit) {
  ModelSession& m = app.model;
  m.fitted = true;
  m.fit = fit;
  m.secondIsGrid = fam.secondIsGrid;
  m.vaLow = m.vgLow = 1e300;
  m.vaHigh = m.vgHigh = -1e300;
  for (const auto& p : fam.points) {
    m.vaLow = std::min(m.vaLow, p.e.va);
    m.vaHigh = std::max(m.vaHigh, p.e.va);
    m.vgLow = std::min(m.vgLow, p.e.vg);
    m.vgHigh = std::max(m.vgHigh, p.e.vg);
  }
  m.vs = fam.points.front().e.vs;
  m.setupNotes = SetupNotes(app);
}

void Forget(ModelSession& m) {
  m.fitted = false;
  m.fit = ModelFit{};
}

}  // namespace

void ShowModelWindow(App& app) {
  auto& u = app.ui.frmModel;
  if (!u.window.loaded) {
    u = FrmModelControls{};
    u.window.loaded = true;
    FillLawList(u);
    if (app.model.fitted && app.model.candidates.empty()) {
      const auto& laws = TubeLaws();
      for (std::size_t i = 0; i < laws.size(); ++i)
        if (laws[i].law == app.model.fit.law) u.cboModel.select(static_cast<int>(i) + 1);
    }
    ShowModelResults(app);
  }
  u.window.visible = true;
}

void UnloadModelWindow(App& app) {
  app.ui.frmModel = FrmModelControls{};
  Redraw(app);
}

void ShowModelResults(App& app) {
  auto& u = app.ui.frmModel;
  const ModelSession& m = app.model;
  const LawInfo* info = m.fitted ? &LawInfoOf(m.fit.law) : nullptr;
  for (int k = 0; k < kModelParamRows; ++k) {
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
  return FamilyFromLiveBlock(app.st.mx, app.st.meas.intMeasType,
                             ComplianceLimitMa(app.st.cal, app.ui.Form1.cboCompliance.listIndex));
}

bool FitLiveBlock(App& app, TubeLaw law, std::vector<std::string>& messages) {
  const MeasuredFamily fam = LiveFamily(app);
  ModelFit fit;
  app.model.candidates.clear();
  if (!FitTubeModel(fam, law, fit, messages)) {
    Forget(app.model);
    return false;
  }
  KeepFit(app, fam, fit);
  return true;
}

bool FitLiveBlockAutomatic(App& app, std::vector<std::string>& messages) {
  const MeasuredFamily fam = LiveFamily(app);
  ModelFit fit;
  std::vector<FitCandidate> candidates;
  const bool ok = FitBestModel(fam, fit, candidates, messages);
  if (ok)
    KeepFit(app, fam, fit);
  else
    Forget(app.model);
  app.model.candidates = candidates;
  return ok;
}

void CmdFit_Click(App& app) {
  std::vector<std::string> messages;
  if (auto law = ChosenLaw(app.ui.frmModel))
    FitLiveBlock(app, *law, messages);
  else
    FitLiveBlockAutomatic(app, messages);
  ShowModelResults(app);
  for (const auto& msg : messages) app.warn(msg);
  Redraw(app);
}

void ChkShowModel_Click(App& app) { Redraw(app); }

void CmdExportSpice_Click(App& app) {
  if (!app.model.fitted) {
    app.warn("Fit a model first: there is nothing to export");
    return;
  }
  const ModelFit& f = app.model.fit;
  if (f.verdict != FitVerdict::Good &&
      !app.askDefaultNo(std::string("The fit is ") + VerdictText(f.verdict) + ": " + Joined(f.reasons) +
                        "\nExport the SPICE model all the same?"))
    return;
  if (!app.sv.dialog) return;
  const std::string path = app.sv.dialog->save(kSpiceFilter, app.workDir.string());
  if (path.empty()) return;
  const std::string text = SpiceSubcircuit(app.model.fit, app.ui.frmModel.txtSpiceName.text, app.model.setupNotes);
  std::string error;
  if (!WriteFileAtomically(path, text, error)) app.warn("The SPICE model could not be written to " + path + ": " + error);
}

bool ModelShownOnPlot(const App& app) {
  return app.model.fitted && app.ui.frmModel.window.loaded && app.ui.frmModel.chkShowModel.value;
}

void FillModelTraces(MeasurementSession& app, int xcol, double xmin, double xmax) {
  MeasurementMatrix& t = app.model.traces;
  const MeasurementMatrix& mx = app.st.mx;
  t(0, 0) = -1;
  if (xcol != 4 && xcol != 5 && xcol != 6) return;
  const double h = (xmax - xmin) / (kModelTracePoints - 1);
  int out = 0, curves = 0;
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored && mx.marker(r) >= 1;) {
    const int first = r;
    while (r < MeasurementMatrix::kStored && mx.marker(r) == mx.marker(first)) ++r;
    if (++curves > kModelTraceCurves) break;
    for (int k = 0; k < kModelTracePoints; ++k) {
      double v[MeasurementMatrix::kCols];
      for (int c = 0; c < MeasurementMatrix::kCols; ++c) v[c] = mx(first, c);
      v[xcol] = xmin + k * h;
      const Electrodes e = ElectrodesOf(v[4], v[5], v[6], app.model.secondIsGrid);
      t(out, 0) = curves;
      for (int c = 1; c < MeasurementMatrix::kCols; ++c) t(out, c) = v[c];
      t(out, 1) = app.model.fit.anodeCurrent(e);
      t(out, 7) = 1;
      ++out;
    }
  }
  t(out, 0) = out == 0 ? -1 : 0;
}

ModelPlane ModelPlaneOf(const ModelSession& m) {
  ModelPlane p;
  p.vaLow = m.vaLow;
  p.vaHigh = m.vaHigh;
  p.vgLow = m.vgLow;
  p.vgHigh = m.vgHigh;
  p.ia = [fit = m.fit, vs = m.vs](double va, double vg) { return fit.anodeCurrent({va, vs, vg}); };
  return p;
}

std::vector<std::string> SetupNotes(const App& app) {
  const MeasurementSetup& s = app.st.meas;
  const MeasTypeInfo& t = MeasTypeOf(s.intMeasType);
  std::vector<std::string> notes;
  notes.push_back(std::string("Measured as ") + t.caption);
  notes.push_back(std::string(t.var1) + " from " + FieldText(s.dblVar1Start) + " to " + FieldText(s.dblVar1Stop) +
                  " in " + FieldText(s.intVar1Nintv) + " steps; " + t.var2 + ": " + Var2Text(s));
  std::string c = std::string(t.const1) + " = " + FieldText(s.dblConst1);
  if (t.const2) c += std::string("; ") + t.const2 + " = " + FieldText(s.dblConst2);
  notes.push_back(c);
  return notes;
}

}  // namespace kelvaro
