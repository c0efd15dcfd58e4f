// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/measure_setup_frame.h"

#include <vector>

#include "common/number_text.h"
#include "graph/draw_picture.h"
#include "measure/measurement_types.h"
#include "measure/measurement_setup.h"
#include "windows/graph_window_logic.h"
#include "windows/measure_controls.h"

namespace kelvaro {
namespace {

// One failed test: message, correction, boxes rewritten.
void Correct(App& app, const std::string& text) {
  // Expects the state to be corrected already. The boxes are rewritten only after the warning
  // returns, so the refused text stays in them until then; afterwards they match the state, and
  // the next commit does not read the refused text again.
  app.warn(text);
  UpdateMeasFields(app);
}

// One range test of CheckMeasFields: when `failed`, `correct` puts the value
// back and `message` names the limit (the limits themselves never change).
struct RangeCheck {
  // The form is passed as well because the Const2 tests depend on whether its box is visible,
  // which the setup does not hold.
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
       // Either end may be the wrong one, so both go back to the widest range. Equal values fail
       // too: a start of 100 with a stop of 100 becomes StartMin to StopMax.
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
    // The value is put back before the message is built and the boxes are rewritten, because
    // Correct fills them from the state. A message can therefore name a limit but no longer the
    // value that was refused.
    check.correct(m);
    Correct(app, check.message(m));
    return true;
  }
  return false;
}

// Splits at every single blank: two adjacent blanks give an empty token, an
// empty text gives none.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  // For example "-1  -2" with two blanks gives "-1", "" and "-2", and "-1 " with a blank at the
  // end gives "-1" and "".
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

// Makes the type in intMeasType the current one. The steps depend on their order: the settings and
// labels come first, then the defaults are set in the state, then the boxes and the graph are
// filled from it. Anything typed but not yet committed is overwritten.
void SelectMeas(App& app) {
  auto& m = app.st.meas;
  auto& f = app.ui.Form1;
  // The ticks the limits depend on, then the state's type selection.
  TakeMeasureSettings(app);
  int type = m.intMeasType;
  const MeasTypeInfo& t = MeasTypeOf(type);
  f.lblNameVar1.caption = t.var1;
  f.txtNameVar1.text = t.var1Box;
  f.lblNameVar2.caption = t.var2;
  f.lblNameConst1.caption = t.const1;
  bool hasConst2 = t.const2 != nullptr;
  // A type without Const2 leaves the old caption in the hidden label, so code that reads this
  // caption must also check that the box is visible, as CheckMeasFields does.
  if (hasConst2) f.lblNameConst2.caption = t.const2;
  f.lblNameConst2.visible = hasConst2;
  // This visibility is more than display: HasConst2 and the range tests for Const2 both go by it.
  f.txtConst2.visible = hasConst2;
  // Each selection goes back to linear spacing. A caller that wants logarithmic spacing has to
  // tick the box after choosing the type.
  f.chkMeasLog.value = false;

  SetMeasDefaults(app);

  // The boxes and the graph show the defaults.
  UpdateMeasFields(app);
  UpdateGraphFields(app);
  Redraw(app);
}

void CheckMeasFields(App& app) {
  // The result is not needed: whether or not a value was corrected, the heater voltage saved below
  // is the one now in the state.
  CheckOne(app);
  auto& m = app.st.meas;
  const auto& f = app.ui.Form1;
  // The heater voltage is recognised by its caption "Vh", whichever constant holds it for this
  // type. Const1 is looked at first, and a type without "Vh" leaves the saved value alone.
  if (f.lblNameConst1.caption == "Vh") {
    m.dblHeaterSave = m.dblConst1;
  } else if (f.lblNameConst2.caption == "Vh" && f.txtConst2.visible) {
    m.dblHeaterSave = m.dblConst2;
  }
}

// Rebuilds the list of stepping values from the text. A refused token gets its own warning and is
// left out while the others are kept in the order typed, without gaps. Values equal to a limit are
// accepted.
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
      // Only values that passed the other tests are counted here, and the array is never written
      // past its end. They are reported once after the loop: two valid values too many give a
      // single warning that the last 2 were dropped.
      ++dropped;
    } else {
      m.dblVar2[m.intVar2Count++] = v;
    }
  }
  if (dropped > 0) {
    app.warn("At most " + std::to_string(kMaxVar2) + " stepping values can be used; the last " +
             std::to_string(dropped) + (dropped == 1 ? " value was" : " values were") + " dropped.");
  }
  // The list is never left empty: when no token was accepted, the type's default becomes the
  // single step.
  if (m.intVar2Count == 0) {
    m.dblVar2[0] = m.dblVar2Def;
    m.intVar2Count = 1;
  }
  // Rewrites all the measurement boxes, not just this one, so text typed elsewhere and not yet
  // committed gives way to the value in use.
  UpdateMeasFields(app);
}

