// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/distortion_window_logic.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/number_text.h"

namespace kelvaro {
namespace {

// Shown in the level and percentage cells when the fundamental is zero.
constexpr const char* kDistUndefined = "undefined";

std::string Fixed(double v, int n) { return FieldText(Decimals(v, n)); }

// Powers in mW switch to W from 1000 mW on.
void ShowPower(Label& value, Label& unit, double mW, int mWdecimals) {
  if (mW < 1000) {
    value.caption = Fixed(mW, mWdecimals);
    unit.caption = "mW";
  } else {
    value.caption = Fixed(mW / 1000, 2);
    unit.caption = "W";
  }
}

// A harmonic's power in mW, short enough for its cell: 2 decimals from
// 1 mW on, three significant digits down to 0.01 mW, and below that three
// significant digits in exponent form ("4.05e-6"), so a weak harmonic
// neither reads as "0" nor loses its leading digits to the cell's edge.
std::string HarmonicPower(double mW) {
  const double a = std::fabs(mW);
  if (a >= 1 || a == 0 || !std::isfinite(a)) return Fixed(mW, 2);
  int e = static_cast<int>(std::floor(std::log10(a)));
  double mantissa = std::nearbyint(mW / std::pow(10.0, e) * 100) / 100;
  // 9.995e-3 rounds up to the next decade.
  if (std::fabs(mantissa) >= 10) {
    ++e;
    mantissa /= 10;
  }
  if (e >= -2) return FieldText(std::nearbyint(mW * std::pow(10.0, 2 - e)) / std::pow(10.0, 2 - e));
  return FieldText(mantissa) + "e" + std::to_string(e);
}

struct Field {
  TextBox FrmDistControls::*box;
  double DistortionSettings::*value;
  const char* quantity;
  double max, min;
  const char* tooHigh;
  const char* tooLow;
};

// In the order of the window; each with its upper, then its lower limit.
const Field kFields[] = {
    {&FrmDistControls::txtVsupply, &DistortionSettings::dblDistVsupply, "Vsupply", 1000, 5,
     "Vsupply has to less than ", "Vsupply has to larger than "},
    {&FrmDistControls::txtRload, &DistortionSettings::dblDistRload, "Rload", 10000, 0.001,
     "Rload has to less than ", "Rload has to larger than "},
    {&FrmDistControls::txtVgrid, &DistortionSettings::dblDistVgrid, "Vbias", 0, -1000,
     "Vgrid has to less than ", "Vgrid has to larger than "},
    {&FrmDistControls::txtVsign, &DistortionSettings::dblDistVsign, "Vsign", 100, 0.01,
     "Vsign has to less than ", "Vsign has to larger than "},
};

}  // namespace

void ShowDistortionWindow(App& app) {
  int x = app.st.graph.intXcol;
  if (x != 5 && x != 6) {
    app.warn(kDistXaxisMessage);
    return;
  }
  auto& w = app.ui.frmDist.window;
  if (!w.loaded) {
    // A window opened anew starts from the start values; the last analysis's
    // error flag and swing limits stay.
    DistortionSettings fresh;
    app.dist.dblDistVsupply = fresh.dblDistVsupply;
    app.dist.dblDistRload = fresh.dblDistRload;
    app.dist.dblDistVgrid = fresh.dblDistVgrid;
    app.dist.dblDistVsign = fresh.dblDistVsign;
    app.ui.frmDist = FrmDistControls{};
    app.ui.frmDist.window.loaded = true;
    UpdateDistFields(app);
  }
  app.ui.frmDist.window.visible = true;
  // The load line belongs on the plot as long as the window is open.
  Redraw(app);
}

void UnloadDistortionWindow(App& app) {
  app.ui.frmDist = FrmDistControls{};
  Redraw(app);
}

void UpdateDistFields(App& app) {
  for (auto& f : kFields) (app.ui.frmDist.*f.box).text = FieldText(app.dist.*f.value);
}

void ProcessDistFields(App& app) {
  double typed[std::size(kFields)];
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    auto& f = kFields[i];
    auto& box = app.ui.frmDist.*f.box;
    if (!ParseNumber(box.text, typed[i])) {
      app.warn(std::string(f.quantity) + " must be a number; the value in use is kept.");
      box.text = FieldText(app.dist.*f.value);
      return;
    }
  }
  for (std::size_t i = 0; i < std::size(kFields); ++i) app.dist.*kFields[i].value = typed[i];
  CheckDistFields(app);
  // The plot's load line follows the settings.
  Redraw(app);
}

