// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_run.h"

#include <cmath>

#include "measure/instrument_link.h"
#include "measure/compose_matrix.h"
#include "measure/measurement_run.h"
#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_plan.h"
#include "measure/resets.h"

namespace kelvaro {
namespace {

// The shared body of both runs: the plan point by point, the end command,
// then the fault path or the analysis (also after an abort).
void RunQuickTest(App& app, void (*compose)(App&), void (*analyze)(App&), Button& cmdTest) {
  MeasurementLoopScope loop(app);
  auto& st = app.st;
  bool blnFault = false;
  st.blnCompliance = false;
  ClearMeasData(app);
  compose(app);
  SndSettings(app, blnFault);
  for (int row = 0; row < kLiveRows; ++row) {
    if (st.mx.marker(row) == 0 || blnFault || st.intMeasStat != kMeasuring) break;
    MeasurePoint(app, row, blnFault);
  }
  if (!blnFault) SndString(app, kEndCommand, blnFault);
  if (blnFault) {
    app.warn("Fix Connection with Kelvaro and Restart Measurement");
    GotoGroundState(app);
    cmdTest.caption = "Test";
    return;
  }
  if (st.intMeasStat == kMeasuring) {
    CmdMeasStop_Click(app);
    if (app.ui.Form1.chkBeep.value) SoundEndBeeps(app);
  }
  analyze(app);
  cmdTest.caption = "Test";
}

}  // namespace

void DoQTTMeasurement(App& app) {
  RunQuickTest(app, &ComposeQTTMatrix, &AnalyzeQTTMatrix, app.ui.frmQTtriode.cmdTest);
}

void DoQTPMeasurement(App& app) {
  RunQuickTest(app, &ComposeQTPMatrix, &AnalyzeQTPMatrix, app.ui.frmQTpentode.cmdTest);
}

}  // namespace kelvaro
