// SPDX-License-Identifier: GPL-3.0-or-later
// Point plans of the quick tests: a few points around one operating point.
#pragma once
#include "measure/measurement_matrix.h"
#include "quicktest/quicktest_settings.h"
#include "shell/measurement_session.h"

namespace kelvaro {

// Rows 0..4 of the triode plan (row 5 ends it). Section 2's anode voltage
// goes into the screen column. Every row gets the heater voltage `vf`.
void WriteQTTPlan(MeasurementMatrix& mx, const QuickTestSettings& q, double vf);
// Rows 0..6 of the pentode plan (row 7 ends it).
void WriteQTPPlan(MeasurementMatrix& mx, const QuickTestSettings& q, double vf);

// Composes the curve plan first (for its heater voltage), then overwrites the
// first rows with the quick-test plan.
void ComposeQTTMatrix(MeasurementSession& s);
void ComposeQTPMatrix(MeasurementSession& s);

}  // namespace kelvaro
