// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of the distortion window with their design-time texts. The result
// labels read "- - -" until an analysis writes them.
#pragma once
#include <array>

#include "shell/controls.h"

namespace kelvaro {

// What a cleared result label shows (three dashes and three blanks).
inline constexpr const char* kDistCleared = "- - -   ";
// Start text of most result labels (two trailing blanks, as designed).
inline constexpr const char* kDistStart = "- - -  ";

struct FrmDistControls {
  WindowState window{"Distortion Analysis"};

  // "Setup"
  TextBox txtVsupply, txtRload, txtVgrid, txtVsign;

  // "DC Analysis"
  Label lblVaDC{{}, kDistCleared}, lblIaDC{{}, kDistStart};
  Label lblPtubeDC{{}, kDistStart}, lblPtubeDCUnit{{}, "mW"};
  Label lblPsupplyDC{{}, kDistStart}, lblPsupplyDCUnit{{}, "mW"};

  // "AC Analysis"
  Label lblVaAV{{}, kDistStart}, lblIaAV{{}, kDistStart};
  Label lblGain{{}, kDistStart};
  // Harmonics 1..5 at indices 0..4; the fundamental has no level or
  // percentage, so lblFftdB and lblFftDist use indices 1..4 only.
  std::array<Label, 5> lblFftAmpl = Cleared<5>(), lblFftPwr = Cleared<5>();
  std::array<Label, 5> lblFftdB = Cleared<5>(), lblFftDist = Cleared<5>();
  Label lblFftPwrTotal{{}, kDistStart}, lblFftPwrTotalUnit{{}, "mW"};
  Label lblFftDistTotal{{}, kDistStart};

  Button cmdAnalyze{{}, "Analyze"};
  // Analyze the fitted model (Model window) instead of the measured curves.
  CheckBox chkDistModel{{}, "Use the fitted model"};

  template <class V>
  void visit(V&& v) {
    v("txtVsupply", txtVsupply); v("txtRload", txtRload); v("txtVgrid", txtVgrid); v("txtVsign", txtVsign);
    v("lblVaDC", lblVaDC); v("lblIaDC", lblIaDC);
    v("lblPtubeDC", lblPtubeDC); v("lblPtubeDCUnit", lblPtubeDCUnit);
    v("lblPsupplyDC", lblPsupplyDC); v("lblPsupplyDCUnit", lblPsupplyDCUnit);
    v("lblVaAV", lblVaAV); v("lblIaAV", lblIaAV); v("lblGain", lblGain);
    for (int k = 0; k < 5; ++k) {
      v(IndexedName("lblFftAmpl", k).c_str(), lblFftAmpl[k]);
      v(IndexedName("lblFftPwr", k).c_str(), lblFftPwr[k]);
      if (k >= 1) {
        v(IndexedName("lblFftdB", k).c_str(), lblFftdB[k]);
        v(IndexedName("lblFftDist", k).c_str(), lblFftDist[k]);
      }
    }
    v("lblFftPwrTotal", lblFftPwrTotal); v("lblFftPwrTotalUnit", lblFftPwrTotalUnit);
    v("lblFftDistTotal", lblFftDistTotal);
    v("cmdAnalyze", cmdAnalyze);
    v("chkDistModel", chkDistModel);
  }

 private:
  template <std::size_t N>
  static std::array<Label, N> Cleared() {
    std::array<Label, N> a;
    for (auto& l : a) l.caption = kDistStart;
    return a;
  }
};

}  // namespace kelvaro
