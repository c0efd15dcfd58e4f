// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of the calibration window with their design-time captions. The
// slider, name label and value label of gain k carry the index k; the rows
// show them in the order of kCalRowGain (row 7 holds gain 8, row 9 gain 7).
#pragma once
#include <array>

#include "shell/controls.h"

namespace kelvaro {

// Gain shown in each row, top to bottom.
inline constexpr std::array<int, 10> kCalRowGain = {1, 2, 3, 4, 5, 6, 8, 9, 7, 10};

// Sliders run from 900 to 1100 (gain 0.900 .. 1.100 in steps of 0.001).
inline constexpr int kCalSliderMin = 900, kCalSliderMax = 1100, kCalSliderMid = 1000;

inline Slider CalSlider() {
  Slider s;
  s.min = kCalSliderMin;
  s.max = kCalSliderMax;
  s.value = kCalSliderMid;
  s.smallChange = 1;
  s.largeChange = 5;
  return s;
}

struct FrmCalControls {
  WindowState window{"Calibration"};

  // Index 1..10 used.
  std::array<Label, 11> lblCalVar{};
  std::array<Slider, 11> slrCalVal{};
  std::array<Label, 11> lblCalVal{};

  Button cmdReset{{}, "Reset calibration values"};
  Button cmdSave{{}, "Save to Calibration File"};

  // "Version" frame; optVersion0 stands for version 1, optVersion1 for
  // version 2, optVersion2 for any other.
  Label lblVersionNote{
      {}, "Note! If you select a version number that does not correspond to your hardware it may samage your Kelvaro"};
  std::array<OptionButton, 3> optVersion{OptionButton{{}, "Spare", true}, OptionButton{{}, "Version 6 (1000V)"},
                                         OptionButton{{}, "Spare"}};

  // "Current sense resistors " frame
  Label lblAnode{{}, "Anode"}, lblScreen{{}, "Screen"};
  TextBox txt_V1_Ra, txt_V1_Rs, txt_V2_Ra, txt_V2_Rs, txt_V3_Ra, txt_V3_Rs;
  std::array<Label, 6> lblOhm{Label{{}, "Ohm"}, Label{{}, "Ohm"}, Label{{}, "Ohm"},
                              Label{{}, "Ohm"}, Label{{}, "Ohm"}, Label{{}, "Ohm"}};
  Label lblResistorNote{{}, "Note!  Do not change these values unless you know what you are doing! "};
  Label lblRestartNote{{}, "Restart the GUI after changing one of these values!"};

  FrmCalControls() {
    static const char* const kNames[11] = {"",        "Va Gain", "Vs Gain", "Ia Gain", "Is Gain", "Vsupl",
                                           "Vgrid -", "-",       "Vgrid +", "-",       "-"};
    for (int k = 1; k <= 10; ++k) {
      lblCalVar[k].caption = kNames[k];
      slrCalVal[k] = CalSlider();
      lblCalVal[k].caption = "1.00";
    }
  }

  template <class V>
  void visit(V&& v) {
    for (int k = 1; k <= 10; ++k) {
      v(IndexedName("lblCalVar", k).c_str(), lblCalVar[k]);
      v(IndexedName("slrCalVal", k).c_str(), slrCalVal[k]);
      v(IndexedName("lblCalVal", k).c_str(), lblCalVal[k]);
    }
    v("cmdReset", cmdReset); v("cmdSave", cmdSave); v("lblVersionNote", lblVersionNote);
    for (int i = 0; i <= 2; ++i) v(IndexedName("optVersion", i).c_str(), optVersion[i]);
    v("lblAnode", lblAnode); v("lblScreen", lblScreen);
    v("txt_V1_Ra", txt_V1_Ra); v("txt_V1_Rs", txt_V1_Rs); v("txt_V2_Ra", txt_V2_Ra);
    v("txt_V2_Rs", txt_V2_Rs); v("txt_V3_Ra", txt_V3_Ra); v("txt_V3_Rs", txt_V3_Rs);
    for (int i = 0; i < 6; ++i) v(IndexedName("lblOhm", i + 1).c_str(), lblOhm[i]);
    v("lblResistorNote", lblResistorNote); v("lblRestartNote", lblRestartNote);
  }
};

}  // namespace kelvaro
