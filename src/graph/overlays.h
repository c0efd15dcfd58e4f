// SPDX-License-Identifier: GPL-3.0-or-later
// Additions to the plot: the dissipation hyperbola, the load line of the
// distortion window and the click cursor with its read-out.
#pragma once
#include "shell/measurement_session.h"

namespace kelvaro {

// Ia = Pmax / Va in red over the X range and the Y1 range; nothing for Pmax 0.
void PlotPmax(MeasurementSession& app, double dblXmin, double dblXmax, double dblYmin, double dblYmax);
// The load line (Vsupply - Va) / Rload, only while the distortion window is
// loaded; black over the signal swing, green elsewhere.
void PlotRload2(MeasurementSession& app, double dblXmin, double dblXmax, double dblYmin, double dblYmax);
// The point of the nearest curve at the cursor's X, over Y1 first, then Y2.
void PlotCursor(MeasurementSession& app, int intY1Row, int intY1Col, int intY2Row, int intY2Col);

}  // namespace kelvaro
