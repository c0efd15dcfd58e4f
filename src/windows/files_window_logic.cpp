// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/files_window_logic.h"

namespace kelvaro {
namespace {

// The option button selected: the first that is set, "Is stored" when none
// of the others is.
int ChosenOption(const FrmSaveDataControls& f) {
  for (int i = 0; i < 6; ++i)
    if (f.Option1[i].value) return i;
  // Index 6 is returned without a test, so the result lies in 0..6 even when no button is set at
  // all.
  return 6;
}

// Asks for the export file; "" when cancelled.
std::string AskDataFile(App& app) { return ChooseFileToSave(app, kDataFileFilter); }

// The four export clicks call this whatever their save returned, so the window also closes after a
// cancelled dialog or a failed write. The Save Plot window differs: it stays open until a save
// succeeds.
void CloseWindow(App& app) { UnloadSaveDataWindow(app); }

// Shared path of the list and block exports; text is the function that builds the bytes. The
// dialog comes first, so an empty measurement is reported only after a name was chosen, and then
// no file is written.
bool Export(App& app, bool (*text)(const App&, std::string&)) {
  std::string path = AskDataFile(app);
  if (path.empty()) return false;
  std::string bytes;
  if (!text(app, bytes)) {
    app.warn("Error, There is no data to be saved");
    return false;
  }
  return WriteReporting(app, path, bytes);
}

}  // namespace

// Read afresh from the controls on each call, so a text always follows the window's present
// choice.
DataExportOptions DataExportOptionsOf(const App& app) {
  const auto& f = app.ui.frmSaveData;
  DataExportOptions o;
  o.parameter = ChosenOption(f);
  o.addText = f.chkAddText.value;
  o.var1Name = app.ui.Form1.lblNameVar1.caption;
  o.var2Name = app.ui.Form1.lblNameVar2.caption;
  return o;
}

// Forwards to the overload in files/data_export.h that takes the options and the data singly. This
// two-argument form has the signature Export expects.
bool DataListText(const App& app, std::string& out) {
  return DataListText(DataExportOptionsOf(app), app.st.mx, app.st.meas, app.st.graph.intXcol, out);
}

bool DataBlockText(const App& app, std::string& out) {
  return DataBlockText(DataExportOptionsOf(app), app.st.mx, app.st.meas, app.st.graph.intXcol, out);
}

std::string DataCsvText(const App& app) {
  return DataCsvText(ChosenOption(app.ui.frmSaveData), app.st.mx, app.st.graph.intXcol);
}

// DataListText is overloaded; the type of Export's parameter selects the (const App&,
// std::string&) form.
bool SaveDataList(App& app) { return Export(app, DataListText); }
bool SaveDataBlock(App& app) { return Export(app, DataBlockText); }

bool SaveMeasMX(App& app) {
  std::string path = AskDataFile(app);
  if (path.empty()) return false;
  // The matrix keeps every point of the live block.
  if (!WriteReporting(app, path, MeasMXText(app.st.mx))) return false;
  // Of the four exports only this one clears the unsaved mark, and only after the write succeeded.
  // A cancelled dialog or a failed write has returned before.
  app.st.blnCurvesUnsaved = false;
  return true;
}

bool SaveDataCsv(App& app) {
  std::string path = ChooseFileToSave(app, kCsvFileFilter);
  if (path.empty()) return false;
  return WriteReporting(app, path, DataCsvText(app));
}

void ShowSaveDataWindow(App& app) {
  auto& w = app.ui.frmSaveData.window;
  w.loaded = true;
  w.visible = true;
}

void CmdSaveMeasMX_Click(App& app) {
  SaveMeasMX(app);
  CloseWindow(app);
}

void CmdSaveBlock_Click(App& app) {
  SaveDataBlock(app);
  CloseWindow(app);
}

void CmdSaveList_Click(App& app) {
  SaveDataList(app);
  CloseWindow(app);
}

void CmdSaveCsv_Click(App& app) {
  SaveDataCsv(app);
  CloseWindow(app);
}

// An index outside the array clears every button, which ChosenOption then reads as 6.
void Option1_Click(App& app, int index) {
  auto& opts = app.ui.frmSaveData.Option1;
  for (int i = 0; i < static_cast<int>(opts.size()); ++i) opts[i].value = i == index;
}

void ChooseExportParameter(App& app, int index, bool addText) {
  Option1_Click(app, index);
  app.ui.frmSaveData.chkAddText.value = addText;
}

void UnloadSaveDataWindow(App& app) { app.ui.frmSaveData = FrmSaveDataControls{}; }

void ShowSavePlotWindow(App& app) {
  auto& f = app.ui.frmSavePlot;
  // The name is taken from the title only when the window is newly loaded. A title changed while
  // it is open counts after the window has been unloaded and shown again.
  if (!f.window.loaded) {
    f.window.loaded = true;
    f.strPlotFileName = PlainFileName(app.ui.Form1.txtTitle.text) + ".bmp";
    f.lblFileName.caption = "Save As:  " + f.strPlotFileName;
  }
  f.window.visible = true;
}

void CmdSavePlot1_Click(App& app) {
  std::string path = ChooseFileToSave(app, kBitmapFilter);
  if (path.empty()) return;
  if (SavePlotBitmap(app, path)) UnloadSavePlotWindow(app);
}

void CmdSavePlot2_Click(App& app) {
  // A failed save keeps the window open, so "Save As ..." can be tried.
  if (SavePlotBitmap(app, app.workPath(app.ui.frmSavePlot.strPlotFileName).string())) UnloadSavePlotWindow(app);
}

void UnloadSavePlotWindow(App& app) { app.ui.frmSavePlot = FrmSavePlotControls{}; }

void LoadPins2(App& app) {
  const std::vector<std::string> names = ReadPinNames(app);
  auto& f = app.ui.frmPin;
  for (int i = 0; i < kPinLists; ++i) {
    f.cboPin[i].items = names;
    // An entry beyond the list shows no selection and is kept as it is.
    f.cboPin[i].select(app.st.intPin[i]);
  }
}

// blnPinsForm is raised only after ShowPinWindow has filled the lists, so a call during that first
// filling cannot overwrite the stored assignment.
void StorePins(App& app) {
  if (!app.st.blnPinsForm) return;
  auto& f = app.ui.frmPin;
  // A list without a selection has a negative index and is skipped, so a stored entry beyond the
  // list survives.
  for (int i = 0; i < kPinLists; ++i)
    if (f.cboPin[i].listIndex >= 0) app.st.intPin[i] = f.cboPin[i].listIndex;
}

void ClearPins(App& app) {
  if (!app.st.blnPinsForm) return;
  auto& f = app.ui.frmPin;
  for (int i = 0; i < kPinLists; ++i) {
    app.st.intPin[i] = 0;
    f.cboPin[i].select(0);
  }
}

void ShowPinWindow(App& app) {
  auto& w = app.ui.frmPin.window;
  if (!w.loaded) {
    w.loaded = true;
    LoadPins2(app);
    app.st.blnPinsForm = true;
  }
  w.visible = true;
}

// Only the controls are reset; the assignment in app.st.intPin stays and LoadPins2 shows it at the
// next opening.
void UnloadPinWindow(App& app) {
  app.ui.frmPin = FrmPinControls{};
  app.st.blnPinsForm = false;
}

}  // namespace kelvaro
