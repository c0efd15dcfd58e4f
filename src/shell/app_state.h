// SPDX-License-Identifier: GPL-3.0-or-later
// The one record of program state, owned by the main window. Each
// subsystem keeps its own record; this composes them.
#pragma once
#include <array>

#include "graph/graph_record.h"
#include "link/calibration_record.h"
#include "measure/measurement_matrix.h"
#include "measure/measurement_record.h"
#include "measure/sweep_progress.h"
#include "measure/tube_guard.h"
#include "quicktest/quicktest_settings.h"

namespace kelvaro {

struct AppState {
  CalibrationRecord cal;
  bool blnPinsForm = false, blnCalForm = false;
  bool blnFormReady = false;
  int intMeasStat = kIdle;
  MeasurementSetup meas;
  InstrumentSettings instrument;
  RunSettings run;
  double dblVsup = 19.0;
  double dblVsupMeas = 0;
  bool blnCompliance = false;
  QuickTestSettings qt;
  GraphSettings graph;
  CursorState cursor;
  std::array<int, 21> intPin{};
  MeasurementMatrix mx;
  // How far the heater ramp or the running sweep has come.
  SweepProgress progress;
  // Tube protection: the type and limits chosen, and what the last run left out.
  ProtectionSettings protect;
  // The live block holds curves measured since they were last written to a
  // file that keeps every point (a set-up file or the measurement matrix).
  bool blnCurvesUnsaved = false;
  // Re-entry guard of the "Ext. heater supply" box: the program itself is
  // resetting the box, so the Click that follows is ignored.
  bool blnExtVheatGuard = false;
  // Measurement loops (heater ramp, sweep, quick test) now servicing events,
  // counted by MeasurementLoopScope.
  int intLoopsRunning = 0;
};

}  // namespace kelvaro
