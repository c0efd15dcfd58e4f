// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/plot_text.h"

#include "common/number_text.h"
#include "graph/y_variables.h"
#include "measure/measurement_types.h"

namespace kelvaro {
namespace {

// Renders the session's plot data as text. CurvesAsTable collects the rows of the live block into
// a CurveTable and CurveTableText writes that as tab-separated lines, while PlotDescription builds
// its sentences straight from the session. An empty Y title marks an axis that is not in use;
// CurveTableText tests it for the heading and again for each row, so the columns stay aligned.
std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  // Text that is empty or only spaces ends here; substr with npos as its start would throw.
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Points of the block from `first` on, curve by curve (marker >= 1).
int CountPoints(const MeasurementMatrix& mx, int first, int& curves) {
  const std::vector<CurveSpan> census = CurveCensus(mx, first);
  curves = static_cast<int>(census.size());
  int points = 0;
  for (const CurveSpan& c : census) points += c.points;
  return points;
}

std::string Range(double a, double b) { return "from " + FieldText(a) + " to " + FieldText(b); }

}  // namespace

CurveTable CurvesAsTable(const MeasurementSession& app) {
  const GraphSettings& g = app.st.graph;
  const MeasurementMatrix& mx = app.st.mx;
  CurveTable t;
  t.xTitle = g.strXname;
  const YVariable& y1 = YVariableOf(g.intY1Var);
  const YVariable& y2 = YVariableOf(g.intY2Var);
  // Variable 0 means the axis is off, so its title stays empty and no values are read for it
  // below.
  if (g.intY1Var != 0) t.y1Title = y1.title;
  if (g.intY2Var != 0) t.y2Title = y2.title;
  const int c1 = YColumn(g.intY1Var, g.intXcol), c2 = YColumn(g.intY2Var, g.intXcol);
  const std::string var2 = Trimmed(g.context.strVar2Name);
  const int values = static_cast<int>(app.st.meas.intVar2Count);
  const int first = MeasurementMatrix::kLive;
  // Ends after 1000 rows or at the first marker below 1, whichever comes first; with nothing
  // measured the table has titles but no rows.
  for (int r = first; r < first + 1000 && mx.marker(r) >= 1; ++r) {
    // Curves are counted by changes of marker, testing the first row before looking back. Markers
    // 1, 1, 3, 3 give curves 1 and 2, yet the second is named after stepping value 3.
    if (r == first || mx.marker(r) != mx.marker(r - 1)) ++t.curves;
    CurveTable::Row row;
    row.curve = t.curves;
    // The curve's own number names its stepping value (a curve the tube
    // guard left out entirely is not there to count).
    const int own = mx.marker(r);
    // The marker is checked against both the count of stepping values and the array's size before
    // it is used as an index; beyond either, the curve is named by its number.
    if (own <= values && own <= static_cast<int>(app.st.meas.dblVar2.size()))
      row.curveName = var2 + " " + FieldText(app.st.meas.dblVar2[own - 1]) + " V";
    else
      row.curveName = "curve " + std::to_string(own);
    row.x = mx(r, g.intXcol);
    // A Y variable of another block (the fit, the stored curves) is read at
    // the same place in that block.
    const int k = r - first;
    if (!t.y1Title.empty()) row.y1 = mx(y1.blockRow + k, c1);
    if (!t.y2Title.empty()) row.y2 = mx(y2.blockRow + k, c2);
    t.rows.push_back(row);
  }
  return t;
}

std::string CurveTableText(const CurveTable& t) {
  std::string out = "curve\t" + t.xTitle;
  if (!t.y1Title.empty()) out += "\t" + t.y1Title;
  if (!t.y2Title.empty()) out += "\t" + t.y2Title;
  out += "\n";
  for (const auto& r : t.rows) {
    out += r.curveName + "\t" + FieldText(r.x);
    if (!t.y1Title.empty()) out += "\t" + FieldText(r.y1);
    if (!t.y2Title.empty()) out += "\t" + FieldText(r.y2);
    out += "\n";
  }
  return out;
}

std::string PlotDescription(const MeasurementSession& app) {
  const GraphSettings& g = app.st.graph;
  std::string d = "Plot of " + Trimmed(g.context.strMeasType);
  // With no measurement type text, the dangling "of" is dropped.
  if (d == "Plot of ") d = "Plot";
  d += ". X axis: " + g.strXname + " " + Range(g.dblXmin, g.dblXmax) + ".";
  if (g.intY1Var != 0) d += " Y1 axis: " + std::string(YVariableOf(g.intY1Var).title) + " " + Range(g.dblY1min, g.dblY1max) + ".";
  if (g.intY2Var != 0) d += " Y2 axis: " + std::string(YVariableOf(g.intY2Var).title) + " " + Range(g.dblY2min, g.dblY2max) + ".";
  int curves = 0;
  // This call also fills in the number of curves, so it has to come before the text that prints
  // it.
  const int points = CountPoints(app.st.mx, MeasurementMatrix::kLive, curves);
  if (points == 0) {
    d += " No curves measured.";
  } else {
    d += " " + std::to_string(curves) + (curves == 1 ? " curve, " : " curves, ") + std::to_string(points) +
         (points == 1 ? " point" : " points");
    const std::string var2 = Trimmed(g.context.strVar2Name);
    // The smaller count keeps the list to the curves found: 3 curves with 5 stepping values set
    // print the first 3 values.
    const int values = std::min<int>(curves, app.st.meas.intVar2Count);
    if (values > 0 && !var2.empty()) {
      d += " (" + var2;
      for (int i = 0; i < values; ++i) d += (i ? ", " : " ") + FieldText(app.st.meas.dblVar2[i]);
      d += " V)";
    }
    d += ".";
  }
  int storedCurves = 0;
  const int stored = CountPoints(app.st.mx, MeasurementMatrix::kStored, storedCurves);
  // The number of stored points only chooses the wording; the number printed is that of the
  // curves.
  d += stored ? " Stored for comparison: " + std::to_string(storedCurves) + (storedCurves == 1 ? " curve." : " curves.")
              : " Nothing stored.";
  return d;
}

}  // namespace kelvaro
