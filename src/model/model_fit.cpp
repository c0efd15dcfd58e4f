// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model_fit.h"

#include <interpolation.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "common/number_text.h"
#include "model/spice_export.h"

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
// Weights: the error relative to the current plus a tenth of the largest of
// its own channel, so the points near cut-off count about as much as the big
// ones instead of disappearing under their absolute size, and a pentode's
// screen current counts as much as its anode current although it is a
// fraction of it.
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
    w[i] = 1.0 / (std::abs(obs[i].y) + 0.1 * top);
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

// The fit proper. `start` (when given) replaces the start values from the
// data: the validation starts every fit from the full family's parameters.
// `free` tells which parameters were fitted (the others held).
bool Fit(const MeasuredFamily& fam, TubeLaw law, const std::vector<double>* startFrom, ModelFit& out,
         std::vector<bool>& free, std::vector<std::string>& messages) {
  const LawInfo& info = LawInfoOf(law);
  bool fitSecond = false;
  if (Refuse(fam, info, fitSecond, messages)) return false;

  std::vector<Observation> obs;
  for (const auto& p : fam.points) {
    obs.push_back({p.e, kAnode, p.ia});
    if (fitSecond) obs.push_back({p.e, kSecond, p.is});
  }
  std::vector<double> start = startFrom ? *startFrom : StartValues(law, obs, fitSecond);
  const int k = static_cast<int>(start.size());
  free.assign(k, true);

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
    for (int i : grid) {
      lower[i] = upper[i] = c[i];
      free[i] = fitSecond;  // fitted to the grid current, or not at all
    }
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

// Verdict ---------------------------------------------------------------

// Thresholds of the verdict (README.md, "From curves to a SPICE model").
constexpr int kMinCurves = 3;
constexpr int kMinPointsPerCurve = 5;
constexpr int kMinPointsPerParameter = 5;
constexpr double kNoiseRatio = 10;           // largest current against the point-to-point scatter
constexpr double kPoorValidation = 3.0;      // % of the largest current, either channel
constexpr double kBoundTolerance = 1e-6;     // relative to the bound (or to the range at a bound of 0)
constexpr double kRunsZ = -4;                // runs test: this many standard deviations too few runs
constexpr double kRunsSystematic = 0.3;      // % of the largest current: residuals below are no misfit

std::string Percent(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g %%", v);
  return buf;
}

// The points of each curve, in the order they were measured.
std::vector<std::vector<const FamilyPoint*>> ByCurve(const MeasuredFamily& fam) {
  std::vector<std::vector<const FamilyPoint*>> curves;
  int last = 0;
  for (const auto& p : fam.points) {
    if (curves.empty() || p.curve != last) curves.emplace_back();
    last = p.curve;
    curves.back().push_back(&p);
  }
  return curves;
}

// The scatter of the anode current from point to point (mA): from the second
// differences along each curve, which a smooth curve keeps small and white
// noise of deviation s makes sqrt(6) s.
double PointScatter(const MeasuredFamily& fam) {
  double sum = 0;
  int n = 0;
  for (const auto& c : ByCurve(fam)) {
    for (std::size_t i = 1; i + 1 < c.size(); ++i) {
      const double d = c[i + 1]->ia - 2 * c[i]->ia + c[i - 1]->ia;
      sum += d * d;
      ++n;
    }
  }
  return n > 0 ? std::sqrt(sum / n / 6) : 0;
}

// The runs test on the signs of the anode residuals along every curve (runs
// end at a curve's end; residuals within `floor` count as no sign): the z
// score of the number of runs, negative when there are fewer runs, that is
// longer same-sign stretches, than random errors give. 0 when too few
// residuals have a sign.
double RunsZ(const MeasuredFamily& fam, const ModelFit& fit, double floor, int& runs, double& expected) {
  double np = 0, nm = 0;
  runs = 0;
  for (const auto& c : ByCurve(fam)) {
    int last = 0;
    for (const FamilyPoint* p : c) {
      const double d = fit.anodeCurrent(p->e) - p->ia;
      if (std::abs(d) <= floor) continue;
      const int sign = d > 0 ? 1 : -1;
      (sign > 0 ? np : nm) += 1;
      if (sign != last) ++runs;
      last = sign;
    }
  }
  const double n = np + nm;
  expected = n > 0 ? 2 * np * nm / n + 1 : 0;
  if (np < 5 || nm < 5) return 0;
  const double var = 2 * np * nm * (2 * np * nm - n) / (n * n * (n - 1));
  return var > 0 ? (runs - expected) / std::sqrt(var) : 0;
}

// Leave-one-curve-out: each curve predicted by the law fitted to the other
// curves, from the full family's parameters.
void Validate(const MeasuredFamily& fam, ModelFit& fit) {
  fit.validated = false;
  if (fam.curves < kMinCurves) return;
  double sum = 0, sum2 = 0, largest = 0, largest2 = 0;
  int n = 0;
  for (const auto& p : fam.points) {
    largest = std::max(largest, p.ia);
    largest2 = std::max(largest2, p.is);
  }
  for (const auto& left : ByCurve(fam)) {
    MeasuredFamily rest = fam;
    rest.points.clear();
    const int out = left.front()->curve;
    for (const auto& p : fam.points)
      if (p.curve != out) rest.points.push_back(p);
    rest.curves = fam.curves - 1;
    ModelFit part;
    std::vector<bool> free;
    std::vector<std::string> ignored;
    if (!Fit(rest, fit.law, &fit.params, part, free, ignored)) return;
    for (const FamilyPoint* p : left) {
      const double d = part.anodeCurrent(p->e) - p->ia;
      sum += d * d;
      if (fit.secondFitted) {
        const double d2 = part.secondCurrent(p->e) - p->is;
        sum2 += d2 * d2;
      }
      ++n;
    }
  }
  fit.validated = n > 0;
  fit.validationPercent = largest > 0 ? 100 * std::sqrt(sum / n) / largest : 0;
  fit.validationSecondPercent = fit.secondFitted && largest2 > 0 ? 100 * std::sqrt(sum2 / n) / largest2 : 0;
}

void Judge(const MeasuredFamily& fam, const std::vector<bool>& free, ModelFit& fit) {
  const LawInfo& info = LawInfoOf(fit.law);
  const int k = static_cast<int>(info.parameters.size());
  std::vector<std::string> refused, poor;
  if (fam.curves < kMinCurves)
    refused.push_back("the family has " + Count(fam.curves) + " curves; at least " + Count(kMinCurves) +
                      " are needed to check the model on curves it was not fitted to");
  const int n = static_cast<int>(fam.points.size());
  if (n < kMinPointsPerParameter * k || n < kMinPointsPerCurve * fam.curves)
    refused.push_back("too few points: " + Count(n) + " on " + Count(fam.curves) + " curves, at least " +
                      Count(std::max(kMinPointsPerParameter * k, kMinPointsPerCurve * fam.curves)) +
                      " are needed for the " + Count(k) + " parameters");
  const double scatter = PointScatter(fam);
  if (scatter > 0 && fit.largestMa < kNoiseRatio * scatter)
    refused.push_back("the currents are at noise level: the largest anode current " + ParameterText(fit.largestMa) +
                      " mA is less than " + Count(static_cast<int>(kNoiseRatio)) +
                      " times the scatter from point to point (" + ParameterText(scatter) + " mA)");

  if (fit.validated && fit.validationPercent > kPoorValidation)
    poor.push_back("the validation error is " + Percent(fit.validationPercent) +
                   " of the largest anode current (curves predicted from the others; above " +
                   Percent(kPoorValidation) + ")");
  if (fit.validated && fit.secondFitted && fit.validationSecondPercent > kPoorValidation)
    poor.push_back(std::string("the validation error of the ") + (info.pentode ? "screen" : "grid") + " current is " +
                   Percent(fit.validationSecondPercent) + " of its largest (above " + Percent(kPoorValidation) + ")");
  if (!fit.validated && fam.curves >= kMinCurves)
    poor.push_back("the law could not be fitted to the family without one of its curves, so it cannot be validated");
  fit.atBounds.clear();
  for (int i = 0; i < k; ++i) {
    if (!free[i]) continue;
    const auto& par = info.parameters[i];
    const double v = fit.params[i];
    for (double b : {par.lower, par.upper}) {
      const double tol = kBoundTolerance * (b != 0 ? std::abs(b) : par.upper - par.lower);
      if (std::abs(v - b) <= tol) {
        fit.atBounds.push_back(par.name);
        poor.push_back(std::string("the parameter ") + par.name + " sits at its bound " + ParameterText(b));
        break;
      }
    }
  }
  int runs = 0;
  double expected = 0;
  const double floor = std::max(2 * scatter, kRunsSystematic / 100 * fit.largestMa);
  const double z = RunsZ(fam, fit, floor, runs, expected);
  if (z < kRunsZ)
    poor.push_back("the residuals run in long same-sign stretches (" + Count(runs) + " runs where random errors give " +
                   Count(static_cast<int>(std::lround(expected))) + "): the law misses the shape of the curves");

  fit.reasons = !refused.empty() ? refused : poor;
  fit.verdict = !refused.empty() ? FitVerdict::Refused : !poor.empty() ? FitVerdict::Poor : FitVerdict::Good;
}

bool FitAndJudge(const MeasuredFamily& family, TubeLaw law, ModelFit& out, std::vector<std::string>& messages) {
  std::vector<bool> free;
  if (!Fit(family, law, nullptr, out, free, messages)) return false;
  Validate(family, out);
  Judge(family, free, out);
  return true;
}

}  // namespace

