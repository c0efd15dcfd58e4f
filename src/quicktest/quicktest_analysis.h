// SPDX-License-Identifier: GPL-3.0-or-later
// Small-signal figures of the quick tests, written into their windows.
#pragma once
#include <string>

#include "quicktest/quicktest_grading.h"
#include "quicktest/quicktest_windows.h"
#include "shell/app.h"

namespace kelvaro {

// Percentage of nominal: the label text, and the bar value in dblProc
// (0..150). A nominal below 0.01 counts as absent ("- - -", bar 0).
std::string CalNom(double dblMeas, double dblNom, double& dblProc);

// The text of a current bar at or beyond its end (150 %): the percentage
// label's text, so that 382 % does not look like 150 %.
std::string QTBarOverflowText(const std::string& percent);

// Read the live block of MeasurementMatrix as the plans left it and write the
// value, unit and percentage labels and the bars of the window.
void AnalyzeQTTMatrix(App& app);
void AnalyzeQTPMatrix(App& app);

// Grades the window's result with its tolerances (GradeQuickTest) and writes
// "PASS" or "FAIL" beside each graded figure and for the tube; a figure not
// graded gets an empty label, a tube with nothing graded "- - -".
void ShowVerdictTriode(App& app);
void ShowVerdictPentode(App& app);
QuickTestVerdict TriodeVerdict(const FrmQTtriodeControls& w);
QuickTestVerdict PentodeVerdict(const FrmQTpentodeControls& w);

}  // namespace kelvaro
