// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/draw_picture.h"

#include "graph/axes.h"
#include "graph/curve_labels.h"
#include "graph/curves.h"
#include "graph/derived_traces.h"
#include "graph/overlays.h"
#include "graph/plot_scale.h"
#include "graph/y_variables.h"
#include "model/model_session.h"

namespace kelvaro {
namespace {

// Y scaling of one axis: 0 Auto, 1 Manual, 2 Track (by the current range
// list), 3 Copy (Y2 only, done by the caller).
// Auto scaling of a slope trace passes over the cut-off region and stray
// points of the fit (AutoScaleSlope).
void ScaleY(MeasurementSession& app, int mode, int var, int row, int col, int rangeIndex, double& min, double& max,
            int& major) {
  if (mode == 0) {
    if (var == 4 || var == 5)
      AutoScaleSlope(app.st.mx, row, col, max, major);
    else
      AutoScale(app.st.mx, row, col, max, major);
    min = 0;
  } else if (mode == 2) {
    min = 0;
    major = 10;
    switch (rangeIndex) {
      case 0: max = 200; break;
      case 1: max = 100; break;
      case 2: max = 40; major = 8; break;
      case 3: max = 20; major = 8; break;
      case 4: max = 10; break;
      case 5: max = 5; major = 5; break;
      case 6: max = 2; major = 8; break;
      case 7: max = 1; break;
      default: break;  // "Automatic": the maximum stays
    }
  }
}

bool SweepsVaOrVs(int intMeasType) {
  switch (intMeasType) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 11: case 12: return true;
    default: return false;
  }
}

// The picture as it would be drawn now, but for the live block's points.
PictureMemo PictureNow(const MeasurementSession& app) {
  PictureMemo m;
  m.valid = true;
  m.canvas = app.sv.canvas;
  m.graph = app.st.graph;
  m.dist = app.dist;
  m.compliance = app.st.blnCompliance;
  m.const1 = app.st.meas.dblConst1;
  m.var2 = app.st.meas.dblVar2;
  return m;
}

void RememberPicture(MeasurementSession& app) {
  PictureMemo m = PictureNow(app);
  const std::vector<CurveSpan> census = CurveCensus(app.st.mx, MeasurementMatrix::kLive);
  m.curves = static_cast<int>(census.size());
  m.liveRows = census.empty() ? 0 : census.back().firstRow + census.back().points;
  app.picture = m;
}

// During a sweep the picture only gains the point just measured: when that
// is all that changed (no new curve, no new legend entry, no rescale, no
// other setting), only that point is drawn onto the kept picture.
bool DrawNewPointOnly(MeasurementSession& app) {
  auto& memo = app.picture;
  const auto& st = app.st;
  // The cursor read-out and a model's traces follow the measured curves.
  if (st.intMeasStat != kMeasuring || !memo.valid || st.cursor.blnCursor || !app.sv.canvas ||
      st.graph.context.blnModelShown)
    return false;
  const int r = memo.liveRows;
  const auto& mx = st.mx;
  // The third or a later point of the last curve drawn, and the only new one.
  if (r < 2 || r >= MeasurementMatrix::kStored || mx.marker(r) < 1 ||
      (r + 1 < MeasurementMatrix::kStored && mx.marker(r + 1) >= 1) || mx.marker(r) != mx.marker(r - 1) ||
      mx.marker(r) != mx.marker(r - 2))
    return false;
  PictureMemo now = PictureNow(app);
  now.liveRows = memo.liveRows;
  now.curves = memo.curves;
  if (!(now == memo)) return false;
  const auto& g = st.graph;
  for (int axis = 0; axis < 2; ++axis) {
    const int var = axis == 0 ? g.intY1Var : g.intY2Var;
    if (YVariableOf(var).blockRow != MeasurementMatrix::kLive) continue;
    if (axis == 0)
      drawpoint(app, r, memo.curves, g.intXcol, YColumn(var, g.intXcol), g.dblXmin, g.dblXmax, g.dblY1min,
                g.dblY1max, g.intY1Marker, g.intY1Line, var);
    else
      drawpoint(app, r, memo.curves, g.intXcol, YColumn(var, g.intXcol), g.dblXmin, g.dblXmax, g.dblY2min,
                g.dblY2max, g.intY2Marker, g.intY2Line, var);
  }
  memo.liveRows = r + 1;
  return true;
}

// The fitted model's anode current along the measured curves, dashed in the
// curves' colours, on the axis that shows the anode current, with its entry
// under the legend.
void DrawModel(MeasurementSession& app) {
  const auto& g = app.st.graph;
  auto anode = [](int v) { return v == 1 || v == 3 || v == 6; };  // Ia, Ia fit, stored Ia
  const int axis = anode(g.intY1Var) ? 1 : anode(g.intY2Var) ? 2 : 0;
  if (axis == 0) return;
  FillModelTraces(app.model, app.st.mx, g.intXcol, g.dblXmin, g.dblXmax);
  const double ymin = axis == 1 ? g.dblY1min : g.dblY2min, ymax = axis == 1 ? g.dblY1max : g.dblY2max;
  drawcurve(app, app.model.traces, 0, g.intXcol, 1, g.dblXmin, g.dblXmax, ymin, ymax, 0, 3, 1);
  int curves = 0;
  for (int r = 0; r < MeasurementMatrix::kStored && app.model.traces.marker(r) >= 1; ++r)
    curves = app.model.traces.marker(r);
  // A little left of the stepping values: the entry is longer than they are.
  if (curves > 0) app.sv.canvas->text(1140, 820 - 60 * (curves + 1), kModelLegend, PlotDefaultFont(), kBlack);
}

}  // namespace

