// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/startup.h"

#include "calib/calibration_file.h"
#include "common/number_text.h"
#include "windows/graph_window_logic.h"
#include "windows/debug_window_logic.h"
#include "windows/measure_setup_frame.h"
#include "windows/measure_controls.h"

namespace kelvaro {
namespace {

bool UsesVersion12Scale(int version) { return version == 1 || version == 2; }

std::string MilliampText(double r, double factor, double value, bool& ok) {
  if (!(r > 0)) {
    ok = false;
    return "?";
  }
  return std::to_string(RoundToInt(factor / r * value));
}

void SetAxisDefaults(App& app) {
  auto& g = app.st.graph;
  auto& f = app.ui.Form1;
  g.dblXminDef = 0; g.dblXmaxDef = 200; g.intXmajorDef = 4;
  g.dblXmin = g.dblXminDef; g.dblXmax = g.dblXmaxDef; g.intXmajor = g.intXmajorDef;
  f.txtXmin.text = FieldText(g.dblXmin); f.txtXmax.text = FieldText(g.dblXmax); f.txtXmajor.text = FieldText(g.intXmajor);
  g.dblY1minDef = 0; g.dblY1maxDef = 200; g.intY1majorDef = 4;
  g.dblY1min = g.dblY1minDef; g.dblY1max = g.dblY1maxDef; g.intY1major = g.intY1majorDef;
  f.txtY1min.text = FieldText(g.dblY1min); f.txtY1max.text = FieldText(g.dblY1max); f.txtY1major.text = FieldText(g.intY1major);
  g.dblY2minDef = 0; g.dblY2maxDef = 200; g.intY2majorDef = 4;
  g.dblY2min = g.dblY2minDef; g.dblY2max = g.dblY2maxDef; g.intY2majorDef = 4; g.intY2major = g.intY2majorDef;
  f.txtY2min.text = FieldText(g.dblY2min); f.txtY2max.text = FieldText(g.dblY2max); f.txtY2major.text = FieldText(g.intY2major);
}

void Fill(ComboBox& c, std::vector<std::string> items, int selected) {
  c.items = std::move(items);
  c.select(selected);
}

}  // namespace

std::vector<std::string> RangeCaptions(const CalibrationRecord& cal, bool anode, bool& ok) {
  ok = true;
  double r = anode ? cal.activeRa() : cal.activeRs();
  std::vector<std::string> out;
  if (UsesVersion12Scale(cal.intVersion)) {
    for (double v : {200.0, 100.0, 40.0, 20.0, 10.0, 5.0, 2.0, 1.0}) out.push_back("0 - " + MilliampText(r, 18, v, ok) + " mA");
  } else {
    for (double v : {50.0, 25.0, 10.0, 5.0, 2.5, 1.0, 0.5, 0.25}) out.push_back("0 - " + MilliampText(r, 100, v, ok) + " mA");
  }
  out.push_back("Automatic");
  return out;
}

std::vector<std::string> ComplianceCaptions(const CalibrationRecord& cal, bool& ok) {
  ok = true;
  std::vector<std::string> out;
  for (int i = 0; i < ComplianceStepCount(cal); ++i) {
    const double ma = ComplianceLimitMa(cal, i);
    if (ma < 0) ok = false;
    out.push_back((ma < 0 ? std::string("?") : std::to_string(RoundToInt(ma))) + " mA");
  }
  out.push_back("off !");
  return out;
}

void FillRangeLists(App& app) {
  auto& f = app.ui.Form1;
  auto& cal = app.st.cal;
  bool okA = true, okS = true, okC = true;
  Fill(f.cboIaRange, RangeCaptions(cal, true, okA), 8);
  Fill(f.cboIsRange, RangeCaptions(cal, false, okS), 8);
  Fill(f.cboCompliance, ComplianceCaptions(cal, okC), UsesVersion12Scale(cal.intVersion) ? 0 : 6);
  if (!(okA && okS && okC)) {
    int shown = cal.intVersion == 1 || cal.intVersion == 2 ? cal.intVersion : 3;
    app.warn("The calibration file gives a current sense resistor of 0 ohm for hardware version " +
             std::to_string(shown) +
             ", so the current ranges cannot be labelled (they show ?). Enter the resistors in the calibration window, "
             "save the calibration file and restart the program.");
  }
}

void StartUp(App& app) {
  app.drawPicture = RedrawPlot;
  auto& st = app.st;
  auto& f = app.ui.Form1;
  auto& cal = st.cal;
  // The plot canvas keeps its image between repaints (the Qt canvas does).
  // No control event may act on the state until it is complete.
  st.blnFormReady = false;
  // Sense-resistor defaults, copied into the values in use.
  cal.dblV1RaDef = 0;
  cal.dblV1RsDef = 0;
  cal.dblV2RaDef = 4.7;
  cal.dblV2RsDef = 4.7;
  cal.dblV3RaDef = 0;
  cal.dblV3RsDef = 0;
  cal.dblV1Ra = cal.dblV1RaDef;
  cal.dblV1Rs = cal.dblV1RsDef;
  cal.dblV2Ra = cal.dblV2RaDef;
  cal.dblV2Rs = cal.dblV2RsDef;
  cal.dblV3Ra = cal.dblV3RaDef;
  cal.dblV3Rs = cal.dblV3RsDef;
  // The port, version and calibration file until the file says otherwise.
  cal.intCOMport = 1;
  cal.strCalibrationFile = "Kelvaro_6p1.cal";
  cal.intVersion = 2;
  // The calibration file: read, or made with unit gains.
  ProcessCalFile(app, cal.strCalibrationFile);
  // The axes the first type selection starts from.
  SetAxisDefaults(app);
  // The heater runs from the instrument's own supply.
  st.meas.dblExtVheat = 19.5;
  f.chkExtVheat.value = false;
  f.txtVheat.visible = false;
  st.blnExtVheatGuard = false;
  // Measurement types; selecting entry 0 runs the type selection.
  FillMeasTypeList(app);
  // Graph lists.
  std::vector<std::string> yvars = {"  none", "  Ia", "  Is", "  Ia fit", "  dIa/dV", "  dV/dIa", "  stored Ia", "  stored Is"};
  // The marker list shows the five shapes the plot draws; entry 0 is no marker.
  std::vector<std::string> markers = {"", "\u25CB", "\u25CF", "\u25A1", "\u2715"};
  std::vector<std::string> lines = {"No Line", "  Solid", "  Dots", "  Dash", "Dash-Dot"};
  Fill(f.cboY1Var, yvars, 1);
  Fill(f.cboY2Var, yvars, 0);
  Fill(f.cboY1Marker, markers, 1);
  Fill(f.cboY2Marker, markers, 4);
  Fill(f.cboY1Line, lines, 1);
  Fill(f.cboY2Line, lines, 2);
  Fill(f.cboXScale, {"  Track", "  Manual"}, 0);
  // The lists whose entries depend on the version and the sense resistors.
  FillRangeLists(app);
  // Averaging starts automatic.
  Fill(f.cboAverage, {"none", "2X", "4X", "8X", "16X", "32X", "Automatic"}, 6);
  // The scale lists start automatic.
  Fill(f.cboY1Scale, {" Auto", " Manual", " Track"}, 0);
  Fill(f.cboY2Scale, {" Auto", " Manual", " Track", " Copy"}, 0);
  // Quick-test start values, by the version the file gave.
  {
    // The settings' own start values, with the anode and screen set-points
    // of the version's scale.
    const double v = UsesVersion12Scale(cal.intVersion) ? 250 : 12;
    st.qt = QuickTestSettings{};
    st.qt.dblQTTVa1 = st.qt.dblQTTVa2 = v;
    st.qt.dblQTPVa = st.qt.dblQTPVs = v;
  }
  // Debug window: touching it loads it (hidden, port list filled), then
  // the send and echo captions are cleared.
  LoadDebugWindow(app);
  app.ui.frmCom.lblStringSend.caption.clear();
  app.ui.frmCom.lblStringEcho.caption.clear();
  // The X axis of the start-up type.
  st.graph.strXname = "Control Grid (V)";
  // Empty live, stored and derived blocks.
  st.mx(MeasurementMatrix::kLive, 0) = -1;
  st.mx(MeasurementMatrix::kStored, 0) = -1;
  st.mx(MeasurementMatrix::kDerived, 0) = -1;
  // The heater set-point that the type selection offers.
  st.meas.dblHeaterSave = 6.3;
  // No pins assigned.
  st.intPin.fill(0);
  // The state is complete: events may act on it.
  st.blnFormReady = true;
  st.blnPinsForm = false;
  st.blnCalForm = false;
  st.blnCompliance = false;
  st.cursor.blnCursor = false;
  // Type selection again, now with all lists filled.
  SelectMeas(app);
  // Port list of the debug window.
  SelectComPortEntry(app);
  // The supply until a ping measures it.
  st.dblVsup = 19.0;
  // The first drawing.
  Redraw(app);
}

void ShutDown(App& app) {
  if (app.sv.serial && app.sv.serial->isOpen()) app.sv.serial->close();
  app.ui.visitWindows([](const char*, WindowState& w) {
    w.loaded = false;
    w.visible = false;
  });
  app.st.blnCalForm = false;
  app.st.blnPinsForm = false;
}

}  // namespace kelvaro
