// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep plan: the set-points of every point, written into the live block
// of the point store.
#pragma once
#include "shell/app.h"

namespace kelvaro {

// Most points the live block holds (rows 0..999).
inline constexpr int kLiveRows = 1000;

// Builds the live block from the set-up: curve after curve, -n in column 0
// (pending), the set-points in columns 3..6, 0 after the last point. Points
// beyond row 999 are dropped. For the Schade type a grid voltage above 0 is
// clipped to 0 and reported once.
void ComposeMatrix(App& app);

// Heater set-point of the plan's first point (row 0, column 3), without
// touching the point store.
double FirstPointHeater(const App& app);

}  // namespace kelvaro
