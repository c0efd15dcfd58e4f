// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/tube_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/tube_presets.h"
#include "measure/measurement_types.h"

namespace kelvaro {
namespace {

// How much faster than the last step a current may grow in the next one.
// Tube currents rise as a power of 1.5 .. 2 of their drive, so the rise of a
// step is at most about 1.5 times that of the step before on the usual point
// spacings; 2 leaves room for noise without refusing points at half the limit.
constexpr double kGrowth = 2;
// With nothing to extrapolate along (points that are not on a line, as in a
// quick test): this much above the highest current of the curve so far.
constexpr double kSpread = 1.5;
// From one curve to the next when there is nothing to compare them by.
constexpr double kCurveToCurve = 1.5;
// A ratio between curves is taken from currents above this (mA).
constexpr double kTinyCurrent = 0.05;

struct Vec {
  double v[4];
};

Vec VoltsOf(const GuardMeasured& m) { return {{m.vf, m.vg, m.vs, m.va}}; }
Vec VoltsOf(const GuardPlanned& p) { return {{p.vf, p.vg, p.vs, p.va}}; }

Vec Minus(const Vec& a, const Vec& b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}}; }
double Dot(const Vec& a, const Vec& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3]; }
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }

GuardLoad Load(double va, double vs, double ia, double is) {
  return {std::max(0.0, va) * std::max(0.0, ia) / 1000, std::max(0.0, vs) * std::max(0.0, is) / 1000,
          std::max(0.0, ia) + std::max(0.0, is)};
}

// The currents of point `index` of a run of points, or nullptr.
const GuardMeasured* AtIndex(std::span<const GuardMeasured> run, int index) {
  for (const auto& m : run)
    if (m.index == index) return &m;
  return nullptr;
}

// The point of a run nearest to position `index`, or nullptr for an empty run.
const GuardMeasured* NearestIndex(std::span<const GuardMeasured> run, int index) {
  const GuardMeasured* best = nullptr;
  for (const auto& m : run)
    if (!best || std::abs(m.index - index) < std::abs(best->index - index)) best = &m;
  return best;
}

// Ratio of a current of this curve to the same point of the previous one,
// with room; 0 when the currents are too small to tell.
double CurveRatio(double now, double before) {
  if (before <= kTinyCurrent || now <= kTinyCurrent) return 0;
  return std::clamp(now / before, 0.02, 10.0) * 1.25;
}

// A limit or a voltage in a message: "25", "6.93", "0.2".
std::string Figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

std::string FromText(const std::string& from) { return from.empty() ? "" : " (" + from + ")"; }

}  // namespace

TubeLimits LimitsInForce(const ProtectionSettings& s, int measType, double pmax) {
  TubeLimits l;
  if (!s.enabled) return l;
  const library::TubeRatings* r = s.tubeType.empty() ? nullptr : library::FindRatings(s.tubeType);
  const std::string type = r ? r->name : "";
  auto pick = [](double typed, double rated, const std::string& ratedFrom, double& out, std::string& from) {
    if (typed > 0) {
      out = typed;
      from = "typed";
    } else if (rated > 0) {
      out = rated;
      from = ratedFrom;
    }
  };
  pick(s.paMax, r ? r->paMax : 0, type, l.paMax, l.paFrom);
  // The screen channel carries a pentode's screen, or section 2 of a double
  // triode (its anode, with the anode rating).
  double screen = 0;
  if (r) screen = r->pentode ? r->pg2Max : (r->sections == 2 ? r->paMax : 0);
  if (measType != kTypePosVgVa && measType != kTypeVaPosVg) pick(s.pg2Max, screen, type, l.pg2Max, l.pg2From);
  // The cathode current only as typed: a datasheet's maximum is the average
  // of a working stage, and its own curves at 0 V grid go far beyond it.
  pick(s.ikMax, 0, type, l.ikMax, l.ikFrom);
  const double heater = r ? 1.1 * std::max(r->vf, r->vfSeries) : 0;
  pick(s.heaterMax, heater, type, l.heaterMax, l.heaterFrom);
  if (l.paMax <= 0 && s.pmaxIsLimit && pmax > 0 && std::isfinite(pmax)) {
    l.paMax = pmax;
    l.paFrom = "Pmax";
  }
  return l;
}

GuardLoad LoadOf(const GuardMeasured& m) {
  return Load(m.vaRead >= 0 ? m.vaRead : m.va, m.vsRead >= 0 ? m.vsRead : m.vs, m.ia, m.is);
}

LimitKind OverLimit(const GuardLoad& load, const TubeLimits& l) {
  if (l.paMax > 0 && load.pa > l.paMax) return LimitKind::Anode;
  if (l.pg2Max > 0 && load.pg2 > l.pg2Max) return LimitKind::Screen;
  if (l.ikMax > 0 && load.ik > l.ikMax) return LimitKind::Cathode;
  return LimitKind::None;
}

