// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/tube_models.h"

#include <algorithm>
#include <cmath>

namespace kelvaro::sim {
namespace {

// ln(1 + e^x) without overflow for large x.
double SoftPlus(double x) { return x > 30 ? x : std::log1p(std::exp(x)); }

}  // namespace

double TriodeCurrent(const TriodeParams& p, double va, double vg) {
  if (va <= 0) return 0;
  double e1 = va / p.kp * SoftPlus(p.kp * (1.0 / p.mu + vg / std::sqrt(p.kvb + va * va)));
  if (e1 <= 0) return 0;
  return 2.0 * std::pow(e1, p.ex) / p.kg1 * 1000.0;
}

double PentodeAnodeCurrent(const PentodeParams& p, double va, double vs, double vg) {
  if (va <= 0 || vs <= 0) return 0;
  double e1 = vs / p.kp * SoftPlus(p.kp * (1.0 / p.mu + vg / vs));
  if (e1 <= 0) return 0;
  return 2.0 * std::pow(e1, p.ex) / p.kg1 * std::atan(va / p.kvb) * 1000.0;
}

double PentodeScreenCurrent(const PentodeParams& p, double vs, double vg) {
  if (vs <= 0) return 0;
  double drive = vg + vs / p.mu;
  if (drive <= 0) return 0;
  return std::pow(drive, p.ex) / p.kg2 * 1000.0;
}

double GridCurrent(double vg) { return vg > 0 ? 0.18 * std::pow(vg, 1.5) : 0; }

double EmissionFactor(double vf, double vNominal) {
  if (!(vf > 0) || !(vNominal > 0)) return 0;
  auto s = [](double r) { return 1.0 / (1.0 + std::exp(-(r - 0.72) / 0.05)); };
  return s(vf / vNominal) / s(1.0);
}

const std::vector<TubeSpec>& KnownTubes() {
  static const std::vector<TubeSpec> tubes = {
      {"twin-triode", Wiring::TwinTriode, 6.3},
      {"pentode", Wiring::Pentode, 6.3},
      {"twin-triode+vg", Wiring::TriodePositiveGrid, 6.3},
      {"pentode+vg", Wiring::PentodePositiveGrid, 6.3},
  };
  return tubes;
}

const TubeSpec* FindTube(const std::string& name) {
  for (const auto& t : KnownTubes())
    if (t.name == name) return &t;
  return nullptr;
}

ChannelCurrents TubeCurrents(const TubeSpec& tube, double va, double vs, double vg, double vf) {
  const double e = EmissionFactor(vf, tube.heaterVolts);
  ChannelCurrents c{0, 0};
  switch (tube.wiring) {
    case Wiring::TwinTriode:
      c.ia = TriodeCurrent(kSmallTriode, va, vg);
      c.is = TriodeCurrent(kSmallTriode, vs, vg);
      break;
    case Wiring::Pentode:
      c.ia = PentodeAnodeCurrent(kPowerPentode, va, vs, vg);
      c.is = PentodeScreenCurrent(kPowerPentode, vs, vg);
      break;
    case Wiring::TriodePositiveGrid: {
      // The screen channel lifts the grid above the grid channel's bias and
      // carries the grid current.
      double g = vg + vs;
      c.ia = TriodeCurrent(kSmallTriode, va, g);
      c.is = GridCurrent(g);
      break;
    }
    case Wiring::PentodePositiveGrid: {
      double g = vg + vs;
      c.ia = PentodeAnodeCurrent(kPowerPentode, va, va, g) + PentodeScreenCurrent(kPowerPentode, va, g);
      c.is = GridCurrent(g);
      break;
    }
  }
  c.ia *= e;
  c.is *= e;
  return c;
}

}  // namespace kelvaro::sim