void CheckDistFields(App& app) {
  for (auto& f : kFields) {
    double& v = app.dist.*f.value;
    if (v > f.max) {
      app.warn(f.tooHigh + FieldText(f.max));
      v = f.max;
      break;
    }
    if (v < f.min) {
      app.warn(f.tooLow + FieldText(f.min));
      v = f.min;
      break;
    }
  }
  UpdateDistFields(app);
}

void ClearDistResults(App& app) {
  auto& u = app.ui.frmDist;
  for (Label* l : {&u.lblVaDC, &u.lblIaDC, &u.lblPtubeDC, &u.lblPsupplyDC, &u.lblVaAV, &u.lblIaAV, &u.lblGain,
                   &u.lblFftPwrTotal, &u.lblFftDistTotal})
    l->caption = kDistCleared;
  for (int k = 0; k < 5; ++k) {
    u.lblFftAmpl[k].caption = kDistCleared;
    u.lblFftPwr[k].caption = kDistCleared;
    if (k >= 1) {
      u.lblFftdB[k].caption = kDistCleared;
      u.lblFftDist[k].caption = kDistCleared;
    }
  }
}

void ShowDistResults(App& app, const DistortionResults& r) {
  auto& u = app.ui.frmDist;
  u.lblIaDC.caption = Fixed(r.ia0, 2);
  u.lblVaDC.caption = Fixed(r.va0, 2);
  ShowPower(u.lblPtubeDC, u.lblPtubeDCUnit, r.ptube, 0);
  ShowPower(u.lblPsupplyDC, u.lblPsupplyDCUnit, r.psupply, 0);
  u.lblVaAV.caption = Fixed(r.vaAV, 2);
  u.lblIaAV.caption = Fixed(r.iaAV, 2);
  u.lblGain.caption = Fixed(r.gain, 2);
  for (int k = 1; k <= 5; ++k) {
    u.lblFftAmpl[k - 1].caption = Fixed(r.ampl[k], 2);
    u.lblFftPwr[k - 1].caption = HarmonicPower(r.pwr[k]);
    if (k < 2) continue;
    if (!r.ratiosDefined) {
      u.lblFftDist[k - 1].caption = kDistUndefined;
      u.lblFftdB[k - 1].caption = kDistUndefined;
      continue;
    }
    u.lblFftDist[k - 1].caption = Fixed(100 * r.ratio[k], 3);
    u.lblFftdB[k - 1].caption = r.ratio[k] > 0.00001 ? Fixed(20 * std::log10(r.ratio[k]), 1) : "< 100";
  }
  ShowPower(u.lblFftPwrTotal, u.lblFftPwrTotalUnit, r.pwrTotal, 1);
  u.lblFftDistTotal.caption = r.ratiosDefined ? Fixed(r.distTotal, 3) : kDistUndefined;
}

void CmdAnalyze_Click(App& app) {
  DistortionResults r;
  AnalyzeDistortion(app, r);
}

bool AnalyzeDistortion(App& app, DistortionResults& r) {
  std::vector<std::string> messages;
  const bool ok = AnalyzeDistortionOf(app.st.mx, app.st.graph.intXcol, app.model, app.ui.frmDist.chkDistModel.value,
                                      app.dist, app.workPath("curves.txt"), r, messages);
  if (ok)
    ShowDistResults(app, r);
  else
    ClearDistResults(app);
  for (auto& m : messages) app.warn(m);
  if (ok)
    for (auto& w : r.warnings) app.warn(w);
  Redraw(app);
  return ok;
}

void SetDistortionUsesModel(App& app, bool on) { app.ui.frmDist.chkDistModel.value = on; }

void SetDistortionSettings(App& app, const std::string& supply, const std::string& load, const std::string& bias,
                           const std::string& signal) {
  auto& w = app.ui.frmDist;
  if (!supply.empty()) w.txtVsupply.text = supply;
  if (!load.empty()) w.txtRload.text = load;
  if (!bias.empty()) w.txtVgrid.text = bias;
  if (!signal.empty()) w.txtVsign.text = signal;
  ProcessDistFields(app);
}

}  // namespace kelvaro
