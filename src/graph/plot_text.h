// SPDX-License-Identifier: GPL-3.0-or-later
// The plot in words and numbers, for those who cannot see it: a description
// of what it shows and every measured point of its curves as a table.
#pragma once
#include <string>
#include <vector>

#include "shell/measurement_session.h"

namespace kelvaro {

// The measured curves in the variables the plot shows: X and the two Y
// variables in use, one row per point, curve by curve.
struct CurveTable {
  std::string xTitle, y1Title, y2Title;  // empty Y title: no such axis in use
  struct Row {
    int curve = 0;          // 1, 2, ... in the order measured
    std::string curveName;  // the stepping value, "Vg -2 V"
    double x = 0, y1 = 0, y2 = 0;
  };
  std::vector<Row> rows;
  int curves = 0;
};

CurveTable CurvesAsTable(const MeasurementSession& app);
// The table as tab-separated text with a heading line, numbers in the field
// form (full precision), for the clipboard and spreadsheets.
std::string CurveTableText(const CurveTable& t);
// One paragraph: measurement type, axes and their ranges, curves and points,
// what is stored.
std::string PlotDescription(const MeasurementSession& app);

}  // namespace kelvaro
