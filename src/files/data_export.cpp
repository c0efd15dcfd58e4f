// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/data_export.h"

#include <algorithm>

#include "common/number_text.h"
#include "common/text_file.h"
#include "files/points_csv.h"
#include "graph/derived_traces.h"

namespace kelvaro {
namespace {

std::string AbscissaText(double v) { return PrintText(Decimals(v, 2)); }
std::string ValueText(double v) { return PrintText(Decimals(v, 3)); }

// Stepping value of curve m (1-based). The set-up holds 21 values; a block
// with more curves (a stored block from a set-up file) gets "?" beyond them.
std::string SteppingText(const MeasurementSetup& meas, int m) {
  if (m >= 1 && m <= static_cast<int>(meas.dblVar2.size())) return PrintText(Decimals(meas.dblVar2[m - 1], 1));
  return " ? ";
}

void HeaderLine(const DataExportOptions& o, const ExportParameter& p, TextWriter& w) {
  w.print(" " + o.var1Name + " (V)  ").tab(16).print(p.title).endLine();
}

std::string CurveCaption(const DataExportOptions& o, const MeasurementSetup& meas, int m) {
  return o.var2Name + " = " + SteppingText(meas, m) + " V";
}

// The chosen quantity and where it is stored. With the heater as X the
// derived block keeps dV/dIa beside the abscissa, not in its usual column.
ExportParameter ExportedParameter(int parameter, int xcol) {
  ExportParameter p = ChosenParameter(parameter);
  if (p.blockRow == MeasurementMatrix::kDerived && p.column == 3) p.column = DerivedReciprocalColumn(xcol);
  return p;
}

}  // namespace

ExportParameter ChosenParameter(int parameter) {
  static const ExportParameter kParams[7] = {
      {MeasurementMatrix::kLive, 1, "Ia (mA)"},          {MeasurementMatrix::kLive, 2, "Is (mA)"},
      {MeasurementMatrix::kDerived, 1, "Ia fit (mA)"},   {MeasurementMatrix::kDerived, 2, "dIa/dV (mA/V)"},
      {MeasurementMatrix::kDerived, 3, "dV/dIa (V/mA)"}, {MeasurementMatrix::kStored, 1, "Ia stored (mA)"},
      {MeasurementMatrix::kStored, 2, "Is stored (mA)"}};
  return parameter >= 0 && parameter < 6 ? kParams[parameter] : kParams[6];
}

bool DataListText(const DataExportOptions& o, const MeasurementMatrix& mx, const MeasurementSetup& meas, int xcol,
                  std::string& out) {
  const ExportParameter p = ExportedParameter(o.parameter, xcol);
  auto curves = CurveCensus(mx, p.blockRow);
  if (curves.empty()) return false;
  bool addText = o.addText;
  TextWriter w;
  if (addText) {
    HeaderLine(o, p, w);
    w.print(" ").endLine();
  }
  // Each curve is written with its own points, so a curve cut short by an
  // aborted sweep does not shift rows into the next curve.
  for (std::size_t m = 1; m <= curves.size(); ++m) {
    const CurveSpan& c = curves[m - 1];
    // Captioned by the curve's own number: one left out entirely (by the
    // tube guard) does not shift the values of those after it.
    if (addText) w.print(" " + CurveCaption(o, meas, mx.marker(c.firstRow))).endLine();
    for (int r = c.firstRow; r < c.firstRow + c.points; ++r)
      w.print(AbscissaText(mx(r, xcol))).nextZone().print(ValueText(mx(r, p.column))).endLine();
    w.print(" ").endLine();
  }
  out = w.contents();
  return true;
}

bool DataBlockText(const DataExportOptions& o, const MeasurementMatrix& mx, const MeasurementSetup& meas, int xcol,
                   std::string& out) {
  const ExportParameter p = ExportedParameter(o.parameter, xcol);
  auto curves = CurveCensus(mx, p.blockRow);
  if (curves.empty()) return false;
  int c = static_cast<int>(curves.size());
  int points = 0;
  for (auto& s : curves) points = std::max(points, s.points);
  TextWriter w;
  if (o.addText) {
    HeaderLine(o, p, w);
    for (int m = 1; m <= c; ++m) w.tab(15 * m + 1).print(CurveCaption(o, meas, mx.marker(curves[m - 1].firstRow)));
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

std::string DataCsvText(int parameter, const MeasurementMatrix& mx, int xcol) {
  ExportParameter p = ChosenParameter(parameter);
  if (p.blockRow != MeasurementMatrix::kDerived) return PointsCsvText(mx, p.blockRow);
  if (p.column == 3) p.column = DerivedReciprocalColumn(xcol);
  return PointsCsvText(mx, p.blockRow, CsvExtraColumn{p.title, p.column});
}

bool WriteReporting(MeasurementSession& s, const std::string& path, const std::string& bytes) {
  std::string error;
  if (WriteFileAtomically(path, bytes, error)) return true;
  s.warn("The file " + path + " could not be written: " + error + ". An existing file of that name was left as it was.");
  return false;
}

}  // namespace kelvaro
