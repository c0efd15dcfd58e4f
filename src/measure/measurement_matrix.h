// SPDX-License-Identifier: GPL-3.0-or-later
// The single store of sweep points: rows 0..3000, columns 0..7.
//   rows    0..999   live block (the sweep being measured)
//   rows 1000..1999  stored block (copy made by "Store")
//   rows 2000..3000  derived block (fitted traces)
// Column 0 is the curve marker (-n pending, +n measured, 0 end of list, -1 in
// a block's first row = empty block), 1 Ia (mA), 2 Is (mA), 3 Vf, 4 Vg, 5 Vs,
// 6 Va (V), 7 compliance flag (+1 / -1).
#pragma once
#include <array>
#include <cmath>
#include <vector>

namespace kelvaro {

class MeasurementMatrix {
 public:
  static constexpr int kRows = 3001;
  static constexpr int kCols = 8;
  static constexpr int kLive = 0, kStored = 1000, kDerived = 2000;

  double& operator()(int row, int col) { return data_[index(row, col)]; }
  double operator()(int row, int col) const { return data_[index(row, col)]; }

  // Curve marker of a row rounded to an integer (ties to even).
  int marker(int row) const { return static_cast<int>(std::nearbyint((*this)(row, 0))); }
  bool blockEmpty(int firstRow) const { return (*this)(firstRow, 0) == -1; }

 private:
  // Column by column, as the program has always laid it out.
  static int index(int row, int col) {
    if (row < 0) row = 0;
    if (row >= kRows) row = kRows - 1;
    if (col < 0) col = 0;
    if (col >= kCols) col = kCols - 1;
    return row + col * kRows;
  }
  std::array<double, kRows * kCols> data_{};
};

// First row after the block that starts at `firstRow`: a reader never walks
// into the next block, even when a full block has no end mark of its own.
inline int BlockEnd(int firstRow) {
  if (firstRow < MeasurementMatrix::kStored) return MeasurementMatrix::kStored;
  if (firstRow < MeasurementMatrix::kDerived) return MeasurementMatrix::kDerived;
  return MeasurementMatrix::kRows;
}

// One curve of a block: its first row and number of points.
struct CurveSpan {
  int firstRow = 0;
  int points = 0;
};

// The curves of the block starting at `firstRow`: runs of rows with the same
// rounded curve number, up to the first row whose number is not positive or
// the end of the block.
inline std::vector<CurveSpan> CurveCensus(const MeasurementMatrix& mx, int firstRow) {
  std::vector<CurveSpan> curves;
  const int end = BlockEnd(firstRow);
  for (int r = firstRow; r < end && mx.marker(r) > 0; ++r) {
    if (curves.empty() || mx.marker(r) != mx.marker(r - 1))
      curves.push_back({r, 1});
    else
      ++curves.back().points;
  }
  return curves;
}

}  // namespace kelvaro
