// SPDX-License-Identifier: GPL-3.0-or-later
// The redraw of the plot, and the graph settings it works from.
#pragma once
#include "graph/graph_settings.h"
#include "shell/app.h"

namespace kelvaro {

// Redraws the whole picture from the settings and the point store: reads the
// graph controls, fits the derived traces when an axis shows them, applies the
// scaling modes, refreshes the axis fields and draws. Does nothing before
// start-up has finished.
void DrawPicture(App& app);

// Draws the picture of the settings as they stand onto app.sv.canvas (the
// second half of the redraw), without rescaling or touching a control. Exports draw
// through this onto a canvas of their own.
void PaintPicture(App& app);

}  // namespace kelvaro
