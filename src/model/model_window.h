// SPDX-License-Identifier: GPL-3.0-or-later
// The Model window's controls, and what the program keeps of the last fit.
#pragma once
#include <array>

#include "measure/measurement_matrix.h"
#include "model/model_fit.h"
#include "shell/controls.h"

namespace kelvaro {

// Rows of the parameter table: as many as the law with the most parameters.
inline constexpr int kModelParamRows = 7;
// What an empty result shows.
inline constexpr const char* kModelEmpty = "- - -";
// The law list's first entry: fit every suited law, keep the best.
inline constexpr const char* kModelAutomatic = "Automatic";

struct FrmModelControls {
  WindowState window{"Model"};
  ComboBox cboModel;
  Button cmdFit{{}, "Fit"};
  std::array<Label, kModelParamRows> lblParamName{}, lblParamValue{};
  Label lblModelFitted{{}, "No model fitted"};
  Label lblRmsMa{{}, kModelEmpty}, lblRmsPercent{{}, kModelEmpty}, lblSecondRms{{}, kModelEmpty};
  Label lblWorst{{}, kModelEmpty}, lblPoints{{}, kModelEmpty}, lblCurves{{}, kModelEmpty};
  // Leave-one-curve-out error, the verdict and its reasons (one a line), and
  // the laws the automatic choice tried.
  Label lblValidation{{}, kModelEmpty}, lblVerdict{{}, kModelEmpty}, lblReasons{{}, ""}, lblCandidates{{}, ""};
  CheckBox chkShowModel{{}, "Show on plot"};
  TextBox txtSpiceName{{}, "TUBE"};
  Button cmdExportSpice{{}, "Export SPICE ..."};

  template <class V>
  void visit(V&& v) {
    v("cboModel", cboModel);
    v("cmdFit", cmdFit);
    for (int k = 0; k < kModelParamRows; ++k) {
      v(IndexedName("lblParamName", k).c_str(), lblParamName[k]);
      v(IndexedName("lblParamValue", k).c_str(), lblParamValue[k]);
    }
    v("lblModelFitted", lblModelFitted);
    v("lblRmsMa", lblRmsMa); v("lblRmsPercent", lblRmsPercent); v("lblSecondRms", lblSecondRms);
    v("lblWorst", lblWorst); v("lblPoints", lblPoints); v("lblCurves", lblCurves);
    v("lblValidation", lblValidation); v("lblVerdict", lblVerdict); v("lblReasons", lblReasons);
    v("lblCandidates", lblCandidates);
    v("chkShowModel", chkShowModel);
    v("txtSpiceName", txtSpiceName);
    v("cmdExportSpice", cmdExportSpice);
  }
};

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
};

}  // namespace kelvaro
