// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graph_settings.h"

#include <cmath>

#include "common/number_text.h"
#include "graph/regression.h"

namespace kelvaro {
namespace {

// Moves the plot settings between the main window's controls and app.st.graph and checks them.
// ReadGraphControls takes in the lists, check boxes and texts but not the axis values, which must
// already be in app.st.graph when CheckGraphFields runs. That check stops at the first problem,
// warns, repairs the value and rewrites the axis fields through UpdateGraphFields, so that window
// and settings agree again. A list position outside its count, such as -1, leaves the setting
// alone.
void ReadList(const ComboBox& c, int count, int& into) {
  if (c.listIndex >= 0 && c.listIndex < count) into = c.listIndex;
}

// The degree text as an integer (halves to even); false when it is no number.
bool DegreeOf(const std::string& text, std::int64_t& degree) {
  double v;
  // Infinity and NaN have no integer value, so they are refused before rounding. The degree is
  // then left unset, and callers may read it only after a true result.
  if (!ParseNumber(text, v) || !std::isfinite(v)) return false;
  degree = RoundToInt(v);
  return true;
}

// Brings the count into 1..10 in place: 0 becomes 1, 12 becomes 10. The result is false even
// though the count is now valid, because its text field still has to be rewritten.
bool CheckTicks(App& app, int& count) {
  if (count < 1) {
    app.warn("Major ticks has to be >=1");
    count = 1;
    return false;
  }
  if (count > 10) {
    app.warn("Minor ticks has to be =< 10");
    count = 10;
    return false;
  }
  return true;
}

// The default minimum doubles as the lower limit. With defaults 0 and 200, a range of 50..50 goes
// back to 0..200, while -5..100 becomes 0..100.
bool CheckY(App& app, double& min, double& max, double minDef, double maxDef, const char* name) {
  std::string n = name;
  if (min >= max) {
    app.warn(n + "-min has to less than " + n + "-max");
    min = minDef;
    max = maxDef;
    return false;
  }
  if (max > 1000000) {
    app.warn(n + "-max has to be less than " + FieldText(1000000));
    max = maxDef;
    return false;
  }
  if (min < minDef) {
    app.warn(n + "-min has to be larger than " + FieldText(minDef));
    min = minDef;
    return false;
  }
  return true;
}

bool Check(App& app) {
  auto& g = app.st.graph;
  if (g.dblXmin >= g.dblXmax) {
    app.warn("X-min has to less than X-max");
    g.dblXmin = g.dblXminDef;
    g.dblXmax = g.dblXmaxDef;
    return false;
  }
  // Unlike the Y axes, X has limits of its own. They start at 0 in GraphSettings and must be set
  // before this check, or an X maximum of 200 would be refused.
  if (g.dblXmax > g.dblXmaxLimit) {
    app.warn("X-max has to be less than " + FieldText(g.dblXmaxLimit));
    g.dblXmax = g.dblXmaxDef;
    return false;
  }
  if (g.dblXmin < g.dblXminLimit) {
    app.warn("X-min has to be larger than " + FieldText(g.dblXminLimit));
    g.dblXmin = g.dblXminDef;
    return false;
  }
  if (!CheckY(app, g.dblY1min, g.dblY1max, g.dblY1minDef, g.dblY1maxDef, "Y1")) return false;
  if (!CheckY(app, g.dblY2min, g.dblY2max, g.dblY2minDef, g.dblY2maxDef, "Y2")) return false;
  if (!CheckTicks(app, g.intXmajor) || !CheckTicks(app, g.intY1major) || !CheckTicks(app, g.intY2major))
    return false;
  auto& degreeText = app.ui.Form1.txtDegree.text;
  std::int64_t degree;
  if (DegreeOf(degreeText, degree)) {
    if (degree > RegressionObject::kMaxDegree) {
      app.warn("Degree has to be =< 25");
      // Only the text changes here; intDegree follows when ReadGraphControls next reads the box.
      degreeText = "10";
      return false;
    }
    if (degree < 0) {
      // The fit has no negative degrees; keep the one in use.
      app.warn("Degree has to be >= 0");
      degreeText = FieldText(g.intDegree);
      return false;
    }
  }
  return true;
}

}  // namespace

void UpdateGraphFields(App& app) {
  const auto& g = app.st.graph;
  auto& f = app.ui.Form1;
  f.txtXmax.text = FieldText(g.dblXmax);
  f.txtXmin.text = FieldText(g.dblXmin);
  f.txtXmajor.text = FieldText(g.intXmajor);
  f.txtY1max.text = FieldText(g.dblY1max);
  f.txtY1min.text = FieldText(g.dblY1min);
  f.txtY1major.text = FieldText(g.intY1major);
  f.txtY2max.text = FieldText(g.dblY2max);
  f.txtY2min.text = FieldText(g.dblY2min);
  f.txtY2major.text = FieldText(g.intY2major);
}

bool CheckGraphFields(App& app) {
  if (Check(app)) return true;
  UpdateGraphFields(app);
  return false;
}

void ReadGraphControls(App& app) {
  auto& g = app.st.graph;
  const auto& f = app.ui.Form1;
  ReadList(f.cboXScale, 2, g.intXScale);
  ReadList(f.cboY1Var, 8, g.intY1Var);
  ReadList(f.cboY2Var, 8, g.intY2Var);
  ReadList(f.cboY1Marker, 5, g.intY1Marker);
  ReadList(f.cboY2Marker, 5, g.intY2Marker);
  ReadList(f.cboY1Line, 5, g.intY1Line);
  ReadList(f.cboY2Line, 5, g.intY2Line);
  ReadList(f.cboY1Scale, 3, g.intY1Scale);
  ReadList(f.cboY2Scale, 4, g.intY2Scale);
  g.blnColor = f.chkColor.value;
  g.blnGrid = f.chkGrid.value;
  g.blnKeepPlot = f.chkKeepPlot.value;
  // The top position wins if both buttons are set; with neither set the title is off.
  g.intTitlePos = f.optTitleTop.value ? kTitleTop : f.optTitleGraph.value ? kTitleGraph : kTitleOff;
  g.strTitle = f.txtTitle.text;
  std::int64_t degree;
  // The range is tested on the 64-bit value, so the cast to int cannot overflow.
  if (DegreeOf(f.txtDegree.text, degree) && degree >= 0 && degree <= RegressionObject::kMaxDegree)
    g.intDegree = static_cast<int>(degree);
  double pmax;
  // A negative number is stored as well; PlotPmax then draws nothing.
  if (ParseNumber(f.txtPmax.text, pmax) && std::isfinite(pmax)) g.dblPmax = pmax;
}

}  // namespace kelvaro
