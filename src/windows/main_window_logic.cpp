// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/main_window_logic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "library/tube_presets.h"
#include "measure/tube_guard.h"
#include "graph/draw_picture.h"
#include "windows/graph_window_logic.h"
#include "measure/measurement_run.h"
#include "measure/measurement_setup.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/sweep_progress.h"
#include "windows/quicktest_window_logic.h"

namespace kelvaro {
namespace {

// Counts and ticks are 16-bit Integers in the state. A typed value beyond that
// range is held at its end, so the range checks that follow report it instead
// of the conversion overflowing.
int ToInteger(double v) { return static_cast<int>(std::clamp<std::int64_t>(RoundToInt(v), -32768, 32767)); }

// One numeric box of a commit: where its text goes and what it shows when the
// text is refused.
struct NumericBox {
  TextBox* box;
  std::string quantity;
  double inUse;
  double* real = nullptr;  // a Double member, or
  int* integer = nullptr;  // an Integer member (rounded, ties to even),
  bool roundReal = false;  // or a Double that holds whole numbers only
};

std::vector<NumericBox> FieldBoxes(App& app) {
  auto& f = app.ui.Form1;
  auto& m = app.st.meas;
  auto& g = app.st.graph;
  std::string var1 = f.lblNameVar1.caption;
  std::vector<NumericBox> v;
  auto real = [&](TextBox& b, std::string q, double& d, bool round = false) {
    v.push_back({&b, std::move(q), d, &d, nullptr, round});
  };
  auto integer = [&](TextBox& b, std::string q, int& i) { v.push_back({&b, std::move(q), double(i), nullptr, &i}); };
  // The order of reading the boxes into the state.
  real(f.txtConst1, "Const1 (" + f.lblNameConst1.caption + ")", m.dblConst1);
  real(f.txtConst2, "Const2 (" + f.lblNameConst2.caption + ")", m.dblConst2);
  real(f.txtDelay, "Delay", m.dblDelay, true);
  integer(f.txtMeasNintv, "Nintervals of Var1 (" + var1 + ")", m.intVar1Nintv);
  real(f.txtMeasStart, "Var1 Start (" + var1 + ")", m.dblVar1Start);
  real(f.txtMeasStop, "Var1 Stop (" + var1 + ")", m.dblVar1Stop);
  integer(f.txtXmajor, "X ticks", g.intXmajor);
  integer(f.txtY1major, "Y1 ticks", g.intY1major);
  integer(f.txtY2major, "Y2 ticks", g.intY2major);
  real(f.txtXmax, "X max", g.dblXmax);
  real(f.txtXmin, "X min", g.dblXmin);
  real(f.txtY1max, "Y1 max", g.dblY1max);
  real(f.txtY1min, "Y1 min", g.dblY1min);
  real(f.txtY2max, "Y2 max", g.dblY2max);
  real(f.txtY2min, "Y2 min", g.dblY2min);
  real(f.txtVheat, "Ext. heater supply voltage", m.dblExtVheat);
  // Degree and Pmax are taken by the plot itself at every redraw; they are
  // only checked here, so a word typed into them never reaches the plot.
  v.push_back({&f.txtDegree, "Poly Degree", double(g.intDegree)});
  v.push_back({&f.txtPmax, "Pmax", g.dblPmax});
  return v;
}

std::string NotANumberMessage(const NumericBox& b) {
  return "\"" + b.box->text + "\" is not a number. " + b.quantity + " keeps the value in use, " + FieldText(b.inUse) +
         ".";
}

// Reads every box into the state. A visible box whose text is not a number is
// reported and shown with the value in use, and the commit stops there with
// nothing changed. A hidden one cannot have been typed into: it silently
// shows its value again.
bool ReadFields(App& app) {
  auto boxes = FieldBoxes(app);
  std::vector<double> values(boxes.size());
  std::string message;
  bool refused = false;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    auto& b = boxes[i];
    if (ParseNumber(b.box->text, values[i])) continue;
    if (b.box->visible && !refused) {
      refused = true;
      message = NotANumberMessage(b);
    }
    b.box->text = FieldText(b.inUse);
    values[i] = b.inUse;
  }
  if (refused) {
    app.warn(message);
    return false;
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    auto& b = boxes[i];
    double taken = values[i];
    if (b.real) taken = *b.real = b.roundReal ? RoundHalfEven(values[i]) : values[i];
    if (b.integer) taken = *b.integer = ToInteger(values[i]);
    // A whole-number box shows the whole number it was taken as (2.5 s of
    // delay is 2 s), not the fraction typed.
    if ((b.integer || b.roundReal) && taken != values[i]) b.box->text = FieldText(taken);
  }
  return true;
}

bool CommitFields(App& app) {
  if (!ReadFields(app)) return false;
  CheckMeasFields(app);
  CheckGraphFields(app);
  Redraw(app);
  return true;
}

}  // namespace

void ProcessFields(App& app) { CommitFields(app); }

void ProcessExtVheat(App& app) {
  auto& f = app.ui.Form1;
  auto& m = app.st.meas;
  double typed = 0;
  if (!ParseNumber(f.txtVheat.text, typed)) {
    // Nothing to restart for: the text is refused before the question.
    app.warn("\"" + f.txtVheat.text + "\" is not a number. Ext. heater supply voltage keeps the value in use, " +
             FieldText(m.dblExtVheat) + ".");
    f.txtVheat.text = FieldText(m.dblExtVheat);
    return;
  }
  if (!app.ask("changing the external heater supply voltage will force a restart of the GUI. Do you want to continue?")) {
    f.txtVheat.text = FieldText(m.dblExtVheat);
    return;
  }
  if (CommitFields(app)) SelectMeas(app);
}

void ChkVglow_Click(App& app) { SelectMeas(app); }

