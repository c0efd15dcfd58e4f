// SPDX-License-Identifier: GPL-3.0-or-later
#include "distortion/distortion_analysis.h"

#include <fasttransforms.h>
#include <interpolation.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <optional>

#include "common/number_text.h"
#include "common/text_file.h"

namespace kelvaro {
namespace {

constexpr int kVaCol = 6, kVgCol = 4, kIaCol = 1;

struct Curve {
  int first = 0, rows = 0;
};

// Runs of equal curve markers from row 0, up to the first row whose marker is
// not positive (or the end of the live block).
std::vector<Curve> Census(const MeasurementMatrix& mx) {
  std::vector<Curve> curves;
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored; ++r) {
    int m = mx.marker(r);
    if (m <= 0) break;
    if (curves.empty() || mx.marker(r - 1) != m)
      curves.push_back({r, 1});
    else
      ++curves.back().rows;
  }
  return curves;
}

// The interpolation routines cannot take repeated abscissae, and the plane
// only means something for a Va sweep stepped in Vg with equal curves; such
// families are refused here with one message rather than left to fail inside
// the library.
bool FamilyUsable(const MeasurementMatrix& mx, int xcol, const std::vector<Curve>& curves,
                  std::string& msg) {
  if (xcol != kVaCol) {
    msg = "Distortion analysis needs anode curves swept in Va: set the x-axis variable to Va";
    return false;
  }
  const int p = curves.back().rows;
  for (std::size_t i = 0; i + 1 < curves.size(); ++i) {
    if (curves[i].rows != p) {
      msg = "All curves must have the same number of points: curve " + FieldText(double(i + 1)) + " has " +
            FieldText(curves[i].rows) + ", the last curve has " + FieldText(p);
      return false;
    }
  }
  for (std::size_t i = 0; i < curves.size(); ++i) {
    std::vector<double> va;
    for (int r = curves[i].first; r < curves[i].first + p; ++r) va.push_back(mx(r, kVaCol));
    std::sort(va.begin(), va.end());
    auto dup = std::adjacent_find(va.begin(), va.end());
    if (dup != va.end()) {
      msg = "Curve " + FieldText(double(i + 1)) + " has the anode voltage " + FieldText(*dup) +
            " V more than once; every point of a curve needs its own Va";
      return false;
    }
  }
  std::vector<double> vg;
  for (auto& c : curves) vg.push_back(mx(c.first, kVgCol));
  std::sort(vg.begin(), vg.end());
  if (vg.front() == vg.back()) {
    msg = "The curves must be stepped in Vg: all curves have the same grid voltage";
    return false;
  }
  auto dup = std::adjacent_find(vg.begin(), vg.end());
  if (dup != vg.end()) {
    msg = "Two curves have the same grid voltage (" + FieldText(*dup) + " V); every curve needs its own Vg";
    return false;
  }
  return true;
}

double AbsZ(const alglib::complex& z) { return std::hypot(z.x, z.y); }

// The stage's figures from one period of the anode voltage (`samples`
// points) and the tube current along the load line: operating point, the
// first five harmonics, their ratios and the swing. Shared by the analysis of
// a measured family and of a model.
template <class Current>
void StageFromWave(const alglib::real_1d_array& wave, int samples, Current&& ia, const DistortionSettings& d,
                   DistortionResults& out) {
  const double vsup = d.dblDistVsupply, rl = d.dblDistRload, vbias = d.dblDistVgrid, vsign = d.dblDistVsign;
  alglib::complex_1d_array z;
  alglib::fftr1d(wave, samples, z);
  out.ia0 = ia(vbias);
  out.va0 = vsup - out.ia0 * rl;
  out.ptube = out.ia0 * out.va0;
  out.psupply = out.ia0 * vsup;
  out.vaAV = AbsZ(z[0]) / samples;
  out.iaAV = (vsup - out.vaAV) / rl;
  out.pwrTotal = 0;
  for (int k = 1; k <= 5; ++k) {
    out.ampl[k] = 2 * AbsZ(z[k]) / samples;
    out.pwr[k] = out.ampl[k] * out.ampl[k] / (2 * rl);
    out.pwrTotal += out.pwr[k];
  }
  out.gain = out.ampl[1] / vsign;
  // A fundamental that shows as 0 means no gain along the load line; what is
  // left of it is the solver's tolerance, and levels relative to it would be
  // noise divided by noise.
  out.ratiosDefined = Decimals(out.ampl[1], 2) != 0;
  double sum2 = 0;
  for (int k = 2; k <= 5; ++k) {
    out.ratio[k] = out.ratiosDefined ? out.ampl[k] / out.ampl[1] : 0;
    sum2 += out.ratio[k] * out.ratio[k];
  }
  out.distTotal = 100 * std::sqrt(sum2);
  out.vaMin = vsup - ia(vbias + vsign) * rl;
  out.vaMax = vsup - ia(vbias - vsign) * rl;
}

// "curves.txt": the plane on a fixed Vg x Va grid, for looking at the
// interpolation outside the program.
template <class Plane>
std::string CurvesText(const Plane& s) {
  TextWriter w;
  for (int vg = -16; vg <= 0; ++vg) {
    w.print("Vg = ").nextZone().print(PrintText(vg)).endLine();
    for (int va = 0; va <= 400; va += 10) w.print(PrintText(va)).nextZone().print(PrintText(s(va, vg))).endLine();
  }
  return w.contents();
}

// The swing and plane checks shared by the measured and the model plane;
// `S` is the plane's current. False (with the messages) when the analysis
// cannot go on.
template <class Plane>
bool SwingInsidePlane(const Plane& S, const DistortionResults& out, DistortionSettings& d,
                      std::vector<std::string>& messages) {
  auto fail = [&](const std::string& m) {
    messages.push_back(m);
    d.blnError = true;
  };
  const double vsup = d.dblDistVsupply, rl = d.dblDistRload, vbias = d.dblDistVgrid, vsign = d.dblDistVsign;
  // The signal swing must stay inside the measured grid voltages...
  if (vbias - vsign < out.vgLow) {
    fail("Signal amplitude below minimum measured Vg");
    return false;
  }
  if (vbias + vsign > out.vgHigh) {
    fail("Signal amplitude above maximum measured Vg");
    return false;
  }
  // ...and the load line must cross the curves inside the measured Va range.
  if ((vsup - out.vaHigh) / rl > S(out.vaHigh, vbias - vsign))
    fail("Vgrid outside measurement plane, right-side. Decrease Vsupl or Vsign; or increase Rload");
  if ((vsup - out.vaLow) / rl < S(out.vaLow, vbias + vsign))
    fail("Vgrid outside measurement plane, left-side. Increase Vsupl; or decrease Vsig or Rload");
  return !d.blnError;
}

void WriteCurvesFile(const std::string& text, const std::filesystem::path& curvesPath,
                     std::vector<std::string>& messages) {
  std::string error;
  if (!WriteFileAtomically(curvesPath, text, error))
    messages.push_back("The file " + curvesPath.string() + " could not be written: " + error);
}

// The widest step between neighbouring curves where the signal swings.
std::optional<std::string> CoarseGridWarning(std::vector<double> vg, double vbias, double vsign) {
  std::sort(vg.begin(), vg.end());
  double widest = 0;
  for (std::size_t i = 0; i + 1 < vg.size(); ++i)
    if (vg[i + 1] > vbias - vsign && vg[i] < vbias + vsign) widest = std::max(widest, vg[i + 1] - vg[i]);
  if (!(widest > kDistCoarseStep * vsign)) return std::nullopt;
  return "The curves lie up to " + FieldText(widest) + " V apart in Vg, coarse for a signal of " + FieldText(vsign) +
         " V peak: the interpolation between them bends the harmonics. Measure the curves at most " +
         FieldText(kDistCoarseStep * vsign) +
         " V apart, or analyse a fitted model instead (\"Use the fitted model\"; --model on the command line)";
}

// Steps shared by the measured and the model plane: the swing and plane
// checks, "curves.txt", the load line and the spectrum. `out` holds the
// plane's Va and Vg ranges.
bool SolveOnPlane(const alglib::spline2dinterpolant& s, DistortionSettings& d, const std::filesystem::path& curvesPath,
                  DistortionResults& out, std::vector<std::string>& messages) {
  auto fail = [&](const std::string& m) {
    messages.push_back(m);
    d.blnError = true;
  };
  auto S = [&s](double va, double vgv) { return alglib::spline2dcalc(s, va, vgv); };
  const double vaLow = out.vaLow;
  const double vsup = d.dblDistVsupply, rl = d.dblDistRload, vbias = d.dblDistVgrid, vsign = d.dblDistVsign;
  if (!SwingInsidePlane(S, out, d, messages)) return false;
  WriteCurvesFile(CurvesText(S), curvesPath, messages);

  // Operating points along the load line, by bisection between the low end of
  // the plane and the supply voltage.
  const double h = 2 * vsign / (kDistLoadPoints - 1);
  bool notConverged = false;
  for (int i = 0; i < kDistLoadPoints; ++i) {
    const double vgi = (vbias - vsign) + i * h;
    double lo = vaLow, hi = vsup, va = 0;
    for (int probe = 0;; ++probe) {
      va = (lo + hi) / 2;
      if (probe == kDistMaxProbe) {
        notConverged = true;
        break;
      }
      double m = S(va, vgi) - (vsup - va) / rl;
      if (std::abs(m) <= kDistTolerance) break;
      (m > 0 ? hi : lo) = va;
    }
    out.loadVg[i] = vgi;
    out.loadIa[i] = S(va, vgi);  // the tube current at the final probe
  }
  alglib::real_1d_array lvg, lia;
  lvg.setcontent(kDistLoadPoints, out.loadVg.data());
  lia.setcontent(kDistLoadPoints, out.loadIa.data());
  alglib::spline1dinterpolant L;
  alglib::spline1dbuildlinear(lvg, lia, kDistLoadPoints, L);
  if (notConverged) {
    fail("Maximum number of itterations exceeded, please save problem and report.");
    return false;
  }
  auto Lc = [&L](double v) { return alglib::spline1dcalc(L, v); };

  // One period of the anode voltage and its spectrum.
  alglib::real_1d_array wave;
  wave.setlength(kDistSamples);
  for (int j = 0; j < kDistSamples; ++j) {
    double vgj = vbias + vsign * std::sin(2 * std::numbers::pi * j / kDistSamples);
    wave[j] = vsup - Lc(vgj) * rl;
    out.wave[j] = wave[j];
  }
  StageFromWave(wave, kDistSamples, Lc, d, out);
  d.dblDistVaMin = out.vaMin;
  d.dblDistVaMax = out.vaMax;
  return true;
}

bool Analyze(const MeasurementMatrix& mx, int xcol, DistortionSettings& d, const std::filesystem::path& curvesPath,
             DistortionResults& out, std::vector<std::string>& messages) {
  auto fail = [&](const std::string& m) {
    messages.push_back(m);
    d.blnError = true;
  };

  // Count.
  auto curves = Census(mx);
  out.c = static_cast<int>(curves.size());
  out.p = curves.empty() ? 0 : curves.back().rows;
  const int c = out.c, p = out.p;
  if (c < 3 || p < 5) {
    fail("At least 3 curves with each 5 points required");
    return false;
  }
  std::string refusal;
  if (!FamilyUsable(mx, xcol, curves, refusal)) {
    fail(refusal);
    return false;
  }

  // The plane over the Va range that every curve covers.
  double vaHigh = 1000, vaLow = -1000;
  for (int i = 0; i < c; ++i) {
    vaHigh = std::min(vaHigh, mx(i * p + p - 1, kVaCol));
    vaLow = std::max(vaLow, mx(i * p, kVaCol));
  }
  out.vaLow = vaLow;
  out.vaHigh = vaHigh;
  if (!(vaHigh > vaLow)) {
    fail("The curves have no anode-voltage range in common");
    return false;
  }
  alglib::real_1d_array g;
  g.setlength(kDistGridPoints);
  for (int k = 0; k < kDistGridPoints; ++k) g[k] = vaLow + k * (vaHigh - vaLow) / (kDistGridPoints - 1);

  alglib::real_2d_array f;
  f.setlength(c, kDistGridPoints);
  alglib::real_1d_array vg;
  vg.setlength(c);
  double vgLow = 1000, vgHigh = -1000;
  alglib::real_1d_array x, y;
  x.setlength(p);
  y.setlength(p);
  for (int i = 0; i < c; ++i) {
    for (int r = 0; r < p; ++r) {
      x[r] = mx(i * p + r, kVaCol);
      y[r] = mx(i * p + r, kIaCol);
    }
    alglib::spline1dinterpolant curve;
    alglib::spline1dbuildlinear(x, y, p, curve);
    for (int k = 0; k < kDistGridPoints; ++k) f[i][k] = alglib::spline1dcalc(curve, g[k]);
    vg[i] = mx(i * p, kVgCol);
    vgLow = std::min(vgLow, vg[i]);
    vgHigh = std::max(vgHigh, vg[i]);
  }
  out.vgLow = vgLow;
  out.vgHigh = vgHigh;
  alglib::spline2dinterpolant s;
  alglib::spline2dbuildbicubic(g, vg, f, c, kDistGridPoints, s);
  if (!SolveOnPlane(s, d, curvesPath, out, messages)) return false;
  std::vector<double> grid(vg.getcontent(), vg.getcontent() + c);
  if (auto w = CoarseGridWarning(grid, d.dblDistVgrid, d.dblDistVsign)) out.warnings.push_back(*w);
  return true;
}

// The anode voltage where the model's current meets the load line at grid
// voltage `vg`: bisection between the low end of the plane and the supply
// until the bracket cannot shrink any further (the current minus the load
// current rises with Va, so the bracket always holds the root).
double SolveLoadLine(const std::function<double(double, double)>& ia, double vaLow, double vsup, double rl, double vg) {
  double lo = vaLow, hi = vsup;
  for (;;) {
    const double va = lo + (hi - lo) / 2;
    if (!(va > lo && va < hi)) return va;
    const double m = ia(va, vg) - (vsup - va) / rl;
    if (m == 0) return va;
    (m > 0 ? hi : lo) = va;
  }
}

bool AnalyzeModel(const ModelPlane& m, DistortionSettings& d, const std::filesystem::path& curvesPath,
                  DistortionResults& out, std::vector<std::string>& messages) {
  if (!(m.vaHigh > m.vaLow) || !(m.vgHigh > m.vgLow) || !m.ia) {
    messages.push_back("The model has no measured range of Va and Vg to be sampled over");
    d.blnError = true;
    return false;
  }
  out.c = 0;
  out.p = 0;
  out.vaLow = m.vaLow;
  out.vaHigh = m.vaHigh;
  out.vgLow = m.vgLow;
  out.vgHigh = m.vgHigh;
  if (!SwingInsidePlane(m.ia, out, d, messages)) return false;
  WriteCurvesFile(CurvesText(m.ia), curvesPath, messages);

  const double vsup = d.dblDistVsupply, rl = d.dblDistRload, vbias = d.dblDistVgrid, vsign = d.dblDistVsign;
  auto ia = [&](double vg) { return (vsup - SolveLoadLine(m.ia, m.vaLow, vsup, rl, vg)) / rl; };
  const double h = 2 * vsign / (kDistLoadPoints - 1);
  for (int i = 0; i < kDistLoadPoints; ++i) {
    out.loadVg[i] = (vbias - vsign) + i * h;
    out.loadIa[i] = ia(out.loadVg[i]);
  }

  alglib::real_1d_array wave;
  wave.setlength(kModelSamples);
  for (int j = 0; j < kModelSamples; ++j) {
    wave[j] = vsup - ia(vbias + vsign * std::sin(2 * std::numbers::pi * j / kModelSamples)) * rl;
    if (j % (kModelSamples / kDistSamples) == 0) out.wave[j / (kModelSamples / kDistSamples)] = wave[j];
  }
  StageFromWave(wave, kModelSamples, ia, d, out);
  d.dblDistVaMin = out.vaMin;
  d.dblDistVaMax = out.vaMax;
  return true;
}

// The one place the library's exceptions stop.
template <typename Run>
bool Guarded(DistortionSettings& dist, DistortionResults& out, std::vector<std::string>& messages, Run run) {
  dist.blnError = false;
  out = DistortionResults{};
  try {
    return run();
  } catch (const alglib::ap_error& e) {
    messages.push_back("The distortion analysis failed in the interpolation library: " + e.msg);
  } catch (const std::exception& e) {
    messages.push_back(std::string("The distortion analysis failed: ") + e.what());
  }
  dist.blnError = true;
  return false;
}

}  // namespace

