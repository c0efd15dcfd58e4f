// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/calibration_window_logic.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "calib/calibration_file.h"
#include "common/number_text.h"

namespace kelvaro {
namespace {

// The six resistor boxes in the order they are taken and checked.
struct ResistorField {
  TextBox FrmCalControls::*box;
  double CalibrationRecord::*value;
  double CalibrationRecord::*def;
  bool anode;
  const char* quantity;
};

const std::array<ResistorField, 6> kResistors = {{
    {&FrmCalControls::txt_V1_Ra, &CalibrationRecord::dblV1Ra, &CalibrationRecord::dblV1RaDef, true,
     "version one anode current sense resistor"},
    {&FrmCalControls::txt_V1_Rs, &CalibrationRecord::dblV1Rs, &CalibrationRecord::dblV1RsDef, false,
     "version one screen current sense resistor"},
    {&FrmCalControls::txt_V2_Ra, &CalibrationRecord::dblV2Ra, &CalibrationRecord::dblV2RaDef, true,
     "version two anode current sense resistor"},
    {&FrmCalControls::txt_V2_Rs, &CalibrationRecord::dblV2Rs, &CalibrationRecord::dblV2RsDef, false,
     "version two screen current sense resistor"},
    {&FrmCalControls::txt_V3_Ra, &CalibrationRecord::dblV3Ra, &CalibrationRecord::dblV3RaDef, true,
     "version three anode current sense resistor"},
    {&FrmCalControls::txt_V3_Rs, &CalibrationRecord::dblV3Rs, &CalibrationRecord::dblV3RsDef, false,
     "version three screen current sense resistor"},
}};

// Slider position of a gain; false when the gain lies beyond the sliders, in
// which case `pos` is the nearer end.
bool SliderPosition(double gain, int& pos) {
  std::int64_t t = RoundToInt(gain * 1000.0);
  pos = static_cast<int>(std::clamp<std::int64_t>(t, kCalSliderMin, kCalSliderMax));
  return t == pos;
}

}  // namespace

void ShowCalWindow(App& app) {
  auto& w = app.ui.frmCal.window;
  if (!w.loaded) {
    w.loaded = true;
    FrmCal_Load(app);
  }
  w.visible = true;
}

void FrmCal_Load(App& app) {
  ShowCalVal(app);
  app.st.blnCalForm = true;
  ShowCalVal(app);
}

void FrmCal_Unload(App& app) {
  app.st.blnCalForm = false;
  app.ui.frmCal = FrmCalControls{};
}

void ShowCalVal(App& app) {
  auto& f = app.ui.frmCal;
  const auto& cal = app.st.cal;
  for (int k = 1; k <= 10; ++k) {
    f.lblCalVal[k].caption = FieldText(cal.gain(k));
    SliderPosition(cal.gain(k), f.slrCalVal[k].value);
  }
  if (cal.intVersion == 1) {
    f.optVersion[0].value = true;
    f.optVersion[1].value = false;
    f.optVersion[2].value = false;
  } else {
    f.optVersion[0].value = false;
    f.optVersion[1].value = cal.intVersion == 2;
    f.optVersion[2].value = cal.intVersion != 2;
  }
  for (const auto& r : kResistors) (f.*r.box).text = FieldText(cal.*r.value);
}

void UpdateCalVal(App& app) {
  auto& f = app.ui.frmCal;
  auto& cal = app.st.cal;
  for (int k = 1; k <= 10; ++k) {
    int pinned = 0;
    bool fits = SliderPosition(cal.gain(k), pinned);
    // A gain from the file that the slider cannot show stays as it is until
    // the user moves its slider away from the end it was put at.
    if (fits || f.slrCalVal[k].value != pinned) cal.gain(k) = f.slrCalVal[k].value / 1000.0;
    f.lblCalVal[k].caption = FieldText(cal.gain(k));
  }
  // The window offers no real choice of version yet: every selection means 2.
  cal.intVersion = 2;

  std::string notNumbers;
  int bad = 0;
  for (const auto& r : kResistors) {
    TextBox& box = f.*r.box;
    double v = 0;
    if (ParseNumber(box.text, v)) {
      cal.*r.value = v;
    } else {
      notNumbers += (bad++ ? ", the " : "The ") + std::string(r.quantity);
      box.text = FieldText(cal.*r.value);
    }
  }
  if (bad)
    app.warn(notNumbers + (bad == 1 ? " must be a number in ohm; the value in use is kept."
                                    : " must be numbers in ohm; the values in use are kept."));

  for (const auto& r : kResistors) {
    double v = cal.*r.value;
    const char* text = nullptr;
    if (v > 1000)
      text = r.anode ? "Ra has to less than 1000 ohm" : "Rs has to less than 1000 ohm";
    else if (v < 0)
      text = r.anode ? "Ra has to be larger than zero" : "Rs has to be larger than zero";
    if (!text) continue;
    app.warn(text);
    cal.*r.value = cal.*r.def;
    ShowCalVal(app);
    break;
  }
}

void SlrCalVal_Click(App& app, int k) {
  if (k < 1 || k > 10) return;
  UpdateCalVal(app);
}

void TxtCalResistor_Commit(App& app) { UpdateCalVal(app); }

void OptVersion_Click(App& app, int index) {
  if (index < 0 || index > 2) return;
  auto& opt = app.ui.frmCal.optVersion;
  for (int i = 0; i <= 2; ++i) opt[i].value = i == index;
  if (!app.st.blnCalForm) return;
  UpdateCalVal(app);
  app.warn("Save the calibration file and restart the GUI");
}

void FrmCal_CmdReset_Click(App& app) {
  auto& cal = app.st.cal;
  for (int k = 1; k <= 10; ++k) cal.gain(k) = 1.0;
  for (const auto& r : kResistors) cal.*r.value = cal.*r.def;
  ShowCalVal(app);
}

void FrmCal_CmdSave_Click(App& app) { SaveCalFileReporting(app); }

}  // namespace kelvaro
