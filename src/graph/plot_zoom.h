// SPDX-License-Identifier: GPL-3.0-or-later
// Zooming and panning the plot: a rectangle, the mouse wheel or a pan switch
// the axes to Manual with new limits (so "Auto" and "Track" bring the scaling
// back), and the scaling from before the first zoom or pan can be restored.
// These work on the settings alone; the main window's logic shows the new
// scaling in its lists and fields and redraws.
// A zoom puts every axis on whole multiples of a 1-2-5 step, so its labels
// read 0.5, 1, 1.5 rather than 0.4973; a pan moves in small decimal
// granules of that step, so they stay short while the picture follows the
// pointer.
#pragma once
#include <optional>

#include "graph/graph_record.h"

namespace kelvaro {

// The scaling modes and limits of the three axes.
struct PlotScaling {
  int intXScale = 0, intY1Scale = 0, intY2Scale = 0;
  double dblXmin = 0, dblXmax = 0, dblY1min = 0, dblY1max = 0, dblY2min = 0, dblY2max = 0;
  int intXmajor = 0, intY1major = 0, intY2major = 0;
};

struct PlotRanges {
  double x0 = 0, x1 = 0, y10 = 0, y11 = 0, y20 = 0, y21 = 0;
  bool operator==(const PlotRanges&) const = default;
};

struct PlotZoom {
  std::optional<PlotScaling> before;  // the scaling before the first zoom or pan
  // Where the wheel and pans have really taken the axes, and the rounded
  // limits shown for it: the next wheel notch or pan goes on from there
  // while the axes still show those limits, so slow drags add up instead of
  // rounding away and the value under the pointer does not wander.
  std::optional<PlotRanges> exact, shown;
};

// A readable axis: limits on whole multiples of a 1-2-5 step, 1 to 10
// intervals, and labels of at most 4 significant digits.
struct NiceAxis {
  double min = 0, max = 0;
  int intervals = 0;
  // The step is coarser than the range asks for: finer ticks would need
  // labels of more than 4 significant digits.
  bool limited = false;
};
enum class NiceRounding { Outward, Nearest, Inward };
// The readable axis for the range lo..hi kept within lowest..highest, with
// the finest step that gives at most 10 intervals; nothing when the range is
// too narrow for 4 significant digits or nothing is left inside the limits.
std::optional<NiceAxis> NiceRange(double lo, double hi, double lowest, double highest, NiceRounding rounding);
// The readable axis nearest to lo..hi that has the value p at plot unit u
// (0..1000), within a step; nothing where four significant digits cannot
// label it.
std::optional<NiceAxis> NiceAbout(double lo, double hi, double p, double u, double lowest, double highest);
// The smallest shift a pan makes on an axis of that range and step: the
// decade of a quarter of the step, coarser where labels would need more
// than 4 significant digits.
double PanGranule(double min, double max, int intervals);

// Zooms X and both Y axes into the rectangle between two points given in
// user coordinates (the plot square is 0..1000 both ways; the rectangle is
// cut to it), widened to readable limits. A rectangle under 1 % of the
// square either way, or one outside the axes' allowed limits, changes
// nothing. True when the plot was zoomed.
bool ZoomToRect(GraphSettings& g, PlotZoom& zoom, double x0, double y0, double x1, double y1);
// Zooms all axes about the point (x, y) in user coordinates by `factor`
// (below 1 zooms in), to readable limits. Nothing outside the plot square,
// and nothing where the labels could not tell the ticks apart any more.
bool ZoomAbout(GraphSettings& g, PlotZoom& zoom, double x, double y, double factor);
// Shifts the X range by dx and both Y ranges by dy, given in user coordinates
// of the plot square (1000 is a whole range; positive shows larger values).
// A shift stops where an axis would leave its allowed limits; the two Y axes
// stop together while both are drawn, so their curves keep moving as one
// picture. True when anything moved; a pan that can move nothing changes
// nothing.
bool PanBy(GraphSettings& g, PlotZoom& zoom, double dx, double dy);
// Restores the scaling from before the first zoom or pan; false when there
// was none.
bool ResetZoom(GraphSettings& g, PlotZoom& zoom);

}  // namespace kelvaro