bool RunDistortionAnalysis(const MeasurementMatrix& mx, int xcol, DistortionSettings& dist,
                           const std::filesystem::path& curvesPath, DistortionResults& out,
                           std::vector<std::string>& messages) {
  return Guarded(dist, out, messages, [&] { return Analyze(mx, xcol, dist, curvesPath, out, messages); });
}

bool RunDistortionAnalysisOnModel(const ModelPlane& model, DistortionSettings& dist,
                                  const std::filesystem::path& curvesPath, DistortionResults& out,
                                  std::vector<std::string>& messages) {
  return Guarded(dist, out, messages, [&] { return AnalyzeModel(model, dist, curvesPath, out, messages); });
}

ModelPlane ModelPlaneOf(const ModelSession& m) {
  ModelPlane p;
  p.vaLow = m.vaLow;
  p.vaHigh = m.vaHigh;
  p.vgLow = m.vgLow;
  p.vgHigh = m.vgHigh;
  p.ia = [fit = m.fit, vs = m.vs](double va, double vg) { return fit.anodeCurrent({va, vs, vg}); };
  return p;
}

bool AnalyzeDistortionOf(const MeasurementMatrix& mx, int xcol, const ModelSession& model, bool useModel,
                         DistortionSettings& dist, const std::filesystem::path& curvesPath, DistortionResults& r,
                         std::vector<std::string>& messages) {
  if (!useModel) return RunDistortionAnalysis(mx, xcol, dist, curvesPath, r, messages);
  if (!model.fitted) {
    dist.blnError = true;
    messages.push_back(kDistNoModelMessage);
    return false;
  }
  const bool ok = RunDistortionAnalysisOnModel(ModelPlaneOf(model), dist, curvesPath, r, messages);
  const ModelFit& f = model.fit;
  if (ok && f.verdict != FitVerdict::Good)
    r.warnings.push_back(std::string("The model's verdict is ") + VerdictText(f.verdict) + " (" +
                         (f.reasons.empty() ? std::string() : f.reasons.front()) +
                         "): its harmonics are those of the law, not necessarily those of the tube");
  return ok;
}

}  // namespace kelvaro
