// SPDX-License-Identifier: GPL-3.0-or-later
// Small-signal figures of the quick tests, written into their windows.
#pragma once
#include <string>

#include "shell/app.h"

namespace kelvaro {

// Percentage of nominal: the label text, and the bar value in dblProc
// (0..150). A nominal below 0.01 counts as absent ("- - -", bar 0).
std::string CalNom(double dblMeas, double dblNom, double& dblProc);

// Read the live block of MeasurementMatrix as the plans left it and write the
// value, unit and percentage labels and the bars of the window.
void AnalyzeQTTMatrix(App& app);
void AnalyzeQTPMatrix(App& app);

}  // namespace kelvaro
