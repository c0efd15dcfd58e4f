// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/measurement_setup.h"

#include <cstring>
#include <vector>

#include "common/number_text.h"
#include "graph/draw_picture.h"
#include "shell/graph_fields.h"
#include "measure/measurement_types.h"
#include "measure/resets.h"

namespace kelvaro {
namespace {

constexpr int kVar1NintvMax = 100;
constexpr double kDelayMin = 0, kDelayMax = 30000;

// Limits that depend on the hardware version, "Vg low" and the heater supply.
struct Limits {
  double vgDef, vgMin, vgMax;  // grid
  double vDef, vMin, vMax;     // anode and screen
  double hMax;                 // heater
};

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
    default: l.vDef = 20; l.vMin = 0; l.vMax = 50; break;
  }
  l.hMax = extHeater ? extVheat : 19.5;
  return l;
}

Limits CurrentLimits(const App& app) {
  const auto& f = app.ui.Form1;
  return LimitsOf(app.st.cal.intVersion, f.ChkVglow.value, f.chkExtVheat.value, app.st.meas.dblExtVheat);
}

struct Range {
  double def, min, max;
};

bool Is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// Default and limits of a stepping value or constant by the quantity it names.
// `asConst1` separates "Vg" as a constant from "Vg" as the stepping variable.
Range RangeOf(const char* name, const Limits& l, double heaterSave, int type, bool asConst1) {
  if (Is(name, "Vg")) {
    double def = -1;
    if (asConst1 && type == kTypeVhVa) def = 0;
    return {def, l.vgMin, l.vgMax};
  }
  if (Is(name, "Vh")) return {heaterSave, 0, l.hMax};
  if (Is(name, "k")) return {0.5, 0, 1};
  if (Is(name, "SFB")) return {0.001, 0.000001, 1};
  // "Va", "Vs", "Va=Vs", "+Vg"
  return {l.vDef, l.vMin, l.vMax};
}

struct Var1Range {
  double startDef, startMin, stopDef, stopMax;
};

