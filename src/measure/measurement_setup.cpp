// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/measurement_setup.h"

#include <cstring>
#include <vector>

#include "common/number_text.h"
#include "measure/measurement_types.h"
#include "measure/resets.h"

namespace kelvaro {
namespace {

// The delay is in seconds: MeasurePoint rounds dblDelay down and waits that long, so any value
// below 1 means no settling wait at all.
constexpr int kVar1NintvMax = 100;
constexpr double kDelayMin = 0, kDelayMax = 30000;

// Limits that depend on the hardware version, "Vg low" and the heater supply.
struct Limits {
  double vgDef, vgMin, vgMax;  // grid
  double vDef, vMin, vMax;     // anode and screen
  double hMax;                 // heater
};

// Takes plain values instead of the session, so MeasLimitsOf can ask about any combination. For
// example, version 2 with vgLow set and no external heater gives a grid of -10 to 5 V, anode and
// screen of 2 to 1000 V and a heater limit of 19.5 V.
Limits LimitsOf(int version, bool vgLow, bool extHeater, double extVheat) {
  Limits l{};
  if (vgLow) {
    l.vgDef = -5; l.vgMin = -10; l.vgMax = 5;
  } else {
    l.vgDef = -10; l.vgMin = -100; l.vgMax = 100;
  }
  switch (version) {
    case 1: l.vDef = 200; l.vMin = 2; l.vMax = 300; break;
    case 2: l.vDef = 200; l.vMin = 2; l.vMax = 1000; break;
    // Any version other than 1 or 2, including 0, gets this narrowest range.
    default: l.vDef = 20; l.vMin = 0; l.vMax = 50; break;
  }
  l.hMax = extHeater ? extVheat : 19.5;
  return l;
}

Limits CurrentLimits(const MeasurementSession& s) {
  const InstrumentSettings& i = s.st.instrument;
  return LimitsOf(s.st.cal.intVersion, i.vgLow, i.extHeater, s.st.meas.dblExtVheat);
}

struct Range {
  double def, min, max;
};

// A null name matches nothing, so RangeOf would treat it as an anode or screen voltage; callers
// therefore test const2 for null first.
bool Is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// Default and limits of a stepping value or constant by the quantity it names.
// `asConst1` separates "Vg" as a constant from "Vg" as the stepping variable.
Range RangeOf(const char* name, const Limits& l, double heaterSave, int type, bool asConst1) {
  if (Is(name, "Vg")) {
    double def = -1;
    if (asConst1 && type == kTypeVhVa) def = 0;
    return {def, l.vgMin, l.vgMax};
  }
  // Only the default comes from heaterSave; the limits do not depend on it.
  if (Is(name, "Vh")) return {heaterSave, 0, l.hMax};
  if (Is(name, "k")) return {0.5, 0, 1};
  // The lower limit stays above zero, unlike that of "k".
  if (Is(name, "SFB")) return {0.001, 0.000001, 1};
  // "Va", "Vs", "Va=Vs", "+Vg"
  return {l.vDef, l.vMin, l.vMax};
}

struct Var1Range {
  double startDef, startMin, stopDef, stopMax;
};

// A grid sweep runs upwards to 0 by default, for example from -10 to 0 V without "Vg low",
// although its stop may go up to vgMax.
Var1Range Var1RangeOf(SweepRole role, const Limits& l) {
  switch (role) {
    case SweepRole::Grid: return {l.vgDef, l.vgMin, 0, l.vgMax};
    case SweepRole::Voltage: return {l.vMin, l.vMin, l.vDef, l.vMax};
    // Leaves the switch so that the heater role shares the return below with any unexpected value.
    case SweepRole::Heater: break;
  }
  return {0, 0, 6.3, l.hMax};
}

int Var1IntervalsDefault(int type) {
  switch (type) {
    case kTypeVaEqVsVg:
    case kTypeVsVg:
    case kTypePosVgVa: return 10;
    case kTypeVaVg:
    case kTypeVaVs:
    case kTypeVaPosVg:
    case kTypeUltraLinearVa:
    case kTypeSchade: return 30;
    default: return 10;  // grid and heater sweeps
  }
}

struct GraphPreset {
  int col;
  const char* name;
  double xmin, xminLimit, xmax, xmaxLimit;
  int major, majorDef;
  double ymax;
};

// The column numbers are those of MeasurementMatrix: 3 Vf, 4 Vg, 5 Vs, 6 Va. The positive grid
// voltage is plotted from column 5, the Vs column.
GraphPreset GraphPresetOf(int type, const Limits& l) {
  switch (type) {
    case kTypeVgVa:
    case kTypeVgVaEqVs:
    case kTypeUltraLinearVg: return {4, "Control Grid (V)", l.vgDef, l.vgMin, 0, l.vgMax, 10, 6, 10};
    case kTypeVaVg:
    case kTypeVaVs:
    case kTypeVaPosVg:
    case kTypeUltraLinearVa:
    case kTypeSchade: return {6, "Anode Voltage (V)", 0, 0, l.vDef, l.vMax, 4, 4, 200};
    case kTypeVaEqVsVg: return {6, "Anode and Screen (V)", 0, 0, l.vDef, l.vMax, 4, 4, 10};
    case kTypeVsVg: return {5, "Screen (V)", 0, 0, l.vDef, l.vMax, 4, 4, 10};
    case kTypePosVgVa: return {5, "Positive Grid (V)", 0, 0, l.vDef, l.vMax, 4, 4, 10};
    default: return {3, "Heater (V)", 0, 0, 7, 20, 7, 5, 10};  // heater sweeps
  }
}

void WriteGraphPresets(MeasurementSession& app, int type, const Limits& l) {
  auto& g = app.st.graph;
  const GraphPreset p = GraphPresetOf(type, l);
  g.intXcol = p.col;
  g.strXname = p.name;
  g.dblXmin = g.dblXminDef = p.xmin;
  g.dblXminLimit = p.xminLimit;
  g.dblXmax = g.dblXmaxDef = p.xmax;
  g.dblXmaxLimit = p.xmaxLimit;
  g.intXmajor = p.major;
  g.intXmajorDef = p.majorDef;
  g.dblY1min = g.dblY1minDef = 0;
  g.dblY2min = g.dblY2minDef = 0;
  // The default Y maximum is 200 for every type, while the maximum in force comes from the preset
  // and may be 10.
  g.dblY1maxDef = g.dblY2maxDef = 200;
  g.intY1major = g.intY2major = 10;
  g.intY1majorDef = g.intY2majorDef = 4;
  g.dblY1max = g.dblY2max = p.ymax;
}

}  // namespace

// Works without a session and changes no state. Passing 0 as the saved heater voltage is harmless,
// because only minimum and maximum are read from the ranges.
MeasLimits MeasLimitsOf(int type, int version, bool vgLow, bool extHeater, double extVheat) {
  const Limits l = LimitsOf(version, vgLow, extHeater, extVheat);
  const MeasTypeInfo& t = MeasTypeOf(type);
  const Var1Range v1 = Var1RangeOf(t.var1Role, l);
  const Range r2 = RangeOf(t.var2, l, 0, type, false);
  const Range c1 = RangeOf(t.const1, l, 0, type, true);
  const Range c2 = t.const2 ? RangeOf(t.const2, l, 0, type, false) : Range{0, 0, 0};
  const GraphPreset p = GraphPresetOf(type, l);
  return {v1.startMin, v1.stopMax, kVar1NintvMax, r2.min, r2.max, c1.min, c1.max, t.const2 != nullptr,
          c2.min, c2.max, kDelayMin, kDelayMax, p.xminLimit, p.xmaxLimit};
}

// Needs intMeasType and the instrument settings to be in place already. The defaults and limits
// are filled first and then copied into the working values, so the copying must stay last. Limits
// are worked out once here; a later change of version, "Vg low" or heater supply needs another
// call.
void SetMeasDefaults(MeasurementSession& app) {
  auto& m = app.st.meas;
  // 1.
  Limits l = CurrentLimits(app);
  // 2.
  ClearMeasData(app);
  // 3.
  int type = m.intMeasType;
  const MeasTypeInfo& t = MeasTypeOf(type);
  bool hasConst2 = t.const2 != nullptr;
  // Log spacing chosen for the previous type does not carry over.
  app.st.run.logSpacing = false;

  Var1Range v1 = Var1RangeOf(t.var1Role, l);
  m.dblVar1StartDef = v1.startDef; m.dblVar1StartMin = v1.startMin;
  m.dblVar1StopDef = v1.stopDef; m.dblVar1StopMax = v1.stopMax;
  m.intVar1NintvDef = Var1IntervalsDefault(type);
  m.intVar1NintvMax = kVar1NintvMax;

  Range r2 = RangeOf(t.var2, l, m.dblHeaterSave, type, false);
  m.dblVar2Def = r2.def; m.dblVar2Min = r2.min; m.dblVar2Max = r2.max;
  Range c1 = RangeOf(t.const1, l, m.dblHeaterSave, type, true);
  m.dblConst1Def = c1.def; m.dblConst1Min = c1.min; m.dblConst1Max = c1.max;
  // A hidden Const2 is not used; it is kept at 0.
  Range c2 = hasConst2 ? RangeOf(t.const2, l, m.dblHeaterSave, type, false) : Range{0, 0, 0};
  m.dblConst2Def = c2.def; m.dblConst2Min = c2.min; m.dblConst2Max = c2.max;
  bool heaterSweep = t.var1Role == SweepRole::Heater;
  // One second is the smallest delay for which MeasurePoint sends "20" and waits; with 0 it goes
  // straight to "10".
  m.dblDelayDef = heaterSweep ? 1 : 0;
  m.dblDelayMin = kDelayMin;
  m.dblDelayMax = kDelayMax;
  app.st.blnCompliance = false;
  WriteGraphPresets(app, type, l);

  // 4.
  m.dblVar1Start = m.dblVar1StartDef;
  m.dblVar1Stop = m.dblVar1StopDef;
  m.intVar1Nintv = m.intVar1NintvDef;
  m.dblVar2[0] = m.dblVar2Def;
  // Only the first stepping value is reset; older entries stay in the array, but the count of 1
  // keeps them out of use.
  m.intVar2Count = 1;
  m.dblConst1 = m.dblConst1Def;
  m.dblConst2 = m.dblConst2Def;
  m.dblDelay = m.dblDelayDef;
}

// Joins the values with single spaces; a count of zero gives an empty string, and a count above
// kMaxVar2 is cut to it.
std::string Var2Text(const MeasurementSetup& m) {
  std::string s;
  int n = m.intVar2Count;
  if (n > kMaxVar2) n = kMaxVar2;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += FieldText(m.dblVar2[i]);
  }
  return s;
}

}  // namespace kelvaro
