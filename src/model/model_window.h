// SPDX-License-Identifier: GPL-3.0-or-later
// The Model window's controls.
#pragma once
#include <array>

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

}  // namespace kelvaro
