// SPDX-License-Identifier: GPL-3.0-or-later
// Test and Report buttons of the quick-test windows (kept apart from the box
// logic, which the set-up file and the main window use on their own).
#include "measure/measurement_run.h"
#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_report.h"
#include "quicktest/quicktest_run.h"
#include "quicktest/quicktest_window_logic.h"

namespace kelvaro {

namespace {
template <class Run>
void StartTest(App& app, Button& cmdTest, Run run) {
  // A click that arrives while another loop services events starts nothing.
  if (app.st.intMeasStat != kReady || InMeasurementLoop(app)) {
    app.warn(kQTHeaterMessage);
    return;
  }
  app.mainWindow.takeSettings(app);
  app.st.intMeasStat = kMeasuring;
  // The main window shows that a measurement is running (its Abort stops it).
  app.mainWindow.events->stateChanged(app);
  cmdTest.caption = "Wait!";
  run(app);
}
}  // namespace

void RunQuickTest(App& app, QuickTestKind kind) {
  if (kind == QuickTestKind::Triode) {
    EnsureTriodeLoaded(app);
    StartTest(app, app.ui.frmQTtriode.cmdTest, DoQTTMeasurement);
  } else {
    EnsurePentodeLoaded(app);
    StartTest(app, app.ui.frmQTpentode.cmdTest, DoQTPMeasurement);
  }
}

namespace {
// The one of the two windows `kind` names, handed to `use`.
template <class A, class Use>
auto WithWindow(A& app, QuickTestKind kind, Use use) {
  return kind == QuickTestKind::Triode ? use(app.ui.frmQTtriode) : use(app.ui.frmQTpentode);
}
}  // namespace

void SetQuickTestTolerance(App& app, QuickTestKind kind, double percent) {
  WithWindow(app, kind, [percent](auto& w) { w.tol.setAll(percent); });
}

void SetQuickTestTube(App& app, QuickTestKind kind, const std::string& type) {
  WithWindow(app, kind, [&type](auto& w) { w.strType = type; });
}

void SetQuickTestLabel(App& app, QuickTestKind kind, const std::string& label) {
  WithWindow(app, kind, [&label](auto& w) { w.strLabel = label; });
}

std::string QuickTestLabel(const App& app, QuickTestKind kind) {
  return WithWindow(app, kind, [](const auto& w) { return w.strLabel; });
}

void SetQuickTestAppend(App& app, QuickTestKind kind, bool on) {
  WithWindow(app, kind, [on](auto& w) { w.chkAppend.value = on; });
}

QuickTestSummary QuickTestSummaryOf(const App& app, QuickTestKind kind) {
  if (kind == QuickTestKind::Triode) {
    const auto& w = app.ui.frmQTtriode;
    return {w.result, TriodeVerdict(w), w.tol, w.strType, w.strLabel};
  }
  const auto& w = app.ui.frmQTpentode;
  return {w.result, PentodeVerdict(w), w.tol, w.strType, w.strLabel};
}

std::string QuickTestReportText(const App& app, QuickTestKind kind, const std::string& dateTime) {
  return kind == QuickTestKind::Triode ? ComposeTriodeReport(app.ui.frmQTtriode, dateTime)
                                       : ComposePentodeReport(app.ui.frmQTpentode, dateTime);
}

void QTTCmdTest_Click(App& app) { RunQuickTest(app, QuickTestKind::Triode); }
void QTPCmdTest_Click(App& app) { RunQuickTest(app, QuickTestKind::Pentode); }

void QTTCmdReport_Click(App& app) { ReportTriode(app); }
void QTPCmdReport_Click(App& app) { ReportPentode(app); }

}  // namespace kelvaro
