// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the plot image as a Windows bitmap (or another picture), and the
// names and sizes the "Save Plot" window offers.
#pragma once
#include <string>

#include "shell/measurement_session.h"

namespace kelvaro {

inline constexpr const char* kBitmapFilter = "bitmap (*.bmp)|*.bmp";
// "Save As ..." in a window that can draw the plot as other pictures.
inline constexpr const char* kPlotFileFilter =
    "bitmap (*.bmp)|*.bmp|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf";

// The largest picture of the plot any export draws: 16384 pixels a side and
// 64 megapixels, so that no export needs more than 512 MB.
inline constexpr int kMaxPlotSide = 16384;
inline constexpr long long kMaxPlotPixels = 64LL << 20;
// "" for a picture size an export can draw (at least `minSide` a side), else
// what the size must be.
std::string PlotSizeProblem(long long width, long long height, int minSide = 1);

// The title made a plain file name: path separators and characters that
// file systems refuse become "_", so the name never leaves the working
// directory. "Title" stays "Title".
std::string PlainFileName(const std::string& title);

// Writes the plot image to `path` through a temporary file beside it; on
// failure one warning naming the file, and an existing file is kept.
// The picture is the plot's canvas (s.sv.canvas).
bool SavePlotBitmap(MeasurementSession& s, const std::string& path);

}  // namespace kelvaro
