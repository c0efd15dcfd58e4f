// SPDX-License-Identifier: GPL-3.0-or-later
// The distortion analysis of a resistance-loaded stage: the measured anode
// family becomes an interpolated plane Ia(Va, Vg), a load line is solved on
// it for a sinusoidal grid signal, and the anode-voltage waveform is taken
// apart into its harmonics. No windows here; the window code shows the
// results and the messages.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "distortion/distortion_settings.h"
#include "measure/measurement_matrix.h"
#include "model/model_session.h"

namespace kelvaro {

inline constexpr int kDistGridPoints = 50;   // Va grid of the plane
inline constexpr int kDistLoadPoints = 51;   // operating points along the load line
inline constexpr int kDistSamples = 16;      // waveform samples per period
inline constexpr int kDistMaxProbe = 100;    // the bisection gives up at this probe
inline constexpr double kDistTolerance = 0.001;  // mA

// On a tube model the load line is solved on the model itself, to machine
// precision, at this many samples of the period (the spectrum's harmonics 2
// to 5 then come out exact far below -90 dBc).
inline constexpr int kModelSamples = 1024;

// A measured family is coarse for the signal when its curves lie further
// apart in Vg than this fraction of the peak signal: the interpolation
// between them then bends the harmonics (on a triode family in 1 V steps
// at 0.5 V peak the 2nd harmonic by 4 dB and the 3rd by 16 dB).
inline constexpr double kDistCoarseStep = 1.0;

struct DistortionResults {
  // The measured family (on a model's plane: its Vg and Va sample counts).
  int c = 0, p = 0;
  double vaLow = 0, vaHigh = 0, vgLow = 0, vgHigh = 0;
  // Load line and waveform.
  std::array<double, kDistLoadPoints> loadVg{}, loadIa{};
  std::array<double, kDistSamples> wave{};
  // DC operating point (unrounded; the window rounds for showing).
  double ia0 = 0, va0 = 0, ptube = 0, psupply = 0;  // mA, V, mW, mW
  // Under signal.
  double vaAV = 0, iaAV = 0, gain = 0;
  // Harmonics 1..5 at indices 1..5 (index 0 unused).
  std::array<double, 6> ampl{}, pwr{}, ratio{};
  double pwrTotal = 0, distTotal = 0;
  // False when the fundamental shows as 0 (no gain along the load line): the
  // levels relative to it do not exist.
  bool ratiosDefined = true;
  double vaMin = 0, vaMax = 0;
  // Results that stand, but are not to be trusted as they are (a measured
  // family too coarse for the signal).
  std::vector<std::string> warnings;
};

// Runs the whole analysis on the live block of `mx`. `xcol` is the plot's X
// column (the family must be Ia against Va, column 6). Writes "curves.txt"
// to `curvesPath` once the plane and the signal swing have passed their
// checks. Every problem adds one message to `messages`, in the order they
// arise; `dist.blnError`, `dist.dblDistVaMin` and `dist.dblDistVaMax` are
// updated. Returns true when `out` holds a complete set of results.
bool RunDistortionAnalysis(const MeasurementMatrix& mx, int xcol, DistortionSettings& dist,
                           const std::filesystem::path& curvesPath, DistortionResults& out,
                           std::vector<std::string>& messages);

// A tube model as the analysis sees it: the anode current (mA) at any Va and
// Vg, and the ranges of the family it was fitted to, which bound the swing
// and the load line as the measured plane's ranges do.
struct ModelPlane {
  std::function<double(double va, double vg)> ia;
  double vaLow = 0, vaHigh = 0, vgLow = 0, vgHigh = 0;
};

// The same analysis on `model` instead of the interpolated measurement, so
// the result no longer depends on how densely the family was measured: the
// swing checks, "curves.txt" and the load line evaluate the model itself,
// every operating point is solved to machine precision and the period is
// sampled kModelSamples times (`wave` holds every kModelSamples / 16th
// sample). Messages and results as above.
bool RunDistortionAnalysisOnModel(const ModelPlane& model, DistortionSettings& dist,
                                  const std::filesystem::path& curvesPath, DistortionResults& out,
                                  std::vector<std::string>& messages);

// The fitted model as the distortion analysis samples it, over the ranges of
// the family it was fitted to.
ModelPlane ModelPlaneOf(const ModelSession& m);

inline constexpr const char* kDistNoModelMessage = "No model is fitted: fit one in the Model window first";

// What "Analyze" runs: the analysis on the live block of `mx`, or with
// `useModel` on the fitted model of `model` (none fitted: kDistNoModelMessage
// and the error flag). A model whose verdict is not "good" adds a warning to
// the results that stand. Messages, results and `dist` as above.
bool AnalyzeDistortionOf(const MeasurementMatrix& mx, int xcol, const ModelSession& model, bool useModel,
                         DistortionSettings& dist, const std::filesystem::path& curvesPath, DistortionResults& out,
                         std::vector<std::string>& messages);

}  // namespace kelvaro