void GraphControl_Click(App& app) { Redraw(app); }

void OptTitle_Click(App& app, int intTitlePos) {
  auto& f = app.ui.Form1;
  f.optTitleTop.value = intTitlePos == kTitleTop;
  f.optTitleGraph.value = intTitlePos == kTitleGraph;
  f.optTitleOff.value = intTitlePos == kTitleOff;
  Redraw(app);
}

CommitKind CommitKindOf(const std::string& c) {
  static const char* const fields[] = {"txtMeasStart", "txtMeasStop", "txtMeasNintv", "txtConst1", "txtConst2",
                                       "txtDelay",     "txtXmin",     "txtXmax",      "txtXmajor", "txtY1min",
                                       "txtY1max",     "txtY1major",  "txtY2min",     "txtY2max",  "txtY2major",
                                       "txtDegree",    "txtPmax"};
  for (const char* n : fields)
    if (c == n) return CommitKind::Fields;
  if (c == "txtVar2") return CommitKind::Var2;
  if (c == "txtVheat") return CommitKind::ExtVheat;
  if (c == "txtTitle") return CommitKind::Title;
  return CommitKind::None;
}

void CommitBox(App& app, const std::string& control) {
  switch (CommitKindOf(control)) {
    case CommitKind::Fields: ProcessFields(app); break;
    case CommitKind::Var2: ProcessVar2String(app); break;
    case CommitKind::ExtVheat: ProcessExtVheat(app); break;
    case CommitKind::Title: Redraw(app); break;
    case CommitKind::None: break;
  }
}

void CmdQT_Click(App& app) { ShowQuickTestWindow(app); }

std::vector<std::string> TubeTypeChoices() {
  std::vector<std::string> out{""};
  for (const auto& r : library::BuiltInRatings()) out.push_back(r.name);
  return out;
}

void ApplyProtection(App& app, const ProtectionSettings& chosen) {
  auto& p = app.st.protect;
  const bool wasOn = p.enabled;
  p.enabled = chosen.enabled;
  p.tubeType = chosen.tubeType;
  p.paMax = chosen.paMax;
  p.pg2Max = chosen.pg2Max;
  p.ikMax = chosen.ikMax;
  p.heaterMax = chosen.heaterMax;
  // The status bar shows the new limits rather than the last run's count.
  p.skipped = {};
  if (wasOn && !p.enabled)
    app.warn("The tube is no longer protected: nothing keeps it within its ratings until \"Protect the tube\" is ticked again.");
}

std::string ProtectionStatus(const App& app) {
  const auto& p = app.st.protect;
  if (!p.enabled) return "Tube not protected (guard off)";
  double pmax = 0;
  if (!ParseNumber(app.ui.Form1.txtPmax.text, pmax) || !std::isfinite(pmax)) pmax = 0;
  const TubeLimits l = LimitsInForce(p, app.st.meas.intMeasType, pmax);
  if (!l.guardsPoints()) return "Tube not protected";
  int skipped = 0;
  for (int n : p.skipped) skipped += n;
  if (skipped > 0) return std::to_string(skipped) + (skipped == 1 ? " point" : " points") + " not measured (limits)";
  auto w = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return std::string(buf);
  };
  std::string s = p.tubeType.empty() ? "Limits:" : "Protected as " + p.tubeType + ":";
  if (l.paMax > 0) s += " Pa " + w(l.paMax) + " W";
  if (l.pg2Max > 0) s += " Pg2 " + w(l.pg2Max) + " W";
  if (l.ikMax > 0) s += " Ik " + w(l.ikMax) + " mA";
  return s;
}

void CmdMeasStart_Asked(App& app) {
  const auto& st = app.st;
  if (st.intMeasStat == kReady && !InMeasurementLoop(app) && st.blnCurvesUnsaved &&
      st.mx.marker(MeasurementMatrix::kLive) > 0 && !app.askDefaultNo(kMeasureOverUnsavedCurves))
    return;
  CmdMeasStart_Click(app);
}

std::string StatusStateText(const App& app, StatusWatch& watch) {
  const auto& st = app.st;
  const SweepProgress& p = st.progress;
  const std::string points = std::to_string(p.pointsDone) + " of " + std::to_string(p.pointsTotal) + " points";
  if (!InMeasurementLoop(app)) {
    watch.op = StatusWatch::Op::None;
    return st.intMeasStat == kIdle ? "heater off" : "heater on, ready";
  }
  if (p.phase == SweepProgress::Phase::Heating) {
    watch.op = StatusWatch::Op::Heater;
    return "heater ramp " + std::to_string(p.heaterPercent) + " %";
  }
  if (p.phase == SweepProgress::Phase::Measuring) {
    watch.op = StatusWatch::Op::Sweep;
    std::string s = "heater on, sweep " + points;
    const std::string left = RemainingText(p.remaining);
    if (!left.empty()) s += ", " + left;
    return s;
  }
  // The loop is still on after its ramp or sweep ended: finished, or
  // stopped by Abort or a fault whose message is up.
  switch (watch.op) {
    case StatusWatch::Op::Heater: return "heater ramp stopped at " + std::to_string(p.heaterPercent) + " %";
    case StatusWatch::Op::Sweep:
      return p.pointsTotal > 0 && p.pointsDone >= p.pointsTotal ? "sweep finished, " + points
                                                                 : "sweep stopped at " + points;
    default: {
      // A quick test's button says "Wait!" while it runs; any other loop
      // stopped before its first point.
      const bool quick =
          app.ui.frmQTtriode.cmdTest.caption == "Wait!" || app.ui.frmQTpentode.cmdTest.caption == "Wait!";
      return quick ? "quick test running" : "measurement running";
    }
  }
}

}  // namespace kelvaro
