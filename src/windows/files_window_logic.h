// SPDX-License-Identifier: GPL-3.0-or-later
// The "Save Data", "Save Plot" and "Pins" windows: what they take from their
// controls and the main window's, the file dialogs, and what they show,
// around the engine's writers (files/).
#pragma once
#include <string>

#include "files/data_export.h"
#include "files/file_choice.h"
#include "files/pins.h"
#include "files/plot_save.h"
#include "files/points_csv.h"
#include "windows/app.h"

namespace kelvaro {

// The Save Data window.
// What the window's controls choose and the variable names the main window
// shows: the options of an export.
DataExportOptions DataExportOptionsOf(const App& app);
// The exports' texts for the window's choice (see files/data_export.h).
bool DataListText(const App& app, std::string& out);
bool DataBlockText(const App& app, std::string& out);
std::string DataCsvText(const App& app);
// The exports: file dialog, then the file. A cancelled dialog writes nothing.
// True when the file was written.
bool SaveDataList(App& app);
bool SaveDataBlock(App& app);
bool SaveMeasMX(App& app);
bool SaveDataCsv(App& app);

void ShowSaveDataWindow(App& app);  // Click of Form1's cmdSave
void CmdSaveMeasMX_Click(App& app);
void CmdSaveBlock_Click(App& app);
void CmdSaveList_Click(App& app);
void CmdSaveCsv_Click(App& app);
// One option button selected: the others are cleared.
void Option1_Click(App& app, int index);
// The parameter the export writes (an option button's index) and whether it
// adds the text lines ("Add text"), as the window's controls choose them.
void ChooseExportParameter(App& app, int index, bool addText);
// Closing the window: back to its design state.
void UnloadSaveDataWindow(App& app);

// The Save Plot window: the plot under the title's name in the working
// directory or a name chosen in the dialog.
void ShowSavePlotWindow(App& app);  // Click of Form1's cmdSavePlot
void CmdSavePlot1_Click(App& app);  // "Save As ..."
void CmdSavePlot2_Click(App& app);  // "Save"
void UnloadSavePlotWindow(App& app);

// The Pins window.
// Window load: creates the pin file when missing, fills the 13 lists with its
// 15 names and shows the stored assignment.
void LoadPins2(App& app);
// Click of a cboPin list: the lists' positions into intPin(0..12).
void StorePins(App& app);
// Click of cmdPinsClear: entries 0 to 12 and the lists back to the empty item.
void ClearPins(App& app);

void ShowPinWindow(App& app);    // Click of Form1's cmdPinsOn
void UnloadPinWindow(App& app);  // closing the window

}  // namespace kelvaro
