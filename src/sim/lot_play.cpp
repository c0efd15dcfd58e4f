// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lot_play.h"

#include <algorithm>
#include <cmath>

namespace kelvaro::sim {

LotPlay::LotPlay(Instrument& instrument, unsigned seed, Specimen centre, double spreadPercent)
    : instrument_(instrument), random_(seed), centre_(centre), spread_(spreadPercent / 100) {
  remove();
}

double LotPlay::draw() {
  // Box-Muller on the engine's own numbers: the same on every library.
  auto uniform = [this] { return (static_cast<double>(random_()) + 0.5) / 4294967296.0; };
  double z = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform());
  return std::clamp(1 + spread_ * z, 0.3, 1.8);
}

void LotPlay::insert() {
  ++insertions_;
  Specimen s = centre_;
  if (empty_.count(insertions_)) {
    s.present = false;
  } else {
    s.anode *= draw();
    // The two sections of a twin triode differ; a pentode's screen current
    // comes from the same cathode.
    s.screen = instrument_.tube().rfind("twin-triode", 0) == 0 ? centre_.screen * draw() : s.anode;
    s.gridOffset += 0.03 * (draw() - 1) / spread_;
  }
  instrument_.setSpecimen(s);
}

void LotPlay::remove() {
  Specimen s;
  s.present = false;
  instrument_.setSpecimen(s);
}

Specimen TypeCentre(const std::string& tube, double va, double vs, double vg, double vf, double ia, double gm) {
  Specimen c;
  const TubeSpec* t = FindTube(tube);
  if (!t || !(ia > 0) || !(gm > 0)) return c;
  auto current = [&](double offset) { return TubeCurrents(*t, va, vs, vg + offset, vf).ia; };
  auto ratio = [&](double offset) {  // Ia / gm of the model
    double g = (current(offset + 0.05) - current(offset - 0.05)) / 0.1;
    return g > 0 ? current(offset) / g : 0;
  };
  // Ia / gm grows with the grid shift; the scale of the emission does not
  // change it. Bisection on the shift, then the emission for the current.
  const double want = ia / gm;
  double lo = -60, hi = 60;
  if (!(ratio(lo) < want && ratio(hi) > want)) return c;
  for (int i = 0; i < 60; ++i) {
    double mid = (lo + hi) / 2;
    (ratio(mid) < want ? lo : hi) = mid;
  }
  const double model = current(lo);
  if (!(model > 1e-6)) return c;
  c.gridOffset = lo;
  c.anode = c.screen = std::clamp(ia / model, 0.05, 20.0);
  return c;
}

}  // namespace kelvaro::sim