// Copies from the state to the boxes only and checks nothing; call it after the state has been
// changed.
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
  // The list index is used directly as the type number, so the captions must stay in the order of
  // the type table.
  app.st.meas.intMeasType = i;
  SelectMeas(app);
}

void FillMeasTypeList(App& app) {
  auto& c = app.ui.Form1.cboMeasType;
  c.items.clear();
  for (const std::string& caption : MeasTypeCaptions()) c.items.push_back(caption);
  // Selecting the first entry and running its click puts the state, labels and boxes in step with
  // the list from the start.
  c.select(0);
  CboMeasType_Click(app);
}

bool VgLowOn(const App& app) { return app.ui.Form1.ChkVglow.value; }

void SetVgLow(App& app, bool on) {
  app.ui.Form1.ChkVglow.value = on;
  // Choosing the type again is what brings the new tick into the settings and the grid limits. It
  // also returns the typed values to their defaults, so set this before filling the boxes.
  SelectMeas(app);
}

void SetMeasType(App& app, int type) {
  app.ui.Form1.cboMeasType.select(type);
  CboMeasType_Click(app);
}

std::string MeasTypeCaption(const App& app) { return app.ui.Form1.cboMeasType.text(); }

// Only the tick changes here; the engine sees it when the next command, such as StartSweep, takes
// the settings.
void SetLogSpacing(App& app, bool on) { app.ui.Form1.chkMeasLog.value = on; }

void SetEndBeep(App& app, bool on) { app.ui.Form1.chkBeep.value = on; }

namespace {
// A template so that one switch serves both a const form, giving a read-only list, and a
// changeable one.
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

// Puts in the text as if typed but does not commit it: the state keeps its old value until the
// fields are processed.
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

// Uses the same parsing as a typed list, so refused values raise the same warnings and the box
// ends up showing what was accepted.
void SetVar2Text(App& app, const std::string& text) {
  app.ui.Form1.txtVar2.text = text;
  ProcessVar2String(app);
}


void SetExtVheatBox(App& app, bool ticked) {
  auto& box = app.ui.Form1.chkExtVheat;
  if (box.value == ticked) return;
  box.value = ticked;
  // A change made by the program raises the box's Click like a user's would;
  // the guard makes that Click do nothing.
  app.st.blnExtVheatGuard = true;
  // This call uses up the guard at once, so the user's next click is handled normally. Because of
  // the guard, a change made here asks nothing, leaves the visibility of txtVheat alone and sets
  // no defaults.
  ChkExtVheat_Click(app);
}

void ChkExtVheat_Click(App& app) {
  auto& f = app.ui.Form1;
  if (app.st.blnExtVheatGuard) {
    app.st.blnExtVheatGuard = false;
    return;
  }
  // The box already holds its new value when this runs, so refusing means turning it back. If the
  // user ticks it with the heater on, it is set to false again, and the nested click ends at the
  // guard above instead of warning twice.
  if (app.st.intMeasStat != kIdle) {
    app.warn("switch of heater first!");
    SetExtVheatBox(app, !f.chkExtVheat.value);
    return;
  }
  if (app.ask("Changing the heater supply source will force a restart of the GUI. Do you want to continue?")) {
    // The supply voltage box is shown only for an external supply. It changes after the user has
    // agreed, so answering No leaves it as it was.
    f.txtVheat.visible = f.chkExtVheat.value;
    SelectMeas(app);
  } else {
    SetExtVheatBox(app, !f.chkExtVheat.value);
  }
}

}  // namespace kelvaro
