// SPDX-License-Identifier: GPL-3.0-or-later
// Zooming and panning the plot: a rectangle, the mouse wheel or a pan switch
// the axes to Manual with new limits (so "Auto" and "Track" bring the scaling
// back), and the scaling from before the first zoom or pan can be restored.
#pragma once
#include <optional>

#include "shell/app.h"

namespace kelvaro {

// The scaling modes and limits of the three axes.
struct PlotScaling {
  int intXScale = 0, intY1Scale = 0, intY2Scale = 0;
  double dblXmin = 0, dblXmax = 0, dblY1min = 0, dblY1max = 0, dblY2min = 0, dblY2max = 0;
};

struct PlotZoom {
  std::optional<PlotScaling> before;  // the scaling before the first zoom or pan
};

// Zooms X and both Y axes into the rectangle between two points given in
// user coordinates (the plot square is 0..1000 both ways; the rectangle is
// cut to it). A rectangle under 1 % of the square either way, or one outside
// the axes' allowed limits, changes nothing. True when the plot was zoomed.
bool ZoomToRect(App& app, PlotZoom& zoom, double x0, double y0, double x1, double y1);
// Zooms all axes about the point (x, y) in user coordinates by `factor`
// (below 1 zooms in). Nothing outside the plot square.
bool ZoomAbout(App& app, PlotZoom& zoom, double x, double y, double factor);
// Shifts the X range by dx and both Y ranges by dy, given in user coordinates
// of the plot square (1000 is a whole range; positive shows larger values).
// A shift stops where an axis would leave its allowed limits; the two Y axes
// stop together while both are drawn, so their curves keep moving as one
// picture. True when anything moved; a pan that can move nothing changes
// nothing.
bool PanBy(App& app, PlotZoom& zoom, double dx, double dy);
// Restores the scaling from before the first zoom or pan; false when there
// was none.
bool ResetZoom(App& app, PlotZoom& zoom);

}  // namespace kelvaro
