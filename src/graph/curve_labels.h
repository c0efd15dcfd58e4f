// SPDX-License-Identifier: GPL-3.0-or-later
// The stepping value of each measured curve at the curve's end, in the
// curve's colour, so that curves are told apart by more than colour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/measurement_session.h"

namespace kelvaro {

// A rectangle in plot units: left, right, bottom, top.
struct PlotBox {
  double left = 0, right = 0, bottom = 0, top = 0;
  bool overlaps(const PlotBox& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

struct CurveLabel {
  std::string text;  // "-2 V"
  std::uint32_t rgb = 0;
  double endX = 0, endY = 0;       // the curve's last point drawn, in plot units
  double width = 0, height = 0;    // of the text, in plot units
  bool placed = false;
  double x = 0, y = 0;  // where it is drawn (upper-left corner) when placed
  PlotBox box() const { return {x, x + width, y - height, y}; }
};

// Places the labels inside the plot square (0..1000 both ways), each above
// and left of its curve's end (right of it where the left has no room, or
// the top leaves none above), and
// moves a label up or down past the others where they would overlap, as
// little as it can; a label that would have to move more than a few label
// heights from its curve, or that finds no room clear of `keepClear` and of
// the others, is left out. `gapX` and `gapY` are the space kept between a
// label and its curve's end, the frame and the other labels.
void PlaceCurveLabels(std::vector<CurveLabel>& labels, const std::vector<PlotBox>& keepClear, double gapX,
                      double gapY);

// The labels of the measured curves of the live block as the plot shows
// them on its axis (Y1, or Y2 where only that one shows the live block),
// placed, with nothing while a sweep runs (the curve being measured has no
// end yet) and nothing with the classic colours.
std::vector<CurveLabel> CurveEndLabels(MeasurementSession& app);
// Draws them onto the canvas; what was placed, for what is drawn later to
// keep clear of.
std::vector<CurveLabel> DrawCurveLabels(MeasurementSession& app);

}  // namespace kelvaro
