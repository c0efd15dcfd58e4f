// SPDX-License-Identifier: GPL-3.0-or-later
// The plot as a picture file of a chosen size: PNG, SVG, PDF or BMP, drawn
// through the same drawing code as the window's picture. Usable without any
// window; a QGuiApplication must exist (the offscreen platform will do).
#pragma once
#include <QImage>
#include <QPainter>
#include <QSize>
#include <optional>
#include <string>

#include "windows/app.h"

namespace kelvaro::qt {

enum class PlotFormat { Bmp, Png, Svg, Pdf };

// The format a file name asks for by its ending (case does not matter).
std::optional<PlotFormat> PlotFormatOfPath(const std::string& path);

// The plot picture's size in the window (picScreen), in pixels at 96 dpi.
QSize DefaultPlotSize();

// Draws the current plot (the settings and curves as they stand, nothing
// rescaled) into `path`, `size` in pixels at 96 dpi: a PNG or BMP of that
// many pixels, an SVG of that size, a PDF of one page of that size to the
// nearest point (1600 x 1000 gives 1200 x 750 pt, 1123 x 794 A4 landscape).
// The file is written through a temporary name, so an existing file
// survives a failure. False with a reason in `error`.
bool ExportPlot(App& app, const std::string& path, QSize size, std::string& error);
bool ExportPlot(App& app, const std::string& path, PlotFormat format, QSize size, std::string& error);

// The current plot as an image of `size` pixels at 96 dpi, times `dpr`
// device pixels (the clipboard, a HiDPI screen).
QImage RenderPlot(App& app, QSize size, double dpr = 1.0);

// The current plot onto a painter's area (0, 0)..size, `unit` device units
// per pixel at 96 dpi (a printer page).
void PaintPlot(App& app, QPainter& painter, QSizeF size, double unit);

}  // namespace kelvaro::qt
