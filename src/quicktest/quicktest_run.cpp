// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_run.h"

#include <vector>

#include "measure/compose_matrix.h"
#include "measure/resets.h"
#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_plan.h"

namespace kelvaro {
namespace {

// A measured family in the live block survives a quick test: the test
// measures and analyses its few points in the live block as always, and the
// family is put back as soon as it is over (finished, aborted or failed), so
// the plot, Distortion and the files see the user's curves again.
class FamilyKeeper {
 public:
  explicit FamilyKeeper(MeasurementSession& s) : s_(s), keep_(s.st.mx.marker(MeasurementMatrix::kLive) > 0) {
    if (!keep_) return;
    auto& mx = s.st.mx;
    rows_.resize(kLiveRows * MeasurementMatrix::kCols);
    for (int r = 0; r < kLiveRows; ++r)
      for (int c = 0; c < MeasurementMatrix::kCols; ++c) rows_[r * MeasurementMatrix::kCols + c] = mx(r, c);
    compliance_ = s.st.blnCompliance;
  }
  ~FamilyKeeper() {
    if (!keep_) return;
    auto& mx = s_.st.mx;
    for (int r = 0; r < kLiveRows; ++r)
      for (int c = 0; c < MeasurementMatrix::kCols; ++c) mx(r, c) = rows_[r * MeasurementMatrix::kCols + c];
    s_.st.blnCompliance = compliance_;
    Redraw(s_);
  }
  FamilyKeeper(const FamilyKeeper&) = delete;
  FamilyKeeper& operator=(const FamilyKeeper&) = delete;

 private:
  MeasurementSession& s_;
  bool keep_;
  bool compliance_ = false;
  std::vector<double> rows_;
};

}  // namespace

QuickTestRun RunQuickTest(MeasurementSession& s, QuickTestKind kind, SweepEvents& events) {
  const bool triode = kind == QuickTestKind::Triode;
  FamilyKeeper family(s);
  MeasurementLoopScope loop(s);
  auto& st = s.st;
  st.blnCompliance = false;
  ClearMeasData(s);
  if (triode)
    ComposeQTTMatrix(s);
  else
    ComposeQTPMatrix(s);
  QuickTestRun run;
  run.outcome = RunSweep(s, events, SkipMode::KeepPending);
  if (run.outcome == SweepOutcome::Refused) {
    st.intMeasStat = kReady;
    events.stateChanged(s);
  }
  if (run.outcome == SweepOutcome::Failed || run.outcome == SweepOutcome::Refused) return run;
  run.result = triode ? AnalyzeQTTMatrix(st.mx, st.qt) : AnalyzeQTPMatrix(st.mx, st.qt);
  // Points the guard left out were analysed as zero currents: the figures
  // are not measured, and the verdict says why.
  int skipped = 0;
  for (int n : st.protect.skipped) skipped += n;
  if (skipped > 0) {
    for (auto& f : run.result.figures) {
      f.analysed = f.value;
      f.value.reset();
      f.guarded = true;
    }
  }
  return run;
}

}  // namespace kelvaro
