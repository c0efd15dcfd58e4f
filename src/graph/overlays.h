// SPDX-License-Identifier: GPL-3.0-or-later
// Additions to the plot: the dissipation hyperbola, the load line of the
// distortion window and the click cursor with its read-out.
#pragma once
#include <vector>

#include "graph/curve_labels.h"
#include "shell/measurement_session.h"

namespace kelvaro {

// Ia = Pmax / Va in red over the X range and the Y1 range; nothing for Pmax 0.
void PlotPmax(MeasurementSession& app, double dblXmin, double dblXmax, double dblYmin, double dblYmax);
// The load line (Vsupply - Va) / Rload, only while the distortion window is
// loaded; black over the signal swing, green elsewhere.
void PlotRload2(MeasurementSession& app, double dblXmin, double dblXmax, double dblYmin, double dblYmax);
// The point of the nearest curve at the cursor's X, over Y1 first, then Y2.
// The read-out keeps clear of the curves' `labels` as drawn.
void PlotCursor(MeasurementSession& app, int intY1Row, int intY1Col, int intY2Row, int intY2Col,
                const std::vector<CurveLabel>& labels = {});

// The mark moved by the keyboard over the measured points of the curves on
// its axis (Y1, else Y2): `points` along its curve (within the curve's
// ends), `curves` to the curve above (+1) or below (-1) at the same point
// of its curve, where there is one. The first step from no keyboard place
// only puts the mark on a point: the one nearest a mark put by a click, else
// the first point of the first curve. False when no curve is drawn on
// either axis. The caller redraws.
bool StepPlotCursor(MeasurementSession& s, int points, int curves);

}  // namespace kelvaro
