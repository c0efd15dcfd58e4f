// SPDX-License-Identifier: GPL-3.0-or-later
#include "quicktest/quicktest_analysis.h"

#include <cmath>

#include "common/number_text.h"
#include "quicktest/quicktest_window_logic.h"

namespace kelvaro {
namespace {

std::string Fixed(double v, int n) { return FieldText(Decimals(v, n)); }

// A resistance dV over dI (mA), shown in ohm below 1 kohm and in kohm from
// there on. In range only up to 1 Mohm with a non-zero current difference.
// Returns false when out of range (the value label then reads "> 1M" and the
// unit label keeps its text).
bool ShowResistance(double dV, double dImA, Label& value, Label& unit, double& rk) {
  double dIA = dImA / 1000;
  if (!(std::fabs(dIA) * 1000000 >= std::fabs(dV) && dIA != 0)) {
    value.caption = "> 1M";
    return false;
  }
  double r = dV / dIA;
  rk = r / 1000;
  if (std::fabs(r) >= 1000) {
    value.caption = Fixed(rk, 2);
    unit.caption = "(kohm)";
  } else {
    value.caption = Fixed(r, 0);
    unit.caption = "(ohm)";
  }
  return true;
}

// A transconductance dI (mA) over dV, shown in mA/V from 1 mA/V on and in
// uA/V below. In range only up to 200 mA/V with a non-zero voltage difference.
bool ShowTransconductance(double dImA, double dV, Label& value, Label& unit, double& gm) {
  if (!(std::fabs(dV) * 200 >= std::fabs(dImA) && dV != 0)) {
    value.caption = "> 200";
    return false;
  }
  gm = dImA / dV;
  if (std::fabs(gm) >= 1) {
    value.caption = Fixed(gm, 2);
    unit.caption = "(mA/V)";
  } else {
    value.caption = Fixed(gm * 1000, 0);
    unit.caption = "(uA/V)";
  }
  return true;
}

// A current against its nominal: percentage label and bar. A negative reading
// would give a negative percentage; the bar stays inside its 0..150 range.
void ShowCurrent(double ia, double nom, Label& proc, ProgressBar& bar) {
  double p = 0;
  proc.caption = CalNom(ia, nom, p);
  // The bar holds a single-precision value.
  float f = static_cast<float>(p);
  bar.value = f < 0 ? 0.0 : static_cast<double>(f);
}

struct TriodeSection {
  Label &ra, &raUnit, &raProc, &gm, &gmUnit, &gmProc, &mu, &muProc;
};

void AnalyzeSection(const MeasurementMatrix& mx, int iCol, int vCol, const QuickTestSettings& q,
                    TriodeSection s) {
  double dVa = mx(4, vCol) - mx(0, vCol);
  double dIa = mx(4, iCol) - mx(0, iCol);
  double dIg = mx(3, iCol) - mx(1, iCol);
  double dVg = mx(3, 4) - mx(1, 4);
  double unused = 0, rk = 0, gm = 0;
  bool valid = ShowResistance(dVa, dIa, s.ra, s.raUnit, rk);
  s.raProc.caption = valid ? CalNom(rk, q.dblQTTRaNom, unused) : "---";
  bool gmOk = ShowTransconductance(dIg, dVg, s.gm, s.gmUnit, gm);
  s.gmProc.caption = gmOk ? CalNom(gm, q.dblQTTGmNom, unused) : "---";
  valid = valid && gmOk;
  if (valid) {
    double mu = gm * rk;
    s.mu.caption = Fixed(mu, 0);
    s.muProc.caption = CalNom(mu, q.dblQTTMuNom, unused);
  } else {
    s.mu.caption = "N.A.";
    s.muProc.caption = "---";
  }
}

}  // namespace

std::string CalNom(double dblMeas, double dblNom, double& dblProc) {
  if (dblNom < 0.01) {
    dblProc = 0;
    return kQTNoValue;
  }
  double x = dblMeas / dblNom * 100;
  dblProc = x;
  std::string text = x > 999 ? std::string(">>>") : FieldText(Decimals(x, 0));
  if (x >= 150) dblProc = 150;
  return text;
}

void AnalyzeQTTMatrix(App& app) {
  EnsureTriodeLoaded(app);
  const auto& mx = app.st.mx;
  const auto& q = app.st.qt;
  auto& w = app.ui.frmQTtriode;
  double ia1 = mx(2, 1), ia2 = mx(2, 2);
  w.lblIa1.caption = Fixed(ia1, 2);
  w.lblIa2.caption = Fixed(ia2, 2);
  w.lblVa1.caption = Fixed(mx(2, 6), 1);
  w.lblVa2.caption = Fixed(mx(2, 5), 1);
  ShowCurrent(ia1, q.dblQTTIa1Nom, w.lblIa1Proc, w.ProgressBar1);
  ShowCurrent(ia2, q.dblQTTIa2Nom, w.lblIa2Proc, w.ProgressBar2);
  AnalyzeSection(mx, 1, 6, q,
                 {w.lblVa1Ia1, w.lblVa1Ia1ohm, w.lblRa1Proc, w.lblIa1Vg, w.lblIa1VgmA, w.lblGm1Proc, w.lblMu1,
                  w.lblMu1Proc});
  AnalyzeSection(mx, 2, 5, q,
                 {w.lblVa2Ia2, w.lblVa2Ia2ohm, w.lblRa2Proc, w.lblIa2Vg, w.lblIa2VgmA, w.lblGm2Proc, w.lblMu2,
                  w.lblMu2Proc});
}

void AnalyzeQTPMatrix(App& app) {
  EnsurePentodeLoaded(app);
  const auto& mx = app.st.mx;
  const auto& q = app.st.qt;
  auto& w = app.ui.frmQTpentode;
  double ia = mx(1, 1), is = mx(1, 2);
  w.lblIa.caption = Fixed(ia, 2);
  w.lblIs.caption = Fixed(is, 2);
  w.lblVa.caption = Fixed(mx(1, 6), 1);
  w.lblVs.caption = Fixed(mx(1, 5), 1);
  ShowCurrent(ia, q.dblQTPIaNom, w.lblIaProc, w.ProgressBar1);
  ShowCurrent(is, q.dblQTPIsNom, w.lblIsProc, w.ProgressBar2);

  // Anode pair rows 3/4, grid pair rows 0/2, screen pair rows 5/6.
  double dVa = mx(4, 6) - mx(3, 6), dIaA = mx(4, 1) - mx(3, 1), dIsA = mx(4, 2) - mx(3, 2);
  double dVg = mx(2, 4) - mx(0, 4), dIaG = mx(2, 1) - mx(0, 1), dIsG = mx(2, 2) - mx(0, 2);
  double dVs = mx(6, 5) - mx(5, 5), dIaS = mx(6, 1) - mx(5, 1), dIsS = mx(6, 2) - mx(5, 2);

  double unused = 0, rk = 0, rsk = 0, gm1 = 0, gma = 0, gm2 = 0, gms = 0;
  bool mu1Ok = ShowResistance(dVa, dIaA, w.lblVaIa, w.lblVaIaohm, rk);
  w.lblRaProc.caption = mu1Ok ? CalNom(rk, q.dblQTPRaNom, unused) : "---";
  ShowTransconductance(dIaS, dVs, w.lblIaVs, w.lblIaVsmA, gm1);
  bool gmaOk = ShowTransconductance(dIaG, dVg, w.lblIaVg, w.lblIaVgmA, gma);
  w.lblGmProc.caption = gmaOk ? CalNom(gma, q.dblQTPGmNom, unused) : "---";
  mu1Ok = mu1Ok && gmaOk;
  ShowTransconductance(dIsA, dVa, w.lblIsVa, w.lblIsVamA, gm2);
  bool mu2Ok = ShowResistance(dVs, dIsS, w.lblVsIs, w.lblVsIsohm, rsk);
  mu2Ok = ShowTransconductance(dIsG, dVg, w.lblIsVg, w.lblIsVgmA, gms) && mu2Ok;
  if (mu1Ok) {
    w.lblMu1.caption = Fixed(gma * rk, 0);
    w.lblMuProc.caption = CalNom(gma * rk, q.dblQTPMuNom, unused);
  } else {
    w.lblMu1.caption = "N.A.";
    w.lblMuProc.caption = "---";
  }
  w.lblMu2.caption = mu2Ok ? Fixed(gms * rsk, 0) : "N.A.";
}

}  // namespace kelvaro
