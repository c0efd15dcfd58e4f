// SPDX-License-Identifier: GPL-3.0-or-later
// The two quick-test windows: their boxes, checks and buttons.
#pragma once
#include <string>

#include "quicktest/quicktest_grading.h"
#include "shell/app.h"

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

inline constexpr const char* kQTAdjustedMessage = "Some values have been adjusted to accomodate maximum bias ranges";
inline constexpr const char* kQTToleranceMessage = "A tolerance lies between 0 and 100 % of nominal; it has been adjusted.";
inline constexpr const char* kQTHeaterMessage = "Quicktest only possible when heater is on";

struct VoltageRange {
  double min, max;
};
// Anode and screen range of the hardware version; grid range of "Vg low".
VoltageRange QTAnodeRange(int intVersion);
VoltageRange QTGridRange(bool vgLow);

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

// The quick tests without their windows' controls (the command line and the
// windows alike): run one, name its tube, read what it found.
enum class QuickTestKind { Triode, Pentode };
// "Test" of that kind's window (loaded first if need be): needs the heater
// at full level, else it warns and measures nothing.
void RunQuickTest(App& app, QuickTestKind kind);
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
// The report "Report" writes (CR LF line ends), `dateTime` first.
std::string QuickTestReportText(const App& app, QuickTestKind kind, const std::string& dateTime);

// Buttons and switch boxes of the windows.
void QTTCmdTest_Click(App& app);
void QTPCmdTest_Click(App& app);
void QTTCmdReport_Click(App& app);
void QTPCmdReport_Click(App& app);
void QTTChkPentode_Click(App& app);  // triode window's "pentode": switch over
void QTPChkTriode_Click(App& app);   // pentode window's "triode": switch over

}  // namespace kelvaro
