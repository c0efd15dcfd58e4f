// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/plot_save.h"

#include <cctype>
#include <string>


namespace kelvaro {

std::string PlainFileName(const std::string& title) {
  std::string out = title;
  for (char& ch : out) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u < 32 || u == 127 || ch == '/' || ch == '\\' || ch == ':' || ch == '*' || ch == '?' || ch == '"' ||
        ch == '<' || ch == '>' || ch == '|')
      ch = '_';
  }
  return out;
}

std::string PlotSizeProblem(long long width, long long height, int minSide) {
  if (width >= minSide && height >= minSide && width <= kMaxPlotSide && height <= kMaxPlotSide &&
      width * height <= kMaxPlotPixels)
    return {};
  return "the picture size must be from " + std::to_string(minSide) + " to " + std::to_string(kMaxPlotSide) +
         " pixels a side and at most 64 megapixels (for example 8192 x 8192), not " + std::to_string(width) + " x " +
         std::to_string(height);
}

bool SavePlotBitmap(MeasurementSession& s, const std::string& path) {
  auto fail = [&](const std::string& why) {
    s.warn("The plot could not be saved as " + path + ": " + why + ". An existing file of that name was left as it was.");
    return false;
  };
  if (!s.sv.canvas) return fail("there is no plot image");
  // The canvas encodes the picture (PNG for a ".png" name, a Windows bitmap
  // otherwise) and hands the bytes to the file writer, so an existing file
  // survives a failure.
  std::string error;
  if (s.sv.canvas->saveBitmap(path, error)) return true;
  return fail(error.empty() ? "the image could not be written" : error);
}

}  // namespace kelvaro