void ForgetPicture(MeasurementSession& app) { app.picture.valid = false; }

void DrawPicture(MeasurementSession& app) {
  auto& st = app.st;
  auto& g = st.graph;
  // 1.
  if (!st.blnFormReady) return;
  // 2.
  const YVariable& y1 = YVariableOf(g.intY1Var);
  const YVariable& y2 = YVariableOf(g.intY2Var);
  const int y1Row = y1.blockRow, y1Col = YColumn(g.intY1Var, g.intXcol);
  const int y2Row = y2.blockRow, y2Col = YColumn(g.intY2Var, g.intXcol);
  // 3. The fit runs over the X range in use before Track moves it.
  auto derived = [](int v) { return v >= 3 && v <= 5; };
  if (!st.mx.blockEmpty(MeasurementMatrix::kLive) && (derived(g.intY1Var) || derived(g.intY2Var)) &&
      st.intMeasStat != kMeasuring) {
    FitCurves(app, MeasurementMatrix::kLive, g.intDegree, g.dblXmin, g.dblXmax);
  }
  // 4.
  if (g.intXScale == 0) {
    g.dblXmin = st.meas.dblVar1Start;
    if (g.dblXmin < 2.1 && SweepsVaOrVs(st.meas.intMeasType)) g.dblXmin = 0;
    g.dblXmax = st.meas.dblVar1Stop;
    GetXmajor(g.dblXmin, g.dblXmax, g.intXmajor);
  }
  // 5. and 6.
  ScaleY(app, g.intY1Scale, g.intY1Var, y1Row, y1Col, g.context.intIaRange, g.dblY1min, g.dblY1max, g.intY1major);
  if (g.intY2Scale == 3) {
    g.dblY2min = g.dblY1min;
    g.dblY2max = g.dblY1max;
    g.intY2major = g.intY1major;
  } else {
    ScaleY(app, g.intY2Scale, g.intY2Var, y2Row, y2Col, g.context.intIsRange, g.dblY2min, g.dblY2max, g.intY2major);
  }
  // 7.
  if (DrawNewPointOnly(app)) return;
  PaintPicture(app);
  RememberPicture(app);
}

void PaintPicture(MeasurementSession& app) {
  auto& g = app.st.graph;
  PlotCanvas* c = app.sv.canvas;
  if (!c) return;
  const YVariable& y1 = YVariableOf(g.intY1Var);
  const YVariable& y2 = YVariableOf(g.intY2Var);
  const int y1Row = y1.blockRow, y1Col = YColumn(g.intY1Var, g.intXcol);
  const int y2Row = y2.blockRow, y2Col = YColumn(g.intY2Var, g.intXcol);
  // 8. and 9.
  if (!g.blnKeepPlot) c->clear(kWhite);
  c->setScale(-200, 1200, 1300, -200);
  // 10.
  Logo(app);
  DrawCompliance(app);
  DrawTitle(app);
  // 11.
  c->line(0, 0, 1000, 0, kBlack, LineStyle::Solid);
  c->line(0, 0, 0, 1000, kBlack, LineStyle::Solid);
  c->line(1000, 0, 1000, 1000, kBlack, LineStyle::Solid);
  c->line(0, 1000, 1000, 1000, kBlack, LineStyle::Solid);
  // 12. and 13.
  DrawGrid(app);
  Xaxis(app, g.strXname, g.dblXmin, g.dblXmax, g.intXmajor);
  Yaxis(app, y1.title, g.dblY1min, g.dblY1max, g.intY1major, "left", g.intY1Var);
  Yaxis(app, y2.title, g.dblY2min, g.dblY2max, g.intY2major, "right", g.intY2Var);
  // 14.
  DrawLegend(app);
  // 15.
  if (y1Row == MeasurementMatrix::kLive && (g.intXcol == 5 || g.intXcol == 6)) {
    PlotPmax(app, g.dblXmin, g.dblXmax, g.dblY1min, g.dblY1max);
    PlotRload2(app, g.dblXmin, g.dblXmax, g.dblY1min, g.dblY1max);
  }
  // 16.
  drawcurve(app, y1Row, g.intXcol, y1Col, g.dblXmin, g.dblXmax, g.dblY1min, g.dblY1max, g.intY1Marker, g.intY1Line,
            g.intY1Var);
  drawcurve(app, y2Row, g.intXcol, y2Col, g.dblXmin, g.dblXmax, g.dblY2min, g.dblY2max, g.intY2Marker, g.intY2Line,
            g.intY2Var);
  // Each curve's stepping value at its end, with the plot's own palette.
  const std::vector<CurveLabel> labels = DrawCurveLabels(app);
  if (g.context.blnModelShown) DrawModel(app);
  // 17.
  app.st.cursor.strTip.clear();
  if (app.st.cursor.blnCursor) PlotCursor(app, y1Row, y1Col, y2Row, y2Col, labels);
}

}  // namespace kelvaro
