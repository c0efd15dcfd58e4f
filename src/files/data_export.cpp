// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/data_export.h"

#include <algorithm>

#include "common/number_text.h"
#include "common/text_file.h"
#include "files/file_choice.h"
#include "files/points_csv.h"
#include "graph/derived_traces.h"

namespace kelvaro {
namespace {

// One past the last row of the block that starts at `firstRow`; a walk never
// runs on into the next block.
int BlockEnd(int firstRow) {
  if (firstRow < MeasurementMatrix::kStored) return MeasurementMatrix::kStored;
  if (firstRow < MeasurementMatrix::kDerived) return MeasurementMatrix::kDerived;
  return MeasurementMatrix::kRows;
}

std::string AbscissaText(double v) { return PrintText(Decimals(v, 2)); }
std::string ValueText(double v) { return PrintText(Decimals(v, 3)); }

// Stepping value of curve m (1-based). The set-up holds 21 values; a block
// with more curves (a stored block from a set-up file) gets "?" beyond them.
std::string SteppingText(const App& app, int m) {
  if (m >= 1 && m <= static_cast<int>(app.st.meas.dblVar2.size()))
    return PrintText(Decimals(app.st.meas.dblVar2[m - 1], 1));
  return " ? ";
}

void HeaderLine(const App& app, const ExportParameter& p, TextWriter& w) {
  w.print(" " + app.ui.Form1.lblNameVar1.caption + " (V)  ").tab(16).print(p.title).endLine();
}

std::string CurveCaption(const App& app, int m) {
  return app.ui.Form1.lblNameVar2.caption + " = " + SteppingText(app, m) + " V";
}

// Asks for the export file; "" when cancelled.
std::string AskDataFile(App& app) {
  return ChooseFileToSave(app, kDataFileFilter);
}

void CloseWindow(App& app) { UnloadSaveDataWindow(app); }

// The chosen quantity and where it is stored. With the heater as X the
// derived block keeps dV/dIa beside the abscissa, not in its usual column.
ExportParameter ExportedParameter(const App& app) {
  ExportParameter p = ChosenParameter(app.ui.frmSaveData);
  if (p.blockRow == MeasurementMatrix::kDerived && p.column == 3) p.column = DerivedReciprocalColumn(app.st.graph.intXcol);
  return p;
}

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

std::vector<CurveSpan> CurveCensus(const MeasurementMatrix& mx, int firstRow) {
  std::vector<CurveSpan> curves;
  int end = BlockEnd(firstRow);
  for (int r = firstRow; r < end && mx.marker(r) > 0; ++r) {
    if (curves.empty() || mx.marker(r) != mx.marker(r - 1))
      curves.push_back({r, 1});
    else
      ++curves.back().points;
  }
  return curves;
}

ExportParameter ChosenParameter(const FrmSaveDataControls& f) {
  static const ExportParameter kParams[7] = {
      {MeasurementMatrix::kLive, 1, "Ia (mA)"},          {MeasurementMatrix::kLive, 2, "Is (mA)"},
      {MeasurementMatrix::kDerived, 1, "Ia fit (mA)"},   {MeasurementMatrix::kDerived, 2, "dIa/dV (mA/V)"},
      {MeasurementMatrix::kDerived, 3, "dV/dIa (V/mA)"}, {MeasurementMatrix::kStored, 1, "Ia stored (mA)"},
      {MeasurementMatrix::kStored, 2, "Is stored (mA)"}};
  for (int i = 0; i < 6; ++i)
    if (f.Option1[i].value) return kParams[i];
  return kParams[6];
}

bool DataListText(const App& app, std::string& out) {
  const auto& f = app.ui.frmSaveData;
  const auto& mx = app.st.mx;
  const ExportParameter p = ExportedParameter(app);
  auto curves = CurveCensus(mx, p.blockRow);
  if (curves.empty()) return false;
  bool addText = f.chkAddText.value;
  int xcol = app.st.graph.intXcol;
  TextWriter w;
  if (addText) {
    HeaderLine(app, p, w);
    w.print(" ").endLine();
  }
  // Each curve is written with its own points, so a curve cut short by an
  // aborted sweep does not shift rows into the next curve.
  for (std::size_t m = 1; m <= curves.size(); ++m) {
    const CurveSpan& c = curves[m - 1];
    // Captioned by the curve's own number: one left out entirely (by the
    // tube guard) does not shift the values of those after it.
    if (addText) w.print(" " + CurveCaption(app, mx.marker(c.firstRow))).endLine();
    for (int r = c.firstRow; r < c.firstRow + c.points; ++r)
      w.print(AbscissaText(mx(r, xcol))).nextZone().print(ValueText(mx(r, p.column))).endLine();
    w.print(" ").endLine();
  }
  out = w.contents();
  return true;
}

bool DataBlockText(const App& app, std::string& out) {
  const auto& f = app.ui.frmSaveData;
  const auto& mx = app.st.mx;
  const ExportParameter p = ExportedParameter(app);
  auto curves = CurveCensus(mx, p.blockRow);
  if (curves.empty()) return false;
  int c = static_cast<int>(curves.size());
  int points = 0;
  for (auto& s : curves) points = std::max(points, s.points);
  int xcol = app.st.graph.intXcol;
  TextWriter w;
  if (f.chkAddText.value) {
    HeaderLine(app, p, w);
    for (int m = 1; m <= c; ++m) w.tab(15 * m + 1).print(CurveCaption(app, mx.marker(curves[m - 1].firstRow)));
    w.print(" ").endLine();
  }
  for (int l = 1; l <= points; ++l) {
    // X from the first curve that reaches point l (curve 1 when all curves
    // are equally long); a shorter curve leaves its cell empty.
    int xrow = -1;
    for (auto& s : curves)
      if (s.points >= l) {
        xrow = s.firstRow + l - 1;
        break;
      }
    w.print(AbscissaText(mx(xrow, xcol))).print("  ");
    for (int m = 1; m <= c; ++m) {
      w.tab(15 * m);
      const CurveSpan& s = curves[m - 1];
      if (s.points >= l) w.print(ValueText(mx(s.firstRow + l - 1, p.column)));
    }
    w.print(" ").endLine();
  }
  out = w.contents();
  return true;
}

std::string MeasMXText(const MeasurementMatrix& mx) {
  TextWriter w;
  w.print("Point    Curve     Ia (mA)        Is (mA)       Vg (V)");
  w.print("          Va (V)         Vs (V)         Vf (V)").endLine();
  auto rowLine = [&](int i, int j, int r) {
    auto v = [&](int col) { return PrintText(Decimals(mx(r, col), 2)); };
    w.tab(1).print(std::to_string(i)).tab(10).print(std::to_string(j));
    w.tab(20).print(v(1)).tab(35).print(v(2)).tab(50).print(v(4));
    w.tab(65).print(v(6)).tab(80).print(v(5)).tab(95).print(v(3)).endLine();
  };
  int end = BlockEnd(MeasurementMatrix::kLive);
  int r = 0, j = 0;
  while (r < end && mx.marker(r) > 0) {
    ++j;
    int i = 1;
    rowLine(i, j, r);
    for (++r; r < end && mx.marker(r) == mx.marker(r - 1); ++r) rowLine(++i, j, r);
  }
  return w.contents();
}

bool SaveDataList(App& app) { return Export(app, DataListText); }
bool SaveDataBlock(App& app) { return Export(app, DataBlockText); }

bool SaveMeasMX(App& app) {
  std::string path = AskDataFile(app);
  if (path.empty()) return false;
  // The matrix keeps every point of the live block.
  if (!WriteReporting(app, path, MeasMXText(app.st.mx))) return false;
  app.st.blnCurvesUnsaved = false;
  return true;
}

std::string DataCsvText(const App& app) {
  ExportParameter p = ChosenParameter(app.ui.frmSaveData);
  if (p.blockRow != MeasurementMatrix::kDerived) return PointsCsvText(app.st.mx, p.blockRow);
  if (p.column == 3) p.column = DerivedReciprocalColumn(app.st.graph.intXcol);
  return PointsCsvText(app.st.mx, p.blockRow, CsvExtraColumn{p.title, p.column});
}

bool SaveDataCsv(App& app) {
  std::string path = ChooseFileToSave(app, kCsvFileFilter);
  if (path.empty()) return false;
  return WriteReporting(app, path, DataCsvText(app));
}

bool WriteReporting(App& app, const std::string& path, const std::string& bytes) {
  std::string error;
  if (WriteFileAtomically(path, bytes, error)) return true;
  app.warn("The file " + path + " could not be written: " + error + ". An existing file of that name was left as it was.");
  return false;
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

void Option1_Click(App& app, int index) {
  auto& opts = app.ui.frmSaveData.Option1;
  for (int i = 0; i < static_cast<int>(opts.size()); ++i) opts[i].value = i == index;
}

void ChooseExportParameter(App& app, int index, bool addText) {
  Option1_Click(app, index);
  app.ui.frmSaveData.chkAddText.value = addText;
}

void UnloadSaveDataWindow(App& app) { app.ui.frmSaveData = FrmSaveDataControls{}; }

}  // namespace kelvaro
