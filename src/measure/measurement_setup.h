// SPDX-License-Identifier: GPL-3.0-or-later
// The "Measurement Set-Up" frame: type selection with its defaults, limits
// and graph presets, the validation of the typed values, the stepping list.
#pragma once
#include <string>
#include <vector>

#include "shell/app.h"

namespace kelvaro {

// Most stepping values (curves) one sweep can hold.
inline constexpr int kMaxVar2 = 21;

// What the main window holds the set-up of a type to, for a hardware version
// and the states of "Vg low" and "Ext. heater supply" (with its voltage):
// the limits the type selection sets and the typed values are checked with.
struct MeasLimits {
  double var1StartMin, var1StopMax;
  int var1NintvMax;
  double var2Min, var2Max;
  double const1Min, const1Max;
  bool const2Used;  // false: Const2 is hidden and not used
  double const2Min, const2Max;
  double delayMin, delayMax;
  double xMinLimit, xMaxLimit;  // the X axis of the graph preset
};
MeasLimits MeasLimitsOf(int type, int version, bool vgLow, bool extHeater, double extVheat);

// Loads names, defaults, limits and graph presets of st.meas.intMeasType,
// resets the set-up to the defaults, writes the boxes and redraws.
void SelectMeas(App& app);
// Validates the set-up read from the boxes; corrects and reports at most one
// value per call. Keeps dblHeaterSave in step with a constant named "Vh".
void CheckMeasFields(App& app);
// Parses txtVar2 into the stepping values (one message per rejected token).
void ProcessVar2String(App& app);
// Writes the set-up values into the boxes.
void UpdateMeasFields(App& app);
// Click of cboMeasType: the selected entry becomes the type, then SelectMeas.
void CboMeasType_Click(App& app);
// Fills cboMeasType with the 13 captions and selects entry 0 (which runs
// the type selection).
void FillMeasTypeList(App& app);

// The frame edited from plain values, as the main window's own edits do (for
// the command line's set-up files). The typed boxes take effect when the
// window's commit runs over them.
enum class SetupList { IaRange, IsRange, Average, Compliance };
enum class SetupBox { Var1Start, Var1Stop, Var1Nintv, Const1, Const2, Delay, Title };
bool VgLowOn(const App& app);
// "Vg low" set and the type's defaults loaded again (as its click does).
void SetVgLow(App& app, bool on);
// The type list's entry `type` picked (as its click does).
void SetMeasType(App& app, int type);
// The caption of the picked type ("" when none is).
std::string MeasTypeCaption(const App& app);
void SetLogSpacing(App& app, bool on);
void SetEndBeep(App& app, bool on);
const std::vector<std::string>& SetupListEntries(const App& app, SetupList list);
void SelectSetupListEntry(App& app, SetupList list, int index);
void TypeSetupBox(App& app, SetupBox box, const std::string& text);
// False when the type hides its second constant.
bool HasConst2(const App& app);
// The stepping list typed and parsed (ProcessVar2String).
void SetVar2Text(App& app, const std::string& text);

// The stepping values in use separated by single blanks ("-1 -2").
std::string Var2Text(const MeasurementSetup& m);

}  // namespace kelvaro
