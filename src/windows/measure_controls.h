// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the working sequence: the settings taken from
// its controls, the start button and the bar following the run, and the
// commands called with the whole App (from the windows, the lot and the
// command line): each takes the settings, runs the engine's command of the
// same name (measure/measurement_run.h) and lets the window follow it.
#pragma once
#include <string>

#include "measure/measurement_run.h"
#include "measure/resets.h"
#include "windows/app.h"

namespace kelvaro {

// Copies what the engine reads of the controls into st.instrument and
// st.run: the main window's lists and ticks, the power limit typed as Pmax,
// the debug window's "Voltage Corr." and debug wait.
void TakeMeasureSettings(App& app);

// Caption, visibility and enabled state of the start button and the
// "Measuring!" label from intMeasStat.
void CommandUpdate(App& app);
// The bar and the time beside it from st.progress: points done of the
// total while a sweep runs, the heater level otherwise.
void ShowProgress(App& app);

// The main window following a run: the start button on every change of
// intMeasStat, the bar on every change of the progress. Everything else,
// and those too, goes on to `also` when given (a front end's own display);
// without it a message is shown as an information.
class MainWindowEvents : public SweepEvents {
 public:
  explicit MainWindowEvents(App& app, SweepEvents* also = nullptr) : app_(app), also_(also) {}
  void stateChanged(MeasurementSession& s) override;
  void progressChanged(MeasurementSession& s) override;
  void pointMeasured(MeasurementSession& s, int row) override;
  void curveEnded(MeasurementSession& s, int curve) override;
  void message(MeasurementSession& s, const std::string& text) override;
  void heaterLevel(MeasurementSession& s, const SweepProgress& progress) override;
  void finished(MeasurementSession& s) override;
  void failed(MeasurementSession& s) override;

 private:
  App& app_;
  SweepEvents* also_;
};

// The engine's commands with the settings taken and the main window
// following (see measurement_run.h for what each does).
void DoPing(App& app);
void HeaterOn(App& app);
// The ramp's levels also go to `events`.
void HeaterOn(App& app, SweepEvents& events);
void StartSweep(App& app);
void StopMeasurement(App& app);
void SetHeaterLevel(App& app, int percent);
void GotoGroundState(App& app);

// Start button: 0 HeaterOn, 1 jump to 100 %, 4 StartSweep; else nothing.
void CmdMeasStart_Click(App& app);
// Abort button: StopMeasurement.
void CmdMeasStop_Click(App& app);

}  // namespace kelvaro
