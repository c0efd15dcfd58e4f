// SPDX-License-Identifier: GPL-3.0-or-later
// Test and Report buttons of the quick-test windows (kept apart from the box
// logic, which the set-up file and the main window use on their own).
#include "measure/measurement_run.h"
#include "quicktest/quicktest_report.h"
#include "quicktest/quicktest_run.h"
#include "quicktest/quicktest_window_logic.h"
#include "measure/resets.h"

namespace kelvaro {

namespace {
template <class Run>
void StartTest(App& app, Button& cmdTest, Run run) {
  // A click that arrives while another loop services events starts nothing.
  if (app.st.intMeasStat != kReady || InMeasurementLoop(app)) {
    app.warn(kQTHeaterMessage);
    return;
  }
  app.st.intMeasStat = kMeasuring;
  // The main window shows that a measurement is running (its Abort stops it).
  CommandUpdate(app);
  cmdTest.caption = "Wait!";
  run(app);
}
}  // namespace

void QTTCmdTest_Click(App& app) {
  EnsureTriodeLoaded(app);
  StartTest(app, app.ui.frmQTtriode.cmdTest, DoQTTMeasurement);
}

void QTPCmdTest_Click(App& app) {
  EnsurePentodeLoaded(app);
  StartTest(app, app.ui.frmQTpentode.cmdTest, DoQTPMeasurement);
}

void QTTCmdReport_Click(App& app) { ReportTriode(app); }
void QTPCmdReport_Click(App& app) { ReportPentode(app); }

}  // namespace kelvaro
