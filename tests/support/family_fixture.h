// SPDX-License-Identifier: GPL-3.0-or-later
// A measured family of anode curves from a simple tube law, written straight
// into the live block, for the plot's tests and benchmarks.
#pragma once
#include "windows/app.h"

namespace kelvaro::test {

struct Family {
  int curves = 5;
  int points = 31;      // per curve
  double vaStop = 300;  // V, swept from 0
  double vgFirst = 0;   // V, first curve
  double vgStep = -2;   // V between curves
  double mu = 20;       // amplification factor
  double k = 0.3;       // mA / V^1.5
};

// Ia of the tube law at (Va, Vg): k (Va / mu + Vg)^1.5, 0 below cut-off.
double TubeIa(const Family& f, double va, double vg);

// Fills rows 0 .. curves x points - 1 (end mark after them, inside the block)
// as a measured "Va swept, Vg stepped" family: column 0 the curve number,
// 1 Ia, 2 Is (a fifth of Ia), 4 Vg, 6 Va, 7 +1. Sets the X column to Va, the
// sweep range, the stepping values and their label, so the plot and its
// legend see a finished sweep.
void FillFamily(App& app, const Family& f);

}  // namespace kelvaro::test
