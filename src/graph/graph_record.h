// SPDX-License-Identifier: GPL-3.0-or-later
// Plot settings and the plot cursor.
#pragma once
#include <string>

namespace kelvaro {

enum TitlePos : int { kTitleOff = 0, kTitleGraph = 1, kTitleTop = 2 };

// What the plot shows of the rest of the program as the windows show it:
// the names of the variables, the current ranges chosen, the Pmax box as
// typed and the windows whose traces it draws. The windows layer copies it
// from their controls before each redraw (TakePlotContext).
struct PlotContext {
  std::string strMeasType;                 // the text of the measurement type list
  std::string strVar2Name, strConst1Name;  // the stepping and first constant variables' labels
  bool blnConst2Shown = false;             // a second constant is in use: the legend names the first
  std::string strPmax = "0";               // the Pmax box, printed as typed beside its hyperbola
  int intIaRange = -1, intIsRange = -1;    // positions in the current range lists (Track scaling)
  bool blnDistShown = false;               // the distortion window is loaded: its load line is drawn
  bool blnModelShown = false;              // the fitted model's currents are drawn

  bool operator==(const PlotContext&) const = default;
};

// Plot settings. The members that mirror a list, check box or option button
// (intY1Var .. dblPmax) are read from their controls at every redraw
// (ReadGraphControls); the axis values are the settings themselves.
struct GraphSettings {
  int intXcol = 4;
  std::string strXname = "Control Grid (V)";
  double dblXmin = 0, dblXmax = 200;
  int intXmajor = 4;
  double dblXminDef = 0, dblXmaxDef = 200;
  int intXmajorDef = 4;
  double dblXminLimit = 0, dblXmaxLimit = 0;
  double dblY1min = 0, dblY1max = 200;
  int intY1major = 4;
  double dblY1minDef = 0, dblY1maxDef = 200;
  int intY1majorDef = 4;
  double dblY2min = 0, dblY2max = 200;
  int intY2major = 4;
  double dblY2minDef = 0, dblY2maxDef = 200;
  int intY2majorDef = 4;
  int intY1Var = 1, intY2Var = 0;
  int intY1Marker = 1, intY2Marker = 4;
  int intY1Line = 1, intY2Line = 2;
  int intXScale = 0, intY1Scale = 0, intY2Scale = 0;
  bool blnColor = true, blnGrid = true, blnKeepPlot = false;
  int intTitlePos = kTitleOff;
  std::string strTitle = "Title";
  int intDegree = 3;
  double dblPmax = 0;
  // The classic colours of earlier versions, instead of the plot's own palette
  // (View > Classic colours; not kept in the set-up file).
  bool blnClassicColors = false;
  PlotContext context;

  bool operator==(const GraphSettings&) const = default;
};

struct CursorState {
  int intCursorX = 0, intCursorY = 0;
  bool blnCursor = false;
  // The point of the curve the mark was put on (X value, the curve's value
  // there, 1 or 2 for its axis), from its first drawing after the click on:
  // a zoom, a pan or new axis limits keep the mark on that point. Axis 0
  // until then.
  double dblCursorV = 0, dblCursorY = 0;
  int intCursorAxis = 0;
  // The point the keyboard put the mark on (a row of the point store), -1
  // when a click placed it or none was chosen yet.
  int intKeyRow = -1;
  // The read-out beside the mark as last drawn ("Vg -2 V: Va 244.5 V, Ia
  // 6.60 mA"); empty when no mark is drawn.
  std::string strTip;
};

}  // namespace kelvaro
