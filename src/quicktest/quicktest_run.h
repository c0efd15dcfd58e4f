// SPDX-License-Identifier: GPL-3.0-or-later
// The quick-test runs: the plan measured point by point, then the analysis.
#pragma once
#include "measure/measurement_run.h"
#include "quicktest/quicktest_grading.h"
#include "quicktest/quicktest_settings.h"
#include "shell/measurement_session.h"

namespace kelvaro {

struct QuickTestRun {
  SweepOutcome outcome = SweepOutcome::Refused;
  // The figures, after a finished or an aborted run (not filled otherwise).
  // When the guard left points out they are not measured (guarded), though
  // what the analysis made of the points stays to be shown.
  QuickTestResult result;
};

// The plan of that kind from st.qt over the live block, measured through
// RunSweep, then analysed (also after an abort). A measured family in the
// live block is put back afterwards. The caller has set intMeasStat to
// kMeasuring; a refused run sets it back to kReady, a link fault leaves the
// ground state. The run reports to `events` as a sweep does.
QuickTestRun RunQuickTest(MeasurementSession& s, QuickTestKind kind, SweepEvents& events);

}  // namespace kelvaro
