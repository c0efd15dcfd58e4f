// SPDX-License-Identifier: GPL-3.0-or-later
// A block of the point store as comma-separated values, one row per point,
// for spreadsheets and scripts: the curve number, the four voltages, the two
// currents and the compliance mark, optionally one more column of the same
// rows. Numbers are written with '.' whatever the locale, in the shortest
// form that reads back to the same double; lines end with CR LF.
#pragma once
#include <optional>
#include <string>

#include "measure/measurement_matrix.h"

namespace kelvaro {

// "curve,Vf,Vg,Vs,Va,Ia_mA,Is_mA,compliance"
inline constexpr const char* kPointsCsvHeader = "curve,Vf,Vg,Vs,Va,Ia_mA,Is_mA,compliance";

// One more column after the standard ones: its header and the matrix column
// it is read from (for the derived block: 1 fitted Ia, 2 dIa/dV, 3 or 4 dV/dIa).
struct CsvExtraColumn {
  std::string header;
  int column = 1;
};

// The block starting at `firstRow` (MeasurementMatrix::kLive, kStored or
// kDerived), walked as every reader walks it: from its first row up to the
// first row whose curve number, rounded, is not positive. An empty block
// gives the header line alone. compliance is 1 for a point that hit the
// current limit, else 0.
std::string PointsCsvText(const MeasurementMatrix& mx, int firstRow = MeasurementMatrix::kLive,
                          const std::optional<CsvExtraColumn>& extra = std::nullopt);

// The shortest text that reads back to exactly `v`, with '.' as decimal point.
std::string CsvNumber(double v);

}  // namespace kelvaro
