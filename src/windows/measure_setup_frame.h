// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's "Measurement Set-Up" frame: the type selection shown with
// its names and defaults, the typed values read and checked into the set-up,
// the stepping list, the heater supply box, and the frame edited from plain
// values (for the command line's set-up files).
#pragma once
#include <string>
#include <vector>

#include "measure/measurement_setup.h"
#include "windows/app.h"

namespace kelvaro {

// Takes the ticks the limits depend on, loads names, defaults, limits and
// graph presets of st.meas.intMeasType (SetMeasDefaults), writes the boxes
// and redraws.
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

// Click of "Ext. heater supply" (after the box's value has changed). Refused
// while the heater is on; otherwise confirmed with a question.
void ChkExtVheat_Click(App& app);
// Sets the "Ext. heater supply" box as the program, not the user: the Click
// the change causes is absorbed by the re-entry guard.
void SetExtVheatBox(App& app, bool ticked);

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

}  // namespace kelvaro
