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

// What a fit is worth: "good", "poor" (it runs, but do not trust it) or
// "refused" (the family cannot pin the law down).
enum class FitVerdict { Good, Poor, Refused };
const char* VerdictText(FitVerdict v);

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
  double rmsSecondPercent = 0;  // of the largest measured second current

  // Leave-one-curve-out validation: every curve predicted by the law fitted
  // to the other curves, RMS in % of the largest current of its channel.
  // Not available (false) for fewer than 3 curves.
  bool validated = false;
  double validationPercent = 0;
  double validationSecondPercent = 0;

  FitVerdict verdict = FitVerdict::Refused;
  std::vector<std::string> reasons;   // why the verdict is not "good"
  std::vector<std::string> atBounds;  // fitted parameters that sit at a bound

  double anodeCurrent(const Electrodes& e) const { return LawAnodeCurrent(law, params.data(), e); }
  double secondCurrent(const Electrodes& e) const { return LawSecondCurrent(law, params.data(), e); }
};

// Fits `law` to `family`. On success fills `out` and returns true; when the
// family cannot carry the fit, or the fit fails, adds a message and returns
// false with `out` left empty (no parameters).
bool FitTubeModel(const MeasuredFamily& family, TubeLaw law, ModelFit& out, std::vector<std::string>& messages);

// A law tried by the automatic choice: its errors, or why it gave no model.
struct FitCandidate {
  TubeLaw law = TubeLaw::KorenTriode;
  bool fitted = false;
  double rmsPercent = 0, validationPercent = 0;
  bool validated = false;
  FitVerdict verdict = FitVerdict::Refused;
};

// The laws the family can carry: the triode laws always, the pentode laws
// on a family with the screen on its own supply and a screen current.
std::vector<TubeLaw> SuitedLaws(const MeasuredFamily& family);

// The automatic choice: fits every suited law and keeps the one with the
// lowest validation error (the lowest RMS error where no law could be
// validated). `candidates` lists every law tried. False, with the messages
// of every law, when none gave a model.
bool FitBestModel(const MeasuredFamily& family, ModelFit& out, std::vector<FitCandidate>& candidates,
                  std::vector<std::string>& messages);

// The errors of `fit` recomputed on `family` (the fit itself reports them on
// the family it was fitted to).
void ScoreModel(const MeasuredFamily& family, ModelFit& fit);

}  // namespace kelvaro
