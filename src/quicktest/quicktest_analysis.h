// SPDX-License-Identifier: GPL-3.0-or-later
// Small-signal figures of the quick tests from the points of their plans,
// and the texts the windows and the reports show them with.
#pragma once
#include <optional>
#include <string>

#include "measure/measurement_matrix.h"
#include "quicktest/quicktest_grading.h"
#include "quicktest/quicktest_settings.h"

namespace kelvaro {

inline constexpr const char* kQTNoValue = "- - -";

// Percentage of nominal: the label text, and the bar value in dblProc
// (0..150). A nominal below 0.01 counts as absent ("- - -", bar 0).
std::string CalNom(double dblMeas, double dblNom, double& dblProc);

// The text of a current bar at or beyond its end (150 %): the percentage
// label's text, so that 382 % does not look like 150 %.
std::string QTBarOverflowText(const std::string& percent);

// A number as the labels show it, `decimals` at most.
std::string QTFixed(double v, int decimals);

// How a resistance (kohm) or a transconductance (mA/V) is shown: "(kohm)"
// with 2 decimals from 1 kohm on, else ohm with none; "(mA/V)" with 2
// decimals from 1 mA/V on, else "(uA/V)" with none. Out of range ("> 1M",
// "> 200") there is no unit: a label keeps the one it has.
struct QTShown {
  std::string value, unit;
};
QTShown ShownResistance(const std::optional<double>& kohm);
QTShown ShownTransconductance(const std::optional<double>& mAPerV);
// mu with no decimals, "N.A." out of range.
std::string ShownMu(const std::optional<double>& mu);
// The percentage of nominal of a figure, "---" out of range.
std::string ShownPercent(const std::optional<double>& v, double nominal);

// The figures of the live block as the plans left it: the triode's two
// sections (rows 0..4), the pentode's anode, grid and screen pairs (rows
// 0..6). The nominal values come from the settings; section 2 of a triode
// without a nominal current of its own is not graded.
QuickTestResult AnalyzeQTTMatrix(const MeasurementMatrix& mx, const QuickTestSettings& q);
QuickTestResult AnalyzeQTPMatrix(const MeasurementMatrix& mx, const QuickTestSettings& q);

}  // namespace kelvaro
