// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/tube_laws.h"

#include <cmath>

namespace kelvaro {
namespace {

// ln(1 + e^x) without overflow for large x.
double SoftPlus(double x) { return x > 30 ? x : std::log1p(std::exp(x)); }

double KorenTriodeIa(const double* p, const Electrodes& e) {
  using namespace koren_triode;
  if (e.va <= 0) return 0;
  double e1 = e.va / p[kp] * SoftPlus(p[kp] * (1.0 / p[mu] + e.vg / std::sqrt(p[kvb] + e.va * e.va)));
  if (e1 <= 0) return 0;
  return 2.0 * std::pow(e1, p[ex]) / p[kg1] * 1000.0;
}

double KorenPentodeIa(const double* p, const Electrodes& e) {
  using namespace koren_pentode;
  if (e.va <= 0 || e.vs <= 0) return 0;
  double e1 = e.vs / p[kp] * SoftPlus(p[kp] * (1.0 / p[mu] + e.vg / e.vs));
  if (e1 <= 0) return 0;
  return 2.0 * std::pow(e1, p[ex]) / p[kg1] * std::atan(e.va / p[kvb]) * 1000.0;
}

double KorenPentodeIs(const double* p, const Electrodes& e) {
  using namespace koren_pentode;
  if (e.vs <= 0) return 0;
  double drive = e.vg + e.vs / p[mu];
  if (drive <= 0) return 0;
  return std::pow(drive, p[ex]) / p[kg2] * 1000.0;
}

double DempwolfIk(const double* p, const Electrodes& e) {
  using namespace dempwolf;
  return p[G] * std::pow(SoftPlus(p[C] * (e.va / p[mu] + e.vg)) / p[C], p[gamma]) * 1000.0;
}

double DempwolfIg(const double* p, const Electrodes& e) {
  using namespace dempwolf;
  if (p[Gg] == 0) return 0;
  return p[Gg] * std::pow(SoftPlus(p[Cg] * e.vg) / p[Cg], p[xi]) * 1000.0;
}

}  // namespace

const std::vector<LawInfo>& TubeLaws() {
  static const std::vector<LawInfo> laws = {
      {TubeLaw::KorenTriode,
       "koren-triode",
       "Koren triode",
       false,
       {{"mu", 0.5, 1000}, {"ex", 1.0, 2.5}, {"kg1", 1, 1e6}, {"kp", 0.1, 1e4}, {"kvb", 0.01, 1e6}}},
      {TubeLaw::KorenPentode,
       "koren-pentode",
       "Koren pentode",
       true,
       {{"mu", 0.5, 1000},
        {"ex", 1.0, 2.5},
        {"kg1", 1, 1e6},
        {"kg2", 1, 1e7},
        {"kp", 0.1, 1e4},
        {"kvb", 0.01, 1e4}}},
      {TubeLaw::DempwolfTriode,
       "dempwolf-triode",
       "Dempwolf triode",
       false,
       {{"G", 1e-9, 1},
        {"mu", 0.5, 1000},
        {"gamma", 1.0, 2.5},
        {"C", 0.01, 100},
        {"Gg", 0, 1},
        {"xi", 1.0, 2.5},
        {"Cg", 0.1, 100}}},
  };
  return laws;
}

const LawInfo& LawInfoOf(TubeLaw law) {
  for (const auto& l : TubeLaws())
    if (l.law == law) return l;
  return TubeLaws().front();
}

std::optional<TubeLaw> LawFromKey(const std::string& key) {
  for (const auto& l : TubeLaws())
    if (key == l.key) return l.law;
  return std::nullopt;
}

double LawAnodeCurrent(TubeLaw law, const double* p, const Electrodes& e) {
  switch (law) {
    case TubeLaw::KorenTriode: return KorenTriodeIa(p, e);
    case TubeLaw::KorenPentode: return KorenPentodeIa(p, e);
    case TubeLaw::DempwolfTriode: return DempwolfIk(p, e) - DempwolfIg(p, e);
  }
  return 0;
}

double LawSecondCurrent(TubeLaw law, const double* p, const Electrodes& e) {
  switch (law) {
    case TubeLaw::KorenTriode: return 0;
    case TubeLaw::KorenPentode: return KorenPentodeIs(p, e);
    case TubeLaw::DempwolfTriode: return DempwolfIg(p, e);
  }
  return 0;
}

}  // namespace kelvaro
