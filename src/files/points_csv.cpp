// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/points_csv.h"

#include <charconv>
#include <cmath>

namespace kelvaro {
std::string CsvNumber(double v) {
  // std::to_chars ignores the locale and gives the shortest round-trip form.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, res.ptr);
  if (s == "-0") s = "0";
  return s;
}

std::string PointsCsvText(const MeasurementMatrix& mx, int firstRow, const std::optional<CsvExtraColumn>& extra) {
  std::string out = kPointsCsvHeader;
  if (extra) out += "," + extra->header;
  out += "\r\n";
  const int end = BlockEnd(firstRow);
  for (int r = firstRow; r < end && mx.marker(r) > 0; ++r) {
    out += std::to_string(mx.marker(r));
    // Vf, Vg, Vs, Va, Ia, Is: columns 3, 4, 5, 6, 1, 2.
    for (int col : {3, 4, 5, 6, 1, 2}) out += "," + CsvNumber(mx(r, col));
    out += mx(r, 7) < 0 ? ",1" : ",0";
    if (extra) out += "," + CsvNumber(mx(r, extra->column));
    out += "\r\n";
  }
  return out;
}

}  // namespace kelvaro
