// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/setup_file_window_logic.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "common/number_text.h"
#include "common/text_file.h"
#include "files/data_export.h"
#include "files/file_choice.h"
#include "windows/graph_window_logic.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_setup.h"
#include "windows/quicktest_window_logic.h"

namespace kelvaro {
namespace {

// A typed number as the file keeps it; the value in use when the text is not
// a number (the commit has then already warned about it).
double BoxNumber(const TextBox& box, double inUse) {
  double v = 0;
  return ParseNumber(box.text, v) ? v : inUse;
}

int Entries(const ComboBox& list) { return static_cast<int>(list.items.size()); }

// The graph lists of the main window in the order the file holds them.
template <class Form>
auto GraphLists(Form& f) {
  return std::array{&f.cboY1Var,  &f.cboY2Var,  &f.cboY1Marker, &f.cboY2Marker, &f.cboY1Line,
                    &f.cboY2Line, &f.cboXScale, &f.cboY1Scale,  &f.cboY2Scale};
}

}  // namespace

SetupFileRecord SetupFileRecordOf(const App& app) {
  const auto& f = app.ui.Form1;
  SetupFileRecord r;
  r.meas = app.st.meas;
  r.graph = app.st.graph;
  r.qt = app.st.qt;
  r.pins = app.st.intPin;
  r.extHeater = f.chkExtVheat.value;
  r.measLog = f.chkMeasLog.value;
  r.iaRange = f.cboIaRange.listIndex;
  r.isRange = f.cboIsRange.listIndex;
  r.average = f.cboAverage.listIndex;
  r.compliance = f.cboCompliance.listIndex;
  r.beep = f.chkBeep.value;
  r.vgLow = f.ChkVglow.value;
  const auto lists = GraphLists(f);
  for (int i = 0; i < 9; ++i) r.graphLists[i] = lists[i]->listIndex;
  r.degree = BoxNumber(f.txtDegree, app.st.graph.intDegree);
  r.pmax = BoxNumber(f.txtPmax, app.st.graph.dblPmax);
  r.keepPlot = f.chkKeepPlot.value;
  r.color = f.chkColor.value;
  r.grid = f.chkGrid.value;
  r.titleFlags = {f.optTitleOff.value, f.optTitleTop.value, f.optTitleGraph.value};
  r.title = f.txtTitle.text;
  r.appendTriode = app.ui.frmQTtriode.chkAppend.value;
  r.appendPentode = app.ui.frmQTpentode.chkAppend.value;
  return r;
}

SetupFileLists SetupFileListsOf(const App& app) {
  const auto& f = app.ui.Form1;
  SetupFileLists l;
  l.iaRange = Entries(f.cboIaRange);
  l.isRange = Entries(f.cboIsRange);
  l.average = Entries(f.cboAverage);
  l.compliance = Entries(f.cboCompliance);
  const auto lists = GraphLists(f);
  for (int i = 0; i < 9; ++i) l.graphLists[i] = Entries(*lists[i]);
  return l;
}

bool SetupFileText(const App& app, std::string& out, std::string& problem) {
  return SetupFileText(SetupFileRecordOf(app), app.st.mx, out, problem);
}

bool ReadSetupRecord(const App& app, const std::vector<std::string>& lines, SetupRecord& rec, std::string& problem,
                     const bool* extHeaterAs) {
  return ReadSetupRecord(app.st.cal.intVersion, SetupFileListsOf(app), lines, rec, problem, extHeaterAs);
}

void SetupFileInUse(App& app, const std::string& path) {
  app.st.blnCurvesUnsaved = false;
  app.ui.Form1.window.caption = std::string(kMainWindowCaption) + " - " + std::filesystem::path(path).filename().string();
}

void ApplySetupRecord(App& app, const SetupRecord& r) {
  auto& st = app.st;
  auto& m = st.meas;
  auto& g = st.graph;
  auto& f = app.ui.Form1;

  // 4. "Vg low" is taken over before the type selection, so the grid limits
  // it sets are those of the file and the values applied next stay.
  f.ChkVglow.value = r.vgLow;
  m.intMeasType = r.intMeasType;
  f.cboMeasType.select(r.intMeasType);
  SelectMeas(app);

  // 5, 6.
  m.dblVar1Start = r.dblVar1Start;
  m.dblVar1Stop = r.dblVar1Stop;
  m.intVar1Nintv = r.intVar1Nintv;
  f.chkMeasLog.value = r.measLog;
  m.dblConst1 = r.dblConst1;
  m.dblConst2 = r.dblConst2;
  m.dblDelay = r.dblDelay;
  m.intVar2Count = r.intVar2Count;
  m.dblVar2 = r.dblVar2;
  f.cboIaRange.listIndex = r.iaRange;
  f.cboIsRange.listIndex = r.isRange;
  f.cboAverage.listIndex = r.average;
  f.cboCompliance.listIndex = r.compliance;
  f.chkBeep.value = r.beep;
  UpdateMeasFields(app);

  // 7.
  const auto lists = GraphLists(f);
  for (int i = 0; i < 9; ++i) lists[i]->listIndex = r.graphLists[i];
  g.dblXmin = r.xMin;
  g.dblY1min = r.y1Min;
  g.dblY2min = r.y2Min;
  g.dblXmax = r.xMax;
  g.dblY1max = r.y1Max;
  g.dblY2max = r.y2Max;
  g.intXmajor = r.xMajor;
  g.intY1major = r.y1Major;
  g.intY2major = r.y2Major;
  f.txtDegree.text = FieldText(r.degree);
  f.txtPmax.text = FieldText(r.pmax);
  f.chkKeepPlot.value = r.keepPlot;
  f.chkColor.value = r.color;
  f.chkGrid.value = r.grid;

  // 8. Each title button in turn is cleared and selected when its line holds
  // 1; selecting one clears the others, as option buttons do.
  OptionButton* opts[] = {&f.optTitleOff, &f.optTitleTop, &f.optTitleGraph};
  for (int i = 0; i < 3; ++i) {
    opts[i]->value = false;
    if (r.titleFlags[i])
      for (int k = 0; k < 3; ++k) opts[k]->value = k == i;
  }
  f.txtTitle.text = r.title;
  UpdateGraphFields(app);

  // 9.
  st.intPin = r.pins;

  // 11, 12.
  if (r.hasQuickTest) {
    st.qt = r.qt;
    EnsureTriodeLoaded(app);
    app.ui.frmQTtriode.chkAppend.value = r.appendTriode;
    EnsurePentodeLoaded(app);
    app.ui.frmQTpentode.chkAppend.value = r.appendPentode;
    UpdateFieldsTriode(app);
    UpdateFieldsPentode(app);
  }

  // 13, 14.
  LoadSetupBlocks(r, st.mx);
}

bool SaveSetupFile(App& app) {
  std::string path = ChooseFileToSave(app, kSetupFileFilter);
  if (path.empty()) return false;
  std::string text, problem;
  if (!SetupFileText(app, text, problem)) {
    app.warn("The set-up was not saved: the value of \"" + problem +
             "\" is too large for the set-up file. Correct it and save again.");
    return false;
  }
  if (!WriteReporting(app, path, text)) return false;
  SetupFileInUse(app, path);
  return true;
}

bool OpenSetupLines(App& app, const std::vector<std::string>& lines, std::string& problem) {
  SetupRecord rec;
  if (!ReadSetupRecord(app, lines, rec, problem)) return false;
  auto& f = app.ui.Form1;
  auto& m = app.st.meas;
  // 1, 2. The heater supply goes through the box's own change handling,
  // which asks first (or refuses while the heater is on).
  const double oldExtVheat = m.dblExtVheat;
  m.dblExtVheat = rec.dblExtVheat;
  if (rec.extHeater != f.chkExtVheat.value) {
    f.chkExtVheat.value = rec.extHeater;
    ChkExtVheat_Click(app);
  }
  if (f.chkExtVheat.value != rec.extHeater) {
    // The source stays as it was: the file must also be sound with it.
    const bool box = f.chkExtVheat.value;
    if (!ReadSetupRecord(app, lines, rec, problem, &box)) {
      m.dblExtVheat = oldExtVheat;
      return false;
    }
  }
  ApplySetupRecord(app, rec);
  return true;
}

bool LoadSetupFile(App& app) {
  auto s = app.st.intMeasStat;
  if (s == kHeating || s == kFullHeat || s == kHeaterOff || s == kMeasuring) {
    // Loading replaces the sweep plan under a running loop, which would send
    // the file's set-points to the tube half-way through.
    app.warn("A set-up file cannot be opened while the heater is being switched or a curve is being measured. "
             "Wait until it has finished, or abort it, and open the file again.");
    Redraw(app);
    return false;
  }
  // The file's curves take the place of the live block.
  if (app.st.blnCurvesUnsaved && app.st.mx.marker(MeasurementMatrix::kLive) > 0 &&
      !app.askDefaultNo(kOpenOverUnsavedCurves))
    return false;
  std::string path = ChooseFileToOpen(app, kSetupFileFilter);
  bool loaded = false;
  if (!path.empty()) {
    std::vector<std::string> lines;
    std::string error, problem;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
      app.warn("The set-up file " + path + " could not be opened: it does not exist.");
    else if (!std::filesystem::is_regular_file(path, ec))
      app.warn("The set-up file " + path + " could not be opened: it is not a file.");
    else if (!ReadLines(path, lines, error, kSetupFileMaxBytes))
      app.warn("The set-up file " + path + " could not be opened: " + error + ".");
    else if (!OpenSetupLines(app, lines, problem))
      app.warn("The set-up file " + path + " could not be loaded: " + problem + ". Nothing has been changed.");
    else
      loaded = true;
  }
  if (loaded) SetupFileInUse(app, path);
  Redraw(app);
  return loaded;
}

}  // namespace kelvaro
