// SPDX-License-Identifier: GPL-3.0-or-later
// The static parts of the picture: axes with ticks and labels, grid, logo,
// compliance notice and title. Called by DrawPicture.
#pragma once
#include <string>

#include "shell/measurement_session.h"

namespace kelvaro {

// Tick i of `intervals` between lo and hi, as its label prints it: without
// the rounding noise of the sum in its last digits.
double TickValue(double lo, double hi, int intervals, int i);
void Xaxis(MeasurementSession& app, const std::string& strXname, double dblXmin, double dblXmax, int intXmajor);
// strlorr is "left" or "right"; nothing is drawn when intGo <= 0.
void Yaxis(MeasurementSession& app, const std::string& strYname, double dblYmin, double dblYmax, int intYmajor,
           const std::string& strlorr, int intGo);
void DrawGrid(MeasurementSession& app);
void Logo(MeasurementSession& app);
void DrawCompliance(MeasurementSession& app);
void DrawTitle(MeasurementSession& app);
// `s` as it fits into `width` x units on `canvas`: whole, or cut short at a
// character boundary and ended by "..." (whole where the canvas cannot
// measure text).
std::string ElidedToWidth(PlotCanvas& canvas, const std::string& s, const PlotFont& font, double width);

}  // namespace kelvaro
