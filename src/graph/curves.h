// SPDX-License-Identifier: GPL-3.0-or-later
// The curve families of the plot: markers, line segments, curve colours and
// the stepping-variable legend.
#pragma once
#include <cstdint>

#include "platform/services.h"
#include "shell/measurement_session.h"

namespace kelvaro {

// Colour of curve n (n from 1): black, red, green, blue, cyan, magenta, red,
// green, blue, cyan, and the same again from curve 11; the cycle goes on past
// curve 20 (curve 21 is black).
std::uint32_t CurveColors(int n);

// The plot's own palette: a darkened set after Okabe and Ito (black, blue,
// vermillion, bluish green, reddish purple), every colour at least 4.6:1 on
// white and apart from the others under protanopia, deuteranopia and
// tritanopia; it repeats after five curves. The colours above are the
// "Classic colours" of the View menu.
std::uint32_t CurveColorsClear(int n);
// The colour of curve n in the palette chosen, and its marker: with the
// plot's own palette each curve has the next marker after the one chosen, so
// curves differ in shape as well as in colour (and in black and white).
std::uint32_t CurveColor(const GraphSettings& g, int n);
int CurveMarker(const GraphSettings& g, int intMarker, int n);
// The grid: light grey with the plot's own palette, the classic green else.
std::uint32_t GridColor(const GraphSettings& g);
// The load line and its legend: a dark green (5:1 on white) with the plot's
// own palette, the classic bright green else.
std::uint32_t LoadLineColor(const GraphSettings& g);

// Font of every plot text unless stated otherwise.
PlotFont PlotDefaultFont();

// A point is drawn only when both values are within the 1 % margins and the
// instrument did not report compliance for it.
bool Drawable(const MeasurementMatrix& mx, int r, int xcol, int ycol, double xmin, double xmax, double ymin,
              double ymax);
// Draws the curve set of the block starting at intRow; nothing when intGo <= 0.
void drawcurve(MeasurementSession& app, int intRow, int intXcol, int intYcol, double dblXmin, double dblXmax,
               double dblYmin, double dblYmax, int intMarker, int intline, int intGo);
// Point r of a curve whose earlier points are drawn already: its marker and
// the segment from point r - 1, in the colour of curve n, as drawcurve draws
// them.
void drawpoint(MeasurementSession& app, int r, int n, int intXcol, int intYcol, double dblXmin, double dblXmax,
               double dblYmin, double dblYmax, int intMarker, int intline, int intGo);
// The same for a block of another store laid out like the point store (the
// model's traces).
void drawcurve(MeasurementSession& app, const MeasurementMatrix& mx, int intRow, int intXcol, int intYcol,
               double dblXmin, double dblXmax, double dblYmin, double dblYmax, int intMarker, int intline, int intGo);
// One marker (0 none, 1 open circle, 2 filled circle, 3 rectangle, 4 cross).
void MyMarker(MeasurementSession& app, int intX, int intY, int intMarker, std::uint32_t lngColor);
// One segment in a line style (0 none, 1 solid, 2 dots, 3 dash, 4 dash-dot).
void MyLine(MeasurementSession& app, int x1, int y1, int x2, int y2, int intline, std::uint32_t lngColor);
// The legend of the measured curve set in the right margin.
void DrawLegend(MeasurementSession& app);

}  // namespace kelvaro
