// SPDX-License-Identifier: GPL-3.0-or-later
// The two quick-test windows: their boxes, checks and buttons, and the
// figures of a test shown in their labels.
#pragma once
#include <string>

#include "quicktest/quicktest_grading.h"
#include "quicktest/quicktest_settings.h"
#include "windows/app.h"

namespace kelvaro {

// Box codes of CheckFields (the same for both windows).
enum QTFieldCode : int {
  kQTIa1Nom = 11, kQTIa2Nom = 12, kQTRaNom = 13, kQTGmNom = 14, kQTMuNom = 15,
  kQTVa1 = 21, kQTVa1Proc = 22, kQTVa1Step = 23,
  kQTVa2 = 31, kQTVa2Proc = 32, kQTVa2Step = 33,
  kQTVg = 41, kQTVgProc = 42, kQTVgStep = 43,
  // The verdict's tolerances (% of nominal); Is only in the pentode window.
  kQTIaTol = 51, kQTIsTol = 52, kQTRaTol = 53, kQTGmTol = 54, kQTMuTol = 55,
};

// Recomputes the window's steps in volts and rewrites every box from
// QuickTestSettings (2 decimals).
void UpdateFieldsTriode(App& app);
void UpdateFieldsPentode(App& app);

// Commit of one box (Enter or loss of focus): reads it, clamps to the ranges,
// refreshes all boxes and warns once when anything was adjusted. A text that
// is not a number gets its own warning and the box shows the value in use.
void CheckFieldsTriode(App& app, int code);
void CheckFieldsPentode(App& app, int code);

// Loads the window's controls in their design state and fills the boxes,
// without showing it, unless it is loaded already.
void EnsureTriodeLoaded(App& app);
void EnsurePentodeLoaded(App& app);

// Closing with the title bar: back to the design state, not loaded.
void FrmQTtriode_Unload(App& app);
void FrmQTpentode_Unload(App& app);

// The main window's "Quick Test": intQTtype 1 shows the triode window, 2 the
// pentode window, anything else nothing.
void ShowQuickTestWindow(App& app);

// What the windows hold that the engine takes from st.qt: their "Append"
// boxes. Called before a command of the quick tests.
void TakeQuickTestSettings(App& app);

// The window's result (its `result`) in its value, unit and percentage
// labels and bars, the percentages against the nominal values of st.qt. A
// figure out of range leaves its unit label as it is.
void ShowResultTriode(App& app);
void ShowResultPentode(App& app);
// Analyses the live block as the plans left it (loading the window first),
// keeps the result in the window and shows it with its verdict.
void AnalyzeQTTMatrix(App& app);
void AnalyzeQTPMatrix(App& app);

// Grades the window's result with its tolerances (GradeQuickTest) and writes
// "PASS" or "FAIL" beside each graded figure and for the tube; a figure not
// graded gets an empty label, a tube with nothing graded "- - -".
void ShowVerdictTriode(App& app);
void ShowVerdictPentode(App& app);
QuickTestVerdict TriodeVerdict(const FrmQTtriodeControls& w);
QuickTestVerdict PentodeVerdict(const FrmQTpentodeControls& w);

// The run of the window's Test button after it has set intMeasStat to 5 and
// its caption to "Wait!": the engine's RunQuickTest, then the caption "Test"
// again and the result shown.
void DoQTTMeasurement(App& app);
void DoQTPMeasurement(App& app);

// "Test" of that kind's window (loaded first if need be): needs the heater
// at full level, else it warns and measures nothing. The command line and
// the lot test start a test here as the button does.
void StartQuickTest(App& app, QuickTestKind kind);
// Every tolerance of that kind's verdict the same, in % of nominal.
void SetQuickTestTolerance(App& app, QuickTestKind kind, double percent);
// The tube type and label the report, JSON and library name.
void SetQuickTestTube(App& app, QuickTestKind kind, const std::string& type);
void SetQuickTestLabel(App& app, QuickTestKind kind, const std::string& label);
std::string QuickTestLabel(const App& app, QuickTestKind kind);
// "Append" of the window: a report goes to the end of its file.
void SetQuickTestAppend(App& app, QuickTestKind kind, bool on);

// What the last test of a kind found, graded, with what names it.
struct QuickTestSummary {
  QuickTestResult result;
  QuickTestVerdict verdict;
  QTTolerances tolerances;
  std::string tubeType, label;
};
QuickTestSummary QuickTestSummaryOf(const App& app, QuickTestKind kind);
// The report "Report" writes (CR LF line ends), `dateTime` first: the
// window's title, result, tolerances and tube with the settings of st.qt.
std::string QuickTestReportText(const App& app, QuickTestKind kind, const std::string& dateTime);

// "Report": asks for a file, then appends (when "Append" is ticked) or
// writes anew. Cancelling writes nothing; a file that cannot be written gets
// a message. True when the report was written.
bool ReportTriode(App& app);
bool ReportPentode(App& app);

// Buttons and switch boxes of the windows.
void QTTCmdTest_Click(App& app);
void QTPCmdTest_Click(App& app);
void QTTCmdReport_Click(App& app);
void QTPCmdReport_Click(App& app);
void QTTChkPentode_Click(App& app);  // triode window's "pentode": switch over
void QTPChkTriode_Click(App& app);   // pentode window's "triode": switch over

}  // namespace kelvaro
