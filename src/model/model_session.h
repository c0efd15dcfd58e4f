// SPDX-License-Identifier: GPL-3.0-or-later
// What the program keeps of the last fit, and the fits and traces on it.
// Records in, records out: the live family, the set-up it was measured with,
// the point store.
#pragma once
#include <string>
#include <vector>

#include "measure/measurement_matrix.h"
#include "measure/measurement_record.h"
#include "model/measured_family.h"
#include "model/model_fit.h"

namespace kelvaro {

// Points along each curve of the model traces, and the most curves they
// cover: the traces are laid out in rows 0..999 of ModelSession::traces with
// an end mark after them.
inline constexpr int kModelTracePoints = 25;
inline constexpr int kModelTraceCurves = 39;
// The legend entry of the traces.
inline constexpr const char* kModelLegend = "  Ia model";

// The last successful fit, kept while the program runs (also with the
// window closed, for the distortion analysis).
struct ModelSession {
  bool fitted = false;
  ModelFit fit;
  // The laws the automatic choice tried (empty after a fit of a chosen law).
  std::vector<FitCandidate> candidates;
  bool secondIsGrid = false;  // the family it was fitted to was a "+Vg" type
  double vaLow = 0, vaHigh = 0, vgLow = 0, vgHigh = 0;  // that family's ranges
  double vs = 0;  // its screen voltage (first point), for a pentode's plane
  std::vector<std::string> setupNotes;  // how that family was measured
  // The model's anode current along the measured curves, laid out like a
  // block of the point store, for the plot.
  MeasurementMatrix traces;
  // The Model window is open with "Show on plot" ticked; the window keeps
  // this in step with its controls.
  bool showOnPlot = false;
};

// Fits `law` to `family` (measured as `setup` says) and keeps the result in
// `m`, or forgets the last fit when this one fails, with the reasons in
// `messages`.
bool FitModelFamily(ModelSession& m, const MeasuredFamily& family, const MeasurementSetup& setup, TubeLaw law,
                    std::vector<std::string>& messages);
// The same with the automatic choice of law (FitBestModel); the laws tried
// are kept in m.candidates.
bool FitModelFamilyAutomatic(ModelSession& m, const MeasuredFamily& family, const MeasurementSetup& setup,
                             std::vector<std::string>& messages);

// Whether the plot draws the model's currents now.
bool ModelShownOnPlot(const ModelSession& m);
// Fills m.traces: for every curve of the live block of `mx` (at most
// kModelTraceCurves), the model's anode current at kModelTracePoints values
// of the X column from xmin to xmax, the other voltages those of the curve's
// first point. Nothing (an empty block) for an X column the model does not
// know (the heater).
void FillModelTraces(ModelSession& m, const MeasurementMatrix& mx, int xcol, double xmin, double xmax);

// How a family was measured, for the export's header: the type, the sweep,
// the stepping values and the constants.
std::vector<std::string> SetupNotes(const MeasurementSetup& s);

}  // namespace kelvaro
