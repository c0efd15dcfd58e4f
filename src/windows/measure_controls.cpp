// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/measure_controls.h"

#include <cmath>

#include "common/number_text.h"
#include "windows/measure_setup_frame.h"

namespace kelvaro {
namespace {

// Gives the number typed as Pmax, or 0 when the text is no number or is not finite, so
// TakeMeasureSettings never hands the engine an infinite or NaN power limit.
double PmaxText(const App& app) {
  double p = 0;
  return ParseNumber(app.ui.Form1.txtPmax.text, p) && std::isfinite(p) ? p : 0;
}

}  // namespace

// Reads the controls and writes only the state. The four lists are passed on as their selected
// index, so reordering the items of such a list changes what the engine is told. A tick changed
// later reaches the engine only when this runs again.
void TakeMeasureSettings(App& app) {
  const auto& f = app.ui.Form1;
  InstrumentSettings& i = app.st.instrument;
  i.iaRange = f.cboIaRange.listIndex;
  i.isRange = f.cboIsRange.listIndex;
  i.average = f.cboAverage.listIndex;
  i.compliance = f.cboCompliance.listIndex;
  i.voltageCorrection = app.ui.frmCom.chkcorrection.value;
  i.vgLow = f.ChkVglow.value;
  i.extHeater = f.chkExtVheat.value;
  RunSettings& r = app.st.run;
  r.logSpacing = f.chkMeasLog.value;
  r.pmax = PmaxText(app);
  r.endBeep = f.chkBeep.value;
  r.debugWait = app.ui.frmCom.chkDebug.value;
}

void CommandUpdate(App& app) {
  auto& f = app.ui.Form1;
  const char* caption = nullptr;
  switch (app.st.intMeasStat) {
    case kIdle: caption = "Heater on!"; break;
    case kHeating: caption = "Heating ..."; break;
    case kFullHeat: caption = "Heater 100% ..."; break;
    case kHeaterOff: caption = "Heater off ..."; break;
    case kReady: caption = "Measure Curve"; break;
    case kMeasuring: caption = "In Progress ..."; break;
    // A state outside the list leaves the caption, the button and the label as they were.
    default: return;
  }
  f.cmdMeasStart.caption = caption;
  bool measuring = app.st.intMeasStat == kMeasuring;
  f.cmdMeasStart.visible = !measuring;
  f.cmdMeasStart.enabled = !measuring;
  f.lblInProgress.visible = measuring;
}

void ShowProgress(App& app) {
  const SweepProgress& p = app.st.progress;
  auto& f = app.ui.Form1;
  auto& bar = f.ProgressBar1;
  if (p.measuring()) {
    // The maximum is kept at 1 or more, so a sweep with no points yet shows an empty bar (0 of a
    // range of 1) instead of a range of zero; the text still says "0 of 0".
    bar.max = p.pointsTotal > 0 ? p.pointsTotal : 1;
    bar.value = p.pointsDone;
    bar.text = std::to_string(p.pointsDone) + " of " + std::to_string(p.pointsTotal);
    f.lblRemaining.caption = RemainingText(p.remaining);
    f.lblRemaining.visible = true;
  } else {
    bar.max = 100;
    bar.value = p.heaterPercent;
    bar.text.clear();
    f.lblRemaining.caption.clear();
    f.lblRemaining.visible = false;
  }
}

void MainWindowEvents::stateChanged(MeasurementSession& s) {
  // The window is brought up to date before the event is passed on, so a front end behind `also_`
  // finds the button already matching the new state.
  CommandUpdate(app_);
  if (also_) also_->stateChanged(s);
}

void MainWindowEvents::progressChanged(MeasurementSession& s) {
  ShowProgress(app_);
  if (also_) also_->progressChanged(s);
}

void MainWindowEvents::pointMeasured(MeasurementSession& s, int row) {
  if (also_) also_->pointMeasured(s, row);
}

void MainWindowEvents::curveEnded(MeasurementSession& s, int curve) {
  if (also_) also_->curveEnded(s, curve);
}

void MainWindowEvents::message(MeasurementSession& s, const std::string& text) {
  // Exactly one receiver shows the text: with `also_` set the base class is not called, which
  // keeps a message from appearing twice.
  if (also_)
    also_->message(s, text);
  else
    SweepEvents::message(s, text);
}

void MainWindowEvents::heaterLevel(MeasurementSession& s, const SweepProgress& progress) {
  if (also_) also_->heaterLevel(s, progress);
}

void MainWindowEvents::finished(MeasurementSession& s) {
  if (also_) also_->finished(s);
}

void MainWindowEvents::failed(MeasurementSession& s) {
  if (also_) also_->failed(s);
}

void DoPing(App& app) {
  TakeMeasureSettings(app);
  MainWindowEvents events(app);
  DoPing(static_cast<MeasurementSession&>(app), events);
}

void HeaterOn(App& app) {
  TakeMeasureSettings(app);
  MainWindowEvents events(app);
  HeaterOn(static_cast<MeasurementSession&>(app), events);
}

void HeaterOn(App& app, SweepEvents& also) {
  TakeMeasureSettings(app);
  MainWindowEvents events(app, &also);
  // The cast selects the engine's HeaterOn. Passing `app` itself would match this very overload
  // better, and the function would call itself without end.
  HeaterOn(static_cast<MeasurementSession&>(app), events);
}

void StartSweep(App& app) {
  TakeMeasureSettings(app);
  MainWindowEvents events(app);
  StartSweep(static_cast<MeasurementSession&>(app), events);
}

void StopMeasurement(App& app) {
  // A run in progress keeps the settings it started with.
  if (!InMeasurementLoop(app)) TakeMeasureSettings(app);
  MainWindowEvents events(app);
  StopMeasurement(static_cast<MeasurementSession&>(app), events);
}

// Takes no settings from the controls, so a tick changed since the last command is not picked up
// by moving the level.
void SetHeaterLevel(App& app, int percent) {
  MainWindowEvents events(app);
  SetHeaterLevel(static_cast<MeasurementSession&>(app), events, percent);
}

void GotoGroundState(App& app) {
  MainWindowEvents events(app);
  GotoGroundState(static_cast<MeasurementSession&>(app), events);
}

// While the state is full heat, heater off or measuring, a click does nothing.
void CmdMeasStart_Click(App& app) {
  switch (app.st.intMeasStat) {
    case kIdle: HeaterOn(app); break;
    // The braces end the scope of `events` before the next label; without them the jump to kReady
    // would skip its initialisation and not compile.
    case kHeating: {
      MainWindowEvents events(app);
      JumpToFullHeat(app, events);
      break;
    }
    case kReady: StartSweep(app); break;
    default: break;
  }
}

void CmdMeasStop_Click(App& app) { StopMeasurement(app); }

}  // namespace kelvaro