GuardVerdict GuardNextPoint(const GuardPlanned& next, std::span<const GuardMeasured> measured,
                            const TubeLimits& limits) {
  GuardVerdict v;
  if (!limits.guardsPoints()) return v;
  // The points of this curve measured so far, and those of the curve before.
  std::size_t b = measured.size();
  while (b > 0 && measured[b - 1].curve == next.curve) --b;
  const auto same = measured.subspan(b);
  std::size_t pb = b;
  while (pb > 0 && measured[pb - 1].curve == measured[b - 1].curve) --pb;
  const auto prev = measured.subspan(pb, b - pb);

  double ia = 0, is = 0;
  if (same.size() >= 2) {
    const GuardMeasured& A = same[same.size() - 2];
    const GuardMeasured& B = same.back();
    const Vec step = Minus(VoltsOf(B), VoltsOf(A));
    const Vec ahead = Minus(VoltsOf(next), VoltsOf(B));
    const double ns = Norm(step), na = Norm(ahead);
    if (ns > 1e-9 && Dot(step, ahead) >= 0.99 * ns * na) {
      // Along the curve: the last rise, grown, over the next step.
      const double r = na / ns;
      ia = B.ia + kGrowth * r * std::max(0.0, B.ia - A.ia);
      is = B.is + kGrowth * r * std::max(0.0, B.is - A.is);
      v.restOfCurve = true;
    } else {
      // Points around one place (a quick test): the highest so far, with room.
      for (const auto& m : same) {
        ia = std::max(ia, m.ia);
        is = std::max(is, m.is);
      }
      ia *= kSpread;
      is *= kSpread;
    }
  } else if (const GuardMeasured* p = NearestIndex(prev, next.index)) {
    // The same point of the previous curve, scaled as this curve compares
    // with it at its first point, or else as the previous curve compared
    // with the one before it.
    const GuardMeasured* now = same.empty() ? p : &same.back();
    const GuardMeasured* then = same.empty() ? nullptr : AtIndex(prev, now->index);
    if (same.empty()) {
      std::size_t qb = pb;
      while (qb > 0 && measured[qb - 1].curve == measured[pb - 1].curve) --qb;
      if (pb > 0) then = AtIndex(measured.subspan(qb, pb - qb), next.index);
    }
    double ra = 0, rs = 0;
    if (then) {
      // A channel without current to compare (an anode at 0 V) follows
      // the other: both are fed by the same cathode and grid.
      ra = CurveRatio(now->ia, then->ia);
      rs = CurveRatio(now->is, then->is);
      if (ra == 0) ra = rs;
      if (rs == 0) rs = ra;
    }
    if (ra == 0) ra = rs = kCurveToCurve;
    // Where the previous curve has no such point (it ended before), its
    // nearest one, with room for the distance.
    const double far = p->index == next.index ? 1 : kSpread;
    ia = p->ia * ra * far;
    is = p->is * rs * far;
    v.restOfCurve = !same.empty();
  } else {
    return v;  // nothing to predict from: measured, and checked once measured
  }
  v.predicted = true;
  v.load = Load(next.va, next.vs, ia, is);
  v.over = OverLimit(v.load, limits);
  if (v.over == LimitKind::None) v.restOfCurve = false;
  return v;
}

std::string SkippedNotice(const std::array<int, 4>& skipped, const TubeLimits& l) {
  std::string out;
  auto add = [&](int n, const std::string& what) {
    if (n <= 0) return;
    if (!out.empty()) out += "\n";
    out += std::to_string(n) + (n == 1 ? " point" : " points") + " not measured: " + what;
  };
  add(skipped[1], "anode dissipation would exceed " + Figure(l.paMax) + " W" + FromText(l.paFrom));
  add(skipped[2], "screen dissipation would exceed " + Figure(l.pg2Max) + " W" + FromText(l.pg2From));
  add(skipped[3], "cathode current would exceed " + Figure(l.ikMax) + " mA" + FromText(l.ikFrom));
  return out;
}

double HighestHeater(const MeasurementSetup& m) {
  switch (m.intMeasType) {
    case kTypeVhVg:
    case kTypeVhVa: return std::max(m.dblVar1Start, m.dblVar1Stop);
    case kTypeSchade: return m.dblHeaterSave;
    case kTypeVgVaEqVs:
    case kTypeVaEqVsVg: return m.dblConst1;
    default: return m.dblConst2;
  }
}

std::string HeaterRefusal(double volts, const TubeLimits& l) {
  if (!(l.heaterMax > 0) || !(volts > l.heaterMax + 1e-9)) return {};
  std::string whose = l.heaterFrom == "typed" ? "the heater limit typed" : "110 % of the rated heater voltage";
  return "Heater voltage " + Figure(volts) + " V is above " + whose + ", " + Figure(l.heaterMax) + " V" +
         FromText(l.heaterFrom == "typed" ? "" : l.heaterFrom) + ". Nothing was switched on.";
}

std::string UnprotectedNotice(const TubeLimits& l, const ProtectionSettings& s) {
  if (!s.enabled || l.guardsPoints()) return {};
  if (!s.tubeType.empty() && !library::FindRatings(s.tubeType))
    return "The tube is not protected: no ratings are known for " + s.tubeType + " and no limit was given.";
  if (!s.tubeType.empty())
    return "The tube is not protected: the ratings of " + s.tubeType + " give no dissipation or current limit.";
  return "The tube is not protected: no tube type and no limit given.";
}

}  // namespace kelvaro
