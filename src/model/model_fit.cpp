// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model_fit.h"

#include <interpolation.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/number_text.h"

namespace kelvaro {
namespace {

constexpr int kAnode = 0, kSecond = 1;

// ln(1 + e^x) without overflow for large x.
double SoftPlus(double x) { return x > 30 ? x : std::log1p(std::exp(x)); }

struct Observation {
  Electrodes e;
  int which;  // kAnode or kSecond
  double y;   // mA
};

// Start values ------------------------------------------------------------

// The amplification factor from the shape of the family: well above cut-off
// every law here goes as I = k (V2 / mu + Vg)^ex, with V2 the anode (triode)
// or screen voltage (pentode, from the screen current, which does not depend
// on Va). So I^(1/ex) is linear in Vg and V2 without offset, and the ratio of
// the two slopes is mu. Fails (returns 0) on a family that does not vary in
// both, which the caller meets with a typical value.
double MuFromFamily(const std::vector<Observation>& obs, int which, bool pentode, double ex, double largest) {
  double svv = 0, svw = 0, sww = 0, syv = 0, syw = 0;
  for (const auto& o : obs) {
    if (o.which != which || !(o.y > 0.1 * largest)) continue;
    const double v = o.e.vg, w = pentode ? o.e.vs : o.e.va;
    const double y = std::pow(o.y, 1.0 / ex);
    svv += v * v;
    svw += v * w;
    sww += w * w;
    syv += y * v;
    syw += y * w;
  }
  const double det = svv * sww - svw * svw;
  if (!(std::abs(det) > 1e-12 * std::max(1.0, svv * sww))) return 0;
  const double a = (syv * sww - syw * svw) / det;  // slope in Vg
  const double c = (svv * syw - svw * syv) / det;  // slope in V2
  if (!(c > 0) || !(a > 0)) return 0;
  return a / c;
}

const Observation* Largest(const std::vector<Observation>& obs, int which) {
  const Observation* best = nullptr;
  for (const auto& o : obs)
    if (o.which == which && (!best || o.y > best->y)) best = &o;
  return best;
}

std::vector<double> StartValues(TubeLaw law, const std::vector<Observation>& obs, bool fitSecond) {
  const Observation* top = Largest(obs, kAnode);
  const double largest = top->y;
  const bool pentode = law == TubeLaw::KorenPentode;
  const double ex = pentode ? 1.35 : 1.4;
  double mu = MuFromFamily(obs, pentode ? kSecond : kAnode, pentode, ex, pentode ? Largest(obs, kSecond)->y : largest);
  if (!(mu >= 1 && mu <= 500)) mu = pentode ? 10 : 20;
  const Electrodes& e = top->e;
  switch (law) {
    case TubeLaw::KorenTriode: {
      using namespace koren_triode;
      std::vector<double> p(count);
      p[koren_triode::mu] = mu;
      p[koren_triode::ex] = ex;
      p[kp] = 5 * mu;
      p[kvb] = 300;
      // kg1 so that the start reproduces the largest current.
      p[kg1] = 1;
      p[kg1] = LawAnodeCurrent(law, p.data(), e) / largest;
      return p;
    }
    case TubeLaw::KorenPentode: {
      using namespace koren_pentode;
      std::vector<double> p(count);
      p[koren_pentode::mu] = mu;
      p[koren_pentode::ex] = ex;
      p[kp] = 5 * mu;
      // atan(Va / kvb) is half way up where Va = kvb: the knee of the curve
      // that holds the largest current.
      double curveTop = 0;
      for (const auto& o : obs)
        if (o.which == kAnode && o.e.vg == e.vg && o.e.vs == e.vs) curveTop = std::max(curveTop, o.y);
      double knee = e.va;
      for (const auto& o : obs)
        if (o.which == kAnode && o.e.vg == e.vg && o.e.vs == e.vs && o.y >= 0.5 * curveTop) knee = std::min(knee, o.e.va);
      p[kvb] = std::max(knee, 1.0);
      p[kg1] = 1;
      p[kg1] = LawAnodeCurrent(law, p.data(), e) / largest;
      p[kg2] = 1;
      const Observation* s = Largest(obs, kSecond);
      p[kg2] = LawSecondCurrent(law, p.data(), s->e) / s->y;
      return p;
    }
    case TubeLaw::DempwolfTriode: {
      using namespace dempwolf;
      std::vector<double> p(count);
      p[dempwolf::mu] = mu;
      p[gamma] = ex;
      p[C] = 3;
      p[G] = largest / 1000 / std::pow(SoftPlus(p[C] * (e.va / mu + e.vg)) / p[C], ex);
      p[xi] = 1.5;
      p[Cg] = 10;
      p[Gg] = 0;
      if (fitSecond) {
        // From the largest grid current, as a 3/2-power diode.
        const Observation* g = Largest(obs, kSecond);
        p[Gg] = g->y / 1000 / std::pow(SoftPlus(p[Cg] * g->e.vg) / p[Cg], p[xi]);
      }
      return p;
    }
  }
  return {};
}

// The fit ---------------------------------------------------------------

void Residual(const alglib::real_1d_array& c, const alglib::real_1d_array& x, double& f, void* ptr) {
  const TubeLaw law = *static_cast<const TubeLaw*>(ptr);
  const Electrodes e{x[0], x[1], x[2]};
  f = x[3] == kAnode ? LawAnodeCurrent(law, c.getcontent(), e) : LawSecondCurrent(law, c.getcontent(), e);
}

std::string Count(int n) { return FieldText(static_cast<double>(n)); }

bool Refuse(const MeasuredFamily& fam, const LawInfo& info, bool& fitSecond, std::vector<std::string>& messages) {
  const std::string name = std::string("The ") + info.caption + " model";
  if (fam.points.empty()) {
    messages.push_back("The live block holds no measured points: measure a family of curves first");
    return true;
  }
  double largest = 0, largestSecond = 0;
  bool screenOwnSupply = false;
  for (const auto& p : fam.points) {
    largest = std::max(largest, p.ia);
    largestSecond = std::max(largestSecond, p.is);
    if (p.e.vs > 0) screenOwnSupply = true;
  }
  // Below a microampere is below what the instrument resolves.
  if (!(largest >= 1e-3)) {
    messages.push_back("The family has no anode current: there is nothing to fit");
    return true;
  }
  if (fam.curves < 2) {
    messages.push_back(name + " needs at least 2 curves; the family has " + Count(fam.curves));
    return true;
  }
  const int k = static_cast<int>(info.parameters.size());
  fitSecond = false;
  if (info.pentode) {
    if (fam.secondIsGrid || !screenOwnSupply) {
      messages.push_back(name + " needs a family measured with the screen on its own supply");
      return true;
    }
    if (!(largestSecond > 0)) {
      messages.push_back(name + " needs the screen current: the family has none");
      return true;
    }
    fitSecond = true;
  } else if (info.law == TubeLaw::DempwolfTriode) {
    fitSecond = fam.secondIsGrid && largestSecond > 0;
  }
  const int needed = 3 * k;
  if (static_cast<int>(fam.points.size()) < needed) {
    messages.push_back(name + " needs at least " + Count(needed) + " measured points; the family has " +
                       Count(static_cast<int>(fam.points.size())));
    return true;
  }
  return false;
}

// One run of the library's nonlinear least squares on the observations of
// one current (`which`, or both when -1), from `c` within the bounds.
// Weights: the error relative to the current plus a tenth of the largest, so
// the points near cut-off count about as much as the big ones instead of
// disappearing under their absolute size.
bool Lsfit(const std::vector<Observation>& all, int which, TubeLaw& law, alglib::real_1d_array& c,
           const alglib::real_1d_array& lower, const alglib::real_1d_array& upper, const alglib::real_1d_array& scale,
           const LawInfo& info, std::vector<std::string>& messages) {
  std::vector<Observation> obs;
  for (const auto& o : all)
    if (which < 0 || o.which == which) obs.push_back(o);
  const int n = static_cast<int>(obs.size());
  double largest[2] = {0, 0};
  for (const auto& o : obs) largest[o.which] = std::max(largest[o.which], o.y);
  alglib::real_2d_array x;
  alglib::real_1d_array y, w;
  x.setlength(n, 4);
  y.setlength(n);
  w.setlength(n);
  for (int i = 0; i < n; ++i) {
    x[i][0] = obs[i].e.va;
    x[i][1] = obs[i].e.vs;
    x[i][2] = obs[i].e.vg;
    x[i][3] = obs[i].which;
    y[i] = obs[i].y;
    const double top = largest[obs[i].which];
    w[i] = top / (std::abs(obs[i].y) + 0.1 * top);
  }
  alglib::lsfitstate state;
  alglib::lsfitcreatewf(x, y, w, c, 1e-6, state);
  alglib::lsfitsetbc(state, lower, upper);
  alglib::lsfitsetscale(state, scale);
  alglib::lsfitsetcond(state, 1e-12, 2000);
  alglib::lsfitfit(state, Residual, nullptr, &law);
  alglib::ae_int_t infoCode = 0;
  alglib::lsfitreport rep;
  alglib::lsfitresults(state, infoCode, c, rep);
  if (infoCode < 0) {
    messages.push_back(std::string("The fit of the ") + info.caption + " model did not converge (code " +
                       Count(static_cast<int>(infoCode)) + ")");
    return false;
  }
  return true;
}

bool Fit(const MeasuredFamily& fam, TubeLaw law, ModelFit& out, std::vector<std::string>& messages) {
  const LawInfo& info = LawInfoOf(law);
  bool fitSecond = false;
  if (Refuse(fam, info, fitSecond, messages)) return false;

  std::vector<Observation> obs;
  for (const auto& p : fam.points) {
    obs.push_back({p.e, kAnode, p.ia});
    if (fitSecond) obs.push_back({p.e, kSecond, p.is});
  }
  std::vector<double> start = StartValues(law, obs, fitSecond);
  const int k = static_cast<int>(start.size());

  alglib::real_1d_array c, lower, upper, scale;
  c.setlength(k);
  lower.setlength(k);
  upper.setlength(k);
  scale.setlength(k);
  for (int i = 0; i < k; ++i) {
    lower[i] = info.parameters[i].lower;
    upper[i] = info.parameters[i].upper;
    c[i] = std::clamp(start[i], lower[i], upper[i]);
    scale[i] = c[i] != 0 ? std::abs(c[i]) : 1e-3 * (upper[i] - lower[i]);
  }
  TubeLaw lawArg = law;
  const int grid[] = {dempwolf::Gg, dempwolf::xi, dempwolf::Cg};
  if (law == TubeLaw::DempwolfTriode) {
    alglib::real_1d_array fixedLow = lower, fixedHigh = upper;
    if (fitSecond) {
      // The grid current depends on Vg alone: its law is fitted to it first
      // and then held, so the anode fit cannot bend the grid law to make up
      // for its own shortcomings.
      for (int i = 0; i < k; ++i)
        if (std::find(std::begin(grid), std::end(grid), i) == std::end(grid)) fixedLow[i] = fixedHigh[i] = c[i];
      if (!Lsfit(obs, kSecond, lawArg, c, fixedLow, fixedHigh, scale, info, messages)) return false;
    }
    for (int i : grid) lower[i] = upper[i] = c[i];
    if (!Lsfit(obs, kAnode, lawArg, c, lower, upper, scale, info, messages)) return false;
  } else if (!Lsfit(obs, -1, lawArg, c, lower, upper, scale, info, messages)) {
    return false;
  }
  out = ModelFit{};
  out.law = law;
  out.params.assign(c.getcontent(), c.getcontent() + k);
  for (double v : out.params) {
    if (!std::isfinite(v)) {
      messages.push_back(std::string("The fit of the ") + info.caption + " model gave no finite parameters");
      out = ModelFit{};
      return false;
    }
  }
  out.secondFitted = fitSecond;
  ScoreModel(fam, out);
  return true;
}

}  // namespace

void ScoreModel(const MeasuredFamily& family, ModelFit& fit) {
  double sum = 0, sum2 = 0, largest = 0, worst = -1;
  for (const auto& p : family.points) {
    const double m = fit.anodeCurrent(p.e);
    const double d = m - p.ia;
    sum += d * d;
    largest = std::max(largest, p.ia);
    if (std::abs(d) > worst) {
      worst = std::abs(d);
      fit.worst = {p.e, p.ia, m};
    }
    if (fit.secondFitted) {
      const double d2 = fit.secondCurrent(p.e) - p.is;
      sum2 += d2 * d2;
    }
  }
  const double n = static_cast<double>(family.points.size());
  fit.points = static_cast<int>(family.points.size());
  fit.curves = family.curves;
  fit.largestMa = largest;
  fit.rmsMa = n > 0 ? std::sqrt(sum / n) : 0;
  fit.rmsPercent = largest > 0 ? 100 * fit.rmsMa / largest : 0;
  fit.rmsSecondMa = n > 0 && fit.secondFitted ? std::sqrt(sum2 / n) : 0;
}

bool FitTubeModel(const MeasuredFamily& family, TubeLaw law, ModelFit& out, std::vector<std::string>& messages) {
  out = ModelFit{};
  out.law = law;
  try {
    return Fit(family, law, out, messages);
  } catch (const alglib::ap_error& e) {
    messages.push_back("The model fit failed in the numerical library: " + e.msg);
  } catch (const std::exception& e) {
    messages.push_back(std::string("The model fit failed: ") + e.what());
  }
  out = ModelFit{};
  out.law = law;
  return false;
}

}  // namespace kelvaro
