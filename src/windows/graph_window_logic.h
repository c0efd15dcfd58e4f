// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's plot controls: the lists, boxes and buttons of "Curve
// Output" and the GraphSettings they edit, the redraw as the window runs it,
// and the zoom and pan of the plot shown in the scale lists and axis fields.
#pragma once
#include "graph/plot_zoom.h"
#include "windows/app.h"

namespace kelvaro {

// Checks the axis values just read from the fields; corrects and reports at
// most one problem per call. True when nothing had to be corrected.
// Axis values into their text fields (X max, X min, X ticks, Y1 ..., Y2 ...).
void UpdateGraphFields(App& app);

bool CheckGraphFields(App& app);
// Copies list positions, check boxes, option buttons, the title and the
// degree and Pmax texts into GraphSettings. A list without a selection, a
// degree outside 0..25 and a text that is not a number leave the setting in
// use as it is.
void ReadGraphControls(App& app);
// What the plot shows of the windows (variable names, current ranges, the
// Pmax text, the distortion and model windows) into GraphSettings::context.
void TakePlotContext(App& app);

// The redraw of the program (app.drawPicture): takes the graph controls and
// the plot context, greys the controls of an axis showing nothing, draws
// (DrawPicture) and shows the axis values it scaled to in the fields.
// Nothing before start-up has finished.
void RedrawPlot(App& app);

// "Store": copies rows 0..999, columns 0..6, into rows 1000..1999. No redraw.
void CmdStore_Click(App& app);
// "Clear": empties the measured block and redraws.
void CmdClear_Click(App& app);

// The zoom and pan of plot_zoom.h, and when they changed the scaling, the
// scale lists at Manual (or back as they were) and the fields showing it,
// then the redraw.
bool ZoomToRect(App& app, PlotZoom& zoom, double x0, double y0, double x1, double y1);
bool ZoomAbout(App& app, PlotZoom& zoom, double x, double y, double factor);
bool PanBy(App& app, PlotZoom& zoom, double dx, double dy);
bool ResetZoom(App& app, PlotZoom& zoom);

}  // namespace kelvaro
