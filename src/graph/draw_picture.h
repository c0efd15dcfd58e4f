// SPDX-License-Identifier: GPL-3.0-or-later
// The redraw of the plot from the graph settings and the point store.
#pragma once
#include "shell/measurement_session.h"

namespace kelvaro {

// Redraws the whole picture from the settings (with the plot context the
// windows gave them) and the point store: fits the derived traces when an
// axis shows them, applies the scaling modes and draws. Does nothing before
// start-up has finished. During a sweep, when only the point just measured
// is new, only that point is drawn onto the kept picture.
void DrawPicture(MeasurementSession& s);

// Draws the picture of the settings as they stand onto s.sv.canvas (the
// second half of the redraw), without rescaling. Exports draw through this
// onto a canvas of their own.
void PaintPicture(MeasurementSession& s);

// The picture on the canvas is gone (a new size): the next redraw draws it
// all, also during a sweep.
void ForgetPicture(MeasurementSession& s);

}  // namespace kelvaro