Var1Range Var1RangeOf(SweepRole role, const Limits& l) {
  switch (role) {
    case SweepRole::Grid: return {l.vgDef, l.vgMin, 0, l.vgMax};
    case SweepRole::Voltage: return {l.vMin, l.vMin, l.vDef, l.vMax};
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

void WriteGraphPresets(App& app, int type, const Limits& l) {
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
  g.dblY1maxDef = g.dblY2maxDef = 200;
  g.intY1major = g.intY2major = 10;
  g.intY1majorDef = g.intY2majorDef = 4;
  g.dblY1max = g.dblY2max = p.ymax;
}

// One failed test: message, correction, boxes rewritten.
void Correct(App& app, const std::string& text) {
  app.warn(text);
  UpdateMeasFields(app);
}

// One range test of CheckMeasFields: when `failed`, `correct` puts the value
// back and `message` names the limit (the limits themselves never change).
struct RangeCheck {
  bool (*failed)(const MeasurementSetup& m, const Form1Controls& f);
  void (*correct)(MeasurementSetup& m);
  std::string (*message)(const MeasurementSetup& m);
};

using Setup = MeasurementSetup;
using Form = Form1Controls;

// The tests in the order they run; the first that fails is the only one
// corrected and reported on a commit.
const RangeCheck kRangeChecks[] = {
    {[](const Setup& m, const Form&) { return m.dblVar1Start >= m.dblVar1Stop; },
     [](Setup& m) {
       m.dblVar1Start = m.dblVar1StartMin;
       m.dblVar1Stop = m.dblVar1StopMax;
     },
     [](const Setup&) { return std::string("Var1 Start has to less than Stop value"); }},
    {[](const Setup& m, const Form&) { return m.dblVar1Stop > m.dblVar1StopMax; },
     [](Setup& m) { m.dblVar1Stop = m.dblVar1StopMax; },
     [](const Setup& m) { return "Var1 Stop value has to be less than " + FieldText(m.dblVar1StopMax); }},
    {[](const Setup& m, const Form&) { return m.dblVar1Start < m.dblVar1StartMin; },
     [](Setup& m) { m.dblVar1Start = m.dblVar1StartMin; },
     [](const Setup& m) { return "Var1 Start value has to be larger than " + FieldText(m.dblVar1StartMin); }},
    {[](const Setup& m, const Form&) { return m.intVar1Nintv <= 0; },
     [](Setup& m) { m.intVar1Nintv = m.intVar1NintvDef; },
     [](const Setup&) { return std::string("The number of steps in Var1 has to be larger than one"); }},
    {[](const Setup& m, const Form&) { return m.intVar1Nintv > m.intVar1NintvMax; },
     [](Setup& m) { m.intVar1Nintv = m.intVar1NintvDef; },
     [](const Setup& m) { return "The number of intervals in Var1 has to be smaller than " + FieldText(m.intVar1NintvMax); }},
    {[](const Setup& m, const Form&) { return m.dblConst1 < m.dblConst1Min; },
     [](Setup& m) { m.dblConst1 = m.dblConst1Min; },
     [](const Setup& m) { return "Const1 has to be larger than " + FieldText(m.dblConst1Min); }},
    {[](const Setup& m, const Form&) { return m.dblConst1 > m.dblConst1Max; },
     [](Setup& m) { m.dblConst1 = m.dblConst1Max; },
     [](const Setup& m) { return "Const1 has to be less than " + FieldText(m.dblConst1Max); }},
    {[](const Setup& m, const Form&) { return m.dblDelay < m.dblDelayMin; },
     [](Setup& m) { m.dblDelay = m.dblDelayMin; },
     [](const Setup& m) { return "Dealy has to be larger than " + FieldText(m.dblDelayMin); }},
    {[](const Setup& m, const Form&) { return m.dblDelay > m.dblDelayMax; },
     [](Setup& m) { m.dblDelay = m.dblDelayMax; },
     [](const Setup& m) { return "Delay has to be less than " + FieldText(m.dblDelayMax); }},
    {[](const Setup& m, const Form&) { return m.dblExtVheat < 1; },
     [](Setup& m) { m.dblExtVheat = 19.5; },
     [](const Setup&) { return std::string("Heater voltage has to be at least 1V "); }},
    {[](const Setup& m, const Form&) { return m.dblExtVheat > 40; },
     [](Setup& m) { m.dblExtVheat = 19.5; },
     [](const Setup&) { return std::string("Heater voltage must be less than 40V"); }},
    // Const2 is only checked while its box is shown.
    {[](const Setup& m, const Form& f) { return f.txtConst2.visible && m.dblConst2 < m.dblConst2Min; },
     [](Setup& m) { m.dblConst2 = m.dblConst2Min; },
     [](const Setup& m) { return "Const2 has to be larger than " + FieldText(m.dblConst2Min); }},
    {[](const Setup& m, const Form& f) { return f.txtConst2.visible && m.dblConst2 > m.dblConst2Max; },
     [](Setup& m) { m.dblConst2 = m.dblConst2Max; },
     [](const Setup& m) { return "Const2 has to be less than " + FieldText(m.dblConst2Max); }},
};

// Runs the range tests; true when one failed (and was corrected).
bool CheckOne(App& app) {
  auto& m = app.st.meas;
  for (const RangeCheck& check : kRangeChecks) {
    if (!check.failed(m, app.ui.Form1)) continue;
    check.correct(m);
    Correct(app, check.message(m));
    return true;
  }
  return false;
}

// Splits at every single blank: two adjacent blanks give an empty token, an
// empty text gives none.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t pos = text.find(' ', start);
    if (pos == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

}  // namespace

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

void SelectMeas(App& app) {
  auto& m = app.st.meas;
  auto& f = app.ui.Form1;
  // 1.
  Limits l = CurrentLimits(app);
  // 2.
  ClearMeasData(app);
  // 3.
  int type = m.intMeasType;
  const MeasTypeInfo& t = MeasTypeOf(type);
  f.lblNameVar1.caption = t.var1;
  f.txtNameVar1.text = t.var1Box;
  f.lblNameVar2.caption = t.var2;
  f.lblNameConst1.caption = t.const1;
  bool hasConst2 = t.const2 != nullptr;
  if (hasConst2) f.lblNameConst2.caption = t.const2;
  f.lblNameConst2.visible = hasConst2;
  f.txtConst2.visible = hasConst2;
  f.chkMeasLog.value = false;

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
  m.intVar2Count = 1;
  m.dblConst1 = m.dblConst1Def;
  m.dblConst2 = m.dblConst2Def;
  m.dblDelay = m.dblDelayDef;

  // 5.
  UpdateMeasFields(app);
  UpdateGraphFields(app);
  Redraw(app);
}

void CheckMeasFields(App& app) {
  CheckOne(app);
  auto& m = app.st.meas;
  const auto& f = app.ui.Form1;
  if (f.lblNameConst1.caption == "Vh") {
    m.dblHeaterSave = m.dblConst1;
  } else if (f.lblNameConst2.caption == "Vh" && f.txtConst2.visible) {
    m.dblHeaterSave = m.dblConst2;
  }
}

void ProcessVar2String(App& app) {
  auto& m = app.st.meas;
  m.intVar2Count = 0;
  int dropped = 0;
  for (const std::string& token : SplitAtBlanks(app.ui.Form1.txtVar2.text)) {
    double v = 0;
    if (!ParseNumber(token, v)) {
      app.warn("Stepping var contains non-numeric values");
    } else if (v < m.dblVar2Min) {
      app.warn("Stepping var has to be larger than " + FieldText(m.dblVar2Min));
    } else if (v > m.dblVar2Max) {
      app.warn("Stepping var has to be smaller than " + FieldText(m.dblVar2Max));
    } else if (m.intVar2Count >= kMaxVar2) {
      ++dropped;
    } else {
      m.dblVar2[m.intVar2Count++] = v;
    }
  }
  if (dropped > 0) {
    app.warn("At most " + std::to_string(kMaxVar2) + " stepping values can be used; the last " +
             std::to_string(dropped) + (dropped == 1 ? " value was" : " values were") + " dropped.");
  }
  if (m.intVar2Count == 0) {
    m.dblVar2[0] = m.dblVar2Def;
    m.intVar2Count = 1;
  }
  UpdateMeasFields(app);
}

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

void UpdateMeasFields(App& app) {
  const auto& m = app.st.meas;
  auto& f = app.ui.Form1;
  f.txtMeasStart.text = FieldText(m.dblVar1Start);
  f.txtMeasStop.text = FieldText(m.dblVar1Stop);
  f.txtMeasNintv.text = FieldText(m.intVar1Nintv);
  f.txtConst1.text = FieldText(m.dblConst1);
  f.txtConst2.text = FieldText(m.dblConst2);
  f.txtDelay.text = FieldText(m.dblDelay);
  f.txtVheat.text = FieldText(m.dblExtVheat);
  f.txtVar2.text = Var2Text(m);
}

void CboMeasType_Click(App& app) {
  int i = app.ui.Form1.cboMeasType.listIndex;
  if (i < 0 || i >= kMeasTypeCount) return;  // nothing selected
  app.st.meas.intMeasType = i;
  SelectMeas(app);
}

void FillMeasTypeList(App& app) {
  auto& c = app.ui.Form1.cboMeasType;
  c.items.clear();
  for (const std::string& caption : MeasTypeCaptions()) c.items.push_back(caption);
  c.select(0);
  CboMeasType_Click(app);
}

bool VgLowOn(const App& app) { return app.ui.Form1.ChkVglow.value; }

void SetVgLow(App& app, bool on) {
  app.ui.Form1.ChkVglow.value = on;
  SelectMeas(app);
}

void SetMeasType(App& app, int type) {
  app.ui.Form1.cboMeasType.select(type);
  CboMeasType_Click(app);
}

std::string MeasTypeCaption(const App& app) { return app.ui.Form1.cboMeasType.text(); }

void SetLogSpacing(App& app, bool on) { app.ui.Form1.chkMeasLog.value = on; }

void SetEndBeep(App& app, bool on) { app.ui.Form1.chkBeep.value = on; }

namespace {
template <class Form>
auto& ListOf(Form& f, SetupList list) {
  switch (list) {
    case SetupList::IaRange: return f.cboIaRange;
    case SetupList::IsRange: return f.cboIsRange;
    case SetupList::Average: return f.cboAverage;
    case SetupList::Compliance: break;
  }
  return f.cboCompliance;
}
}  // namespace

const std::vector<std::string>& SetupListEntries(const App& app, SetupList list) {
  return ListOf(app.ui.Form1, list).items;
}

void SelectSetupListEntry(App& app, SetupList list, int index) {
  ListOf(app.ui.Form1, list).select(index);
}

void TypeSetupBox(App& app, SetupBox box, const std::string& text) {
  auto& f = app.ui.Form1;
  TextBox* b = &f.txtTitle;
  switch (box) {
    case SetupBox::Var1Start: b = &f.txtMeasStart; break;
    case SetupBox::Var1Stop: b = &f.txtMeasStop; break;
    case SetupBox::Var1Nintv: b = &f.txtMeasNintv; break;
    case SetupBox::Const1: b = &f.txtConst1; break;
    case SetupBox::Const2: b = &f.txtConst2; break;
    case SetupBox::Delay: b = &f.txtDelay; break;
    case SetupBox::Title: break;
  }
  b->text = text;
}

bool HasConst2(const App& app) { return app.ui.Form1.txtConst2.visible; }

void SetVar2Text(App& app, const std::string& text) {
  app.ui.Form1.txtVar2.text = text;
  ProcessVar2String(app);
}

}  // namespace kelvaro
