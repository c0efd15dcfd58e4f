// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/graph_window_logic.h"

#include <cmath>
#include <initializer_list>

#include "common/number_text.h"
#include "graph/draw_picture.h"
#include "graph/regression.h"
#include "graph/y_variables.h"
#include "windows/model_window_logic.h"

namespace kelvaro {
namespace {

// Takes the position only when it lies in 0..count-1. With count 3, positions 0 to 2 are stored,
// while -1 (no selection) or 3 leaves the setting unchanged.
void ReadList(const ComboBox& c, int count, int& into) {
  if (c.listIndex >= 0 && c.listIndex < count) into = c.listIndex;
}

// The degree text as an integer (halves to even); false when it is no number.
bool DegreeOf(const std::string& text, std::int64_t& degree) {
  // Infinity and NaN are refused before the rounding, as they have no integer value. A text of
  // "2.5" gives degree 2 and "3.5" gives 4.
  double v;
  if (!ParseNumber(text, v) || !std::isfinite(v)) return false;
  degree = RoundToInt(v);
  return true;
}

// Valid counts are 1 to 10. A count outside is set to the limit it passed, so 0 becomes 1 and 14
// becomes 10, and false tells Check to stop.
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

// An inverted or empty range resets both ends, since neither can be blamed alone; the later tests
// reset only the end that is out of bounds. With min 0 and max 2000000 only max returns to its
// default, while min 5 and max 5 reset both.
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

// Tests run in the order X, Y1, Y2, tick counts, degree, and the first correction ends the call.
// The X range is held against limits kept in GraphSettings next to its defaults, whereas a Y
// minimum is held against its default itself.
bool Check(App& app) {
  auto& g = app.st.graph;
  if (g.dblXmin >= g.dblXmax) {
    app.warn("X-min has to less than X-max");
    g.dblXmin = g.dblXminDef;
    g.dblXmax = g.dblXmaxDef;
    return false;
  }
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
  // The || stops at the first count that had to be corrected, so one call never shows two tick
  // warnings.
  if (!CheckTicks(app, g.intXmajor) || !CheckTicks(app, g.intY1major) || !CheckTicks(app, g.intY2major))
    return false;
  auto& degreeText = app.ui.Form1.txtDegree.text;
  std::int64_t degree;
  // A degree text that is no number passes without a warning here; ReadGraphControls then keeps
  // the degree in use.
  if (DegreeOf(degreeText, degree)) {
    if (degree > RegressionObject::kMaxDegree) {
      app.warn("Degree has to be =< 25");
      // Only the text changes here. The new degree reaches GraphSettings when ReadGraphControls
      // next reads the box.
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

// An axis showing nothing keeps its settings; its controls are merely disabled and its unit
// emptied.
void EnableAxis(bool on, Label& unit, const YVariable& var, std::initializer_list<Control*> controls) {
  for (Control* c : controls) c->enabled = on;
  unit.caption = on ? var.unit : "";
}

// The scale lists and axis fields after a zoom or pan changed the scaling,
// and the picture drawn with it.
bool ShowZoom(App& app, bool changed) {
  // The flag comes from the zoom function and is handed on to the caller. Without a change neither
  // the fields nor the picture are touched.
  if (!changed) return false;
  const auto& g = app.st.graph;
  auto& f = app.ui.Form1;
  // The lists must follow the settings before the redraw: ReadGraphControls copies list positions
  // back into GraphSettings, so a stale position would undo the scale mode the zoom has just set.
  f.cboXScale.listIndex = g.intXScale;
  f.cboY1Scale.listIndex = g.intY1Scale;
  f.cboY2Scale.listIndex = g.intY2Scale;
  UpdateGraphFields(app);
  Redraw(app);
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

// The fields need rewriting only after a correction, as otherwise they already show the values.
// The degree box is not among the fields UpdateGraphFields writes, which is why Check corrects its
// text directly.
bool CheckGraphFields(App& app) {
  if (Check(app)) return true;
  UpdateGraphFields(app);
  return false;
}

// The counts passed to ReadList are the numbers of positions accepted for each list; the Y2 scale
// accepts one more than the Y1 scale.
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
  // The top position wins if both buttons are set, and with neither set the title is off.
  g.intTitlePos = f.optTitleTop.value ? kTitleTop : f.optTitleGraph.value ? kTitleGraph : kTitleOff;
  g.strTitle = f.txtTitle.text;
  std::int64_t degree;
  // The range is tested on the 64-bit value, so the cast to int cannot cut off digits.
  if (DegreeOf(f.txtDegree.text, degree) && degree >= 0 && degree <= RegressionObject::kMaxDegree)
    g.intDegree = static_cast<int>(degree);
  double pmax;
  // The number is stored here, while TakePlotContext keeps the text as typed; an unreadable text
  // therefore leaves the number in use but still appears in the context.
  if (ParseNumber(f.txtPmax.text, pmax) && std::isfinite(pmax)) g.dblPmax = pmax;
}

void TakePlotContext(App& app) {
  const auto& f = app.ui.Form1;
  PlotContext& c = app.st.graph.context;
  c.strMeasType = f.cboMeasType.text();
  c.strVar2Name = f.lblNameVar2.caption;
  c.strConst1Name = f.lblNameConst1.caption;
  c.blnConst2Shown = f.lblNameConst2.visible;
  c.strPmax = f.txtPmax.text;
  c.intIaRange = f.cboIaRange.listIndex;
  c.intIsRange = f.cboIsRange.listIndex;
  // Loaded counts, not visible, the same condition as DistortionWindowOpen.
  c.blnDistShown = app.ui.frmDist.window.loaded;
  c.blnModelShown = ModelShownOnPlot(app.model);
}

void RedrawPlot(App& app) {
  if (!app.st.blnFormReady) return;
  auto& f = app.ui.Form1;
  const auto& g = app.st.graph;
  f.window.visible = true;
  // The controls are read before the axes are enabled, because g refers to the live settings and
  // intY1Var and intY2Var must already hold the new choice. The context must also be complete
  // before DrawPicture uses it.
  ReadGraphControls(app);
  TakePlotContext(app);
  EnableAxis(g.intY1Var != 0, f.lblY1Unit, YVariableOf(g.intY1Var),
             {&f.cboY1Marker, &f.cboY1Line, &f.cboY1Scale, &f.txtY1min, &f.txtY1max, &f.txtY1major});
  EnableAxis(g.intY2Var != 0, f.lblY2Unit, YVariableOf(g.intY2Var),
             {&f.cboY2Marker, &f.cboY2Line, &f.cboY2Scale, &f.txtY2min, &f.txtY2max, &f.txtY2major});
  DrawPicture(app);
  UpdateGraphFields(app);
}

// Row 0 goes to row 1000 and row 999 to row 1999. The two ranges do not overlap, so no row is
// overwritten before it is read, and the block stored before is replaced completely.
void CmdStore_Click(App& app) {
  auto& mx = app.st.mx;
  for (int i = 0; i < MeasurementMatrix::kStored; ++i)
    for (int j = 0; j <= 6; ++j) mx(MeasurementMatrix::kStored + i, j) = mx(i, j);
}

void CmdClear_Click(App& app) {
  // One cell is enough to mark the block as empty; the other values stay in the matrix until they
  // are overwritten.
  app.st.mx(MeasurementMatrix::kLive, 0) = -1;
  Redraw(app);
}

// The inner call takes GraphSettings as its first argument and so selects the function of
// plot_zoom.h, not this one again. The three functions below work in the same way.
bool ZoomToRect(App& app, PlotZoom& zoom, double x0, double y0, double x1, double y1) {
  return ShowZoom(app, ZoomToRect(app.st.graph, zoom, x0, y0, x1, y1));
}

bool ZoomAbout(App& app, PlotZoom& zoom, double x, double y, double factor) {
  return ShowZoom(app, ZoomAbout(app.st.graph, zoom, x, y, factor));
}

bool PanBy(App& app, PlotZoom& zoom, double dx, double dy) {
  return ShowZoom(app, PanBy(app.st.graph, zoom, dx, dy));
}

bool ResetZoom(App& app, PlotZoom& zoom) { return ShowZoom(app, ResetZoom(app.st.graph, zoom)); }

}  // namespace kelvaro
