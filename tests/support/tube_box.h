// SPDX-License-Identifier: GPL-3.0-or-later
// Boxes of tubes with quick-test figures spread as production spreads them:
// each tube runs hot or cold as a whole (Ia and gm move together, gm less),
// with a smaller scatter of its own per figure and per section.
#pragma once
#include <random>
#include <vector>

namespace kelvaro::test {

// `figures` of Ia, gm, Ra, mu (1 to 4) for each of `sections`, section 1's
// figures first, as the matching takes them.
inline std::vector<std::vector<double>> ProductionBox(int tubes, unsigned seed, int figures, int sections = 1) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> strength(0, 0.06), own(0, 0.02), section(0, 0.03);
  const double nominal[] = {10.5, 2.2, 6.25, 17};
  const double follows[] = {1, 0.5, -0.5, 0.1};  // how much each figure follows the tube's strength
  std::vector<std::vector<double>> box(tubes);
  for (auto& t : box) {
    double s = strength(rng);
    for (int sec = 0; sec < sections; ++sec) {
      double ss = s + (sec ? section(rng) : 0);
      for (int f = 0; f < figures; ++f) t.push_back(nominal[f] * (1 + follows[f] * ss + own(rng)));
    }
  }
  return box;
}

}  // namespace kelvaro::test
