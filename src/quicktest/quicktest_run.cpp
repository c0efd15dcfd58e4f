// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_run.h"

#include <cmath>
#include <vector>

#include "measure/instrument_link.h"
#include "measure/compose_matrix.h"
#include "measure/measurement_run.h"
#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_plan.h"
#include "measure/resets.h"

namespace kelvaro {
namespace {

// A measured family in the live block survives a quick test: the test
// measures and analyses its few points in the live block as always, and the
// family is put back as soon as it is over (finished, aborted or failed), so
// the plot, Distortion and the files see the user's curves again.
class FamilyKeeper {
 public:
  explicit FamilyKeeper(App& app) : app_(app), keep_(app.st.mx.marker(MeasurementMatrix::kLive) > 0) {
    if (!keep_) return;
    auto& mx = app.st.mx;
    rows_.resize(kLiveRows * MeasurementMatrix::kCols);
    for (int r = 0; r < kLiveRows; ++r)
      for (int c = 0; c < MeasurementMatrix::kCols; ++c) rows_[r * MeasurementMatrix::kCols + c] = mx(r, c);
    compliance_ = app.st.blnCompliance;
  }
  ~FamilyKeeper() {
    if (!keep_) return;
    auto& mx = app_.st.mx;
    for (int r = 0; r < kLiveRows; ++r)
      for (int c = 0; c < MeasurementMatrix::kCols; ++c) mx(r, c) = rows_[r * MeasurementMatrix::kCols + c];
    app_.st.blnCompliance = compliance_;
    Redraw(app_);
  }
  FamilyKeeper(const FamilyKeeper&) = delete;
  FamilyKeeper& operator=(const FamilyKeeper&) = delete;

 private:
  App& app_;
  bool keep_;
  bool compliance_ = false;
  std::vector<double> rows_;
};

// The shared body of both runs: the point loop of the sweep, then the fault
// path or the analysis (also after an abort).
void RunQuickTest(App& app, void (*compose)(App&), void (*analyze)(App&), void (*showVerdict)(App&),
                  QuickTestResult& result, Button& cmdTest) {
  FamilyKeeper family(app);
  MeasurementLoopScope loop(app);
  auto& st = app.st;
  st.blnCompliance = false;
  ClearMeasData(app);
  compose(app);
  // The main window's start button and bar follow the run.
  const SweepOutcome outcome = RunSweep(app, *app.mainWindow.events, SkipMode::KeepPending);
  cmdTest.caption = "Test";
  if (outcome == SweepOutcome::Failed) return;
  if (outcome == SweepOutcome::Refused) {
    st.intMeasStat = kReady;
    app.mainWindow.events->stateChanged(app);
    return;
  }
  analyze(app);
  // Points the guard left out were analysed as zero currents: the figures
  // are not measured, and the verdict says why.
  int skipped = 0;
  for (int n : st.protect.skipped) skipped += n;
  if (skipped > 0 && result.valid) {
    for (auto& f : result.figures) {
      f.value.reset();
      f.guarded = true;
    }
    showVerdict(app);
  }
}

}  // namespace

void DoQTTMeasurement(App& app) {
  auto& w = app.ui.frmQTtriode;
  RunQuickTest(app, &ComposeQTTMatrix, &AnalyzeQTTMatrix, &ShowVerdictTriode, w.result, w.cmdTest);
}

void DoQTPMeasurement(App& app) {
  auto& w = app.ui.frmQTpentode;
  RunQuickTest(app, &ComposeQTPMatrix, &AnalyzeQTPMatrix, &ShowVerdictPentode, w.result, w.cmdTest);
}

}  // namespace kelvaro