const char* VerdictText(FitVerdict v) {
  switch (v) {
    case FitVerdict::Good: return "good";
    case FitVerdict::Poor: return "poor";
    case FitVerdict::Refused: return "refused";
  }
  return "refused";
}

std::vector<TubeLaw> SuitedLaws(const MeasuredFamily& family) {
  bool screen = false, screenCurrent = false;
  for (const auto& p : family.points) {
    screen = screen || p.e.vs > 0;
    screenCurrent = screenCurrent || p.is > 0;
  }
  // A screen current on its own supply may as well be the second section of
  // a twin triode: the triode laws are tried on every family.
  const bool pentode = !family.secondIsGrid && screen && screenCurrent;
  std::vector<TubeLaw> laws;
  for (const auto& l : TubeLaws())
    if (!l.pentode || pentode) laws.push_back(l.law);
  return laws;
}

bool FitBestModel(const MeasuredFamily& family, ModelFit& out, std::vector<FitCandidate>& candidates,
                  std::vector<std::string>& messages) {
  candidates.clear();
  out = ModelFit{};
  bool any = false;
  std::vector<std::string> all;
  for (TubeLaw law : SuitedLaws(family)) {
    ModelFit fit;
    std::vector<std::string> msg;
    FitCandidate c;
    c.law = law;
    c.fitted = FitTubeModel(family, law, fit, msg);
    all.insert(all.end(), msg.begin(), msg.end());
    if (c.fitted) {
      c.rmsPercent = fit.rmsPercent;
      c.validated = fit.validated;
      c.validationPercent = fit.validationPercent;
      c.verdict = fit.verdict;
      // Validated laws are compared by their validation error and beat one
      // that could not be validated; those by their RMS error.
      const bool better = !any || (fit.validated && !out.validated) ||
                          (fit.validated && out.validated && fit.validationPercent < out.validationPercent) ||
                          (!fit.validated && !out.validated && fit.rmsPercent < out.rmsPercent);
      if (better) out = fit;
      any = true;
    }
    candidates.push_back(c);
  }
  if (!any) {
    messages.insert(messages.end(), all.begin(), all.end());
    out = ModelFit{};
  }
  return any;
}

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
  double largest2 = 0;
  for (const auto& p : family.points) largest2 = std::max(largest2, p.is);
  fit.rmsSecondPercent = largest2 > 0 ? 100 * fit.rmsSecondMa / largest2 : 0;
}

bool FitTubeModel(const MeasuredFamily& family, TubeLaw law, ModelFit& out, std::vector<std::string>& messages) {
  out = ModelFit{};
  out.law = law;
  try {
    return FitAndJudge(family, law, out, messages);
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
