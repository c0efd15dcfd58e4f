// SPDX-License-Identifier: GPL-3.0-or-later
// The curve families of the plot: markers, line segments, curve colours and
// the stepping-variable legend.
#pragma once
#include <cstdint>

#include "platform/services.h"
#include "shell/app.h"

namespace kelvaro {

// Colour of curve n (n from 1): black, red, green, blue, cyan, magenta, red,
// green, blue, cyan, and the same again from curve 11; the cycle goes on past
// curve 20 (curve 21 is black).
std::uint32_t CurveColors(int n);

// Font of every plot text unless stated otherwise.
PlotFont PlotDefaultFont();

// Draws the curve set of the block starting at intRow; nothing when intGo <= 0.
void drawcurve(App& app, int intRow, int intXcol, int intYcol, double dblXmin, double dblXmax, double dblYmin,
               double dblYmax, int intMarker, int intline, int intGo);
// The same for a block of another store laid out like the point store (the
// model's traces).
void drawcurve(App& app, const MeasurementMatrix& mx, int intRow, int intXcol, int intYcol, double dblXmin,
               double dblXmax, double dblYmin, double dblYmax, int intMarker, int intline, int intGo);
// One marker (0 none, 1 open circle, 2 filled circle, 3 rectangle, 4 cross).
void MyMarker(App& app, int intX, int intY, int intMarker, std::uint32_t lngColor);
// One segment in a line style (0 none, 1 solid, 2 dots, 3 dash, 4 dash-dot).
void MyLine(App& app, int x1, int y1, int x2, int y2, int intline, std::uint32_t lngColor);
// The legend of the measured curve set in the right margin.
void DrawLegend(App& app);

}  // namespace kelvaro
