// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a tube law to a measured family by nonlinear least squares
// (ALGLIB's lsfit), with start values taken from the data, bounds that keep
// the parameters physical and weights that keep the low-current points in
// the fit. Plain inputs, a results struct and messages; the library's
// exceptions stop at FitTubeModel.
#pragma once
#include <string>
#include <vector>

#include "model/measured_family.h"
#include "model/tube_laws.h"

namespace kelvaro {

struct WorstPoint {
  Electrodes e;
  double iaMa = 0, modelMa = 0;
};

struct ModelFit {
  TubeLaw law = TubeLaw::KorenTriode;
  std::vector<double> params;  // in the order of LawInfoOf(law).parameters
  double rmsMa = 0;            // anode current
  double rmsPercent = 0;       // of the largest measured anode current
  double largestMa = 0;
  WorstPoint worst;            // the largest anode-current error
  int points = 0;              // measured points used
  int curves = 0;
  // The second current (pentode screen, or triode grid when the family has
  // it): whether it was fitted and its RMS error.
  bool secondFitted = false;
  double rmsSecondMa = 0;

  double anodeCurrent(const Electrodes& e) const { return LawAnodeCurrent(law, params.data(), e); }
  double secondCurrent(const Electrodes& e) const { return LawSecondCurrent(law, params.data(), e); }
};

// Fits `law` to `family`. On success fills `out` and returns true; when the
// family cannot carry the fit, or the fit fails, adds a message and returns
// false with `out` left empty (no parameters).
bool FitTubeModel(const MeasuredFamily& family, TubeLaw law, ModelFit& out, std::vector<std::string>& messages);

// The errors of `fit` recomputed on `family` (the fit itself reports them on
// the family it was fitted to).
void ScoreModel(const MeasuredFamily& family, ModelFit& fit);

}  // namespace kelvaro
