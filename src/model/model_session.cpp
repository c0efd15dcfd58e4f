// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model_session.h"

#include <algorithm>

#include "common/number_text.h"
#include "measure/measurement_setup.h"
#include "measure/measurement_types.h"

namespace kelvaro {
namespace {

// Keeps a successful fit of the family in the session.
void KeepFit(ModelSession& m, const MeasuredFamily& fam, const MeasurementSetup& setup, const ModelFit& fit) {
  m.fitted = true;
  m.fit = fit;
  m.secondIsGrid = fam.secondIsGrid;
  // Inverted start values let the first point replace both ends of each range. The family must
  // hold at least one point, as front() below reads it unchecked.
  m.vaLow = m.vgLow = 1e300;
  m.vaHigh = m.vgHigh = -1e300;
  for (const auto& p : fam.points) {
    m.vaLow = std::min(m.vaLow, p.e.va);
    m.vaHigh = std::max(m.vaHigh, p.e.va);
    m.vgLow = std::min(m.vgLow, p.e.vg);
    m.vgHigh = std::max(m.vgHigh, p.e.vg);
  }
  m.vs = fam.points.front().e.vs;
  m.setupNotes = SetupNotes(setup);
}

// Only the flag and the fit are reset; ranges, screen voltage and notes keep their old values, so
// check `fitted` before using them.
void Forget(ModelSession& m) {
  m.fitted = false;
  m.fit = ModelFit{};
}

}  // namespace

bool FitModelFamily(ModelSession& m, const MeasuredFamily& fam, const MeasurementSetup& setup, TubeLaw law,
                    std::vector<std::string>& messages) {
  ModelFit fit;
  // Cleared before the outcome is known, so laws from an earlier automatic choice never stand
  // beside a fit of a chosen law.
  m.candidates.clear();
  if (!FitTubeModel(fam, law, fit, messages)) {
    Forget(m);
    return false;
  }
  KeepFit(m, fam, setup, fit);
  return true;
}

bool FitModelFamilyAutomatic(ModelSession& m, const MeasuredFamily& fam, const MeasurementSetup& setup,
                             std::vector<std::string>& messages) {
  ModelFit fit;
  std::vector<FitCandidate> candidates;
  const bool ok = FitBestModel(fam, fit, candidates, messages);
  if (ok)
    KeepFit(m, fam, setup, fit);
  else
    Forget(m);
  // Stored after a failure too, so the laws tried can still be listed.
  m.candidates = candidates;
  return ok;
}

bool ModelShownOnPlot(const ModelSession& m) { return m.fitted && m.showOnPlot; }

void FillModelTraces(ModelSession& m, const MeasurementMatrix& mx, int xcol, double xmin, double xmax) {
  MeasurementMatrix& t = m.traces;
  // Marks the block empty first, so the early return leaves no old traces showing.
  t(0, 0) = -1;
  if (xcol != 4 && xcol != 5 && xcol != 6) return;
  // 25 points span 24 steps: from 0 to 240, h is 10 and k = 24 lands on 240.
  const double h = (xmax - xmin) / (kModelTracePoints - 1);
  int out = 0, curves = 0;
  // No increment here: the inner loop moves r past the run of rows sharing a marker.
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored && mx.marker(r) >= 1;) {
    const int first = r;
    while (r < MeasurementMatrix::kStored && mx.marker(r) == mx.marker(first)) ++r;
    // Stops at the 40th curve; 39 * 25 fills rows 0 to 974, leaving row 975 for the end mark.
    if (++curves > kModelTraceCurves) break;
    for (int k = 0; k < kModelTracePoints; ++k) {
      double v[MeasurementMatrix::kCols];
      for (int c = 0; c < MeasurementMatrix::kCols; ++c) v[c] = mx(first, c);
      // Must precede ElectrodesOf, which reads the swept voltage from v.
      v[xcol] = xmin + k * h;
      const Electrodes e = ElectrodesOf(v[4], v[5], v[6], m.secondIsGrid);
      t(out, 0) = curves;
      for (int c = 1; c < MeasurementMatrix::kCols; ++c) t(out, c) = v[c];
      // Written after the copy loop, which would otherwise put the measured value back.
      t(out, 1) = m.fit.anodeCurrent(e);
      t(out, 7) = 1;
      ++out;
    }
  }
  t(out, 0) = out == 0 ? -1 : 0;
}

std::vector<std::string> SetupNotes(const MeasurementSetup& s) {
  const MeasTypeInfo& t = MeasTypeOf(s.intMeasType);
  std::vector<std::string> notes;
  notes.push_back(std::string("Measured as ") + t.caption);
  notes.push_back(std::string(t.var1) + " from " + FieldText(s.dblVar1Start) + " to " + FieldText(s.dblVar1Stop) +
                  " in " + FieldText(s.intVar1Nintv) + " steps; " + t.var2 + ": " + Var2Text(s));
  std::string c = std::string(t.const1) + " = " + FieldText(s.dblConst1);
  // const2 is null for a type with a single constant.
  if (t.const2) c += std::string("; ") + t.const2 + " = " + FieldText(s.dblConst2);
  notes.push_back(c);
  return notes;
}

}  // namespace kelvaro
