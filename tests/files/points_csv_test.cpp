// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <charconv>
#include <sstream>

#include "common/number_text.h"
#include "files/points_csv.h"

namespace kelvaro {
namespace {

std::vector<std::vector<std::string>> Rows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < csv.size()) {
    std::size_t end = csv.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    if (end == std::string::npos) break;
    std::vector<std::string> cells;
    std::stringstream line(csv.substr(at, end - at));
    for (std::string cell; std::getline(line, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
    at = end + 2;
  }
  return rows;
}

double Back(const std::string& s) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_EQ(r.ptr, s.data() + s.size()) << s;
  return v;
}

void Point(MeasurementMatrix& mx, int row, double curve, double ia, double is, double vf, double vg, double vs,
           double va, double compliance) {
  const double v[] = {curve, ia, is, vf, vg, vs, va, compliance};
  for (int c = 0; c < 8; ++c) mx(row, c) = v[c];
}

TEST(PointsCsv, EveryPointOfTheBlockReadsBackExactly) {
  MeasurementMatrix mx;
  Point(mx, 0, 1, 0.1, 1.0 / 3, 6.3, -1, 250, 0, 1);
  Point(mx, 1, 1, 2.5e-7, -0.0, 6.3, -1, 250, 100.123456789012345, -1);  // hit the limit
  Point(mx, 2, 2, 12345678.9, 0, 6.3, -2.5, 250, 1e-300, 1);
  mx(3, 0) = 0;
  Point(mx, 4, 3, 9, 9, 9, 9, 9, 9, 1);  // beyond the end of the list
  // The program's own decimal separator does not reach the file.
  SetDecimalSeparator(',');
  const std::string csv = PointsCsvText(mx);
  SetDecimalSeparator('.');

  auto rows = Rows(csv);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"curve", "Vf", "Vg", "Vs", "Va", "Ia_mA", "Is_mA", "compliance"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "6.3", "-1", "250", "0", "0.1", "0.3333333333333333", "0"}));
  EXPECT_EQ(rows[2][7], "1");
  EXPECT_EQ(rows[2][6], "0") << "no negative zero";
  for (int r = 1; r <= 3; ++r) {
    ASSERT_EQ(rows[r].size(), 8u);
    const int row = r - 1;
    // Vf, Vg, Vs, Va, Ia, Is from columns 3, 4, 5, 6, 1, 2, each exactly.
    const int cols[] = {3, 4, 5, 6, 1, 2};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Back(rows[r][k + 1]), mx(row, cols[k]) + 0.0) << r << "," << k;
  }
  EXPECT_EQ(rows[3][4], "1e-300");
}

TEST(PointsCsv, BlocksAndTheExtraColumn) {
  MeasurementMatrix mx;
  mx(0, 0) = -1;  // empty live block: the header alone
  EXPECT_EQ(PointsCsvText(mx), std::string(kPointsCsvHeader) + "\r\n");

  // A full stored block stops at its own end, not in the derived block.
  for (int r = MeasurementMatrix::kStored; r < MeasurementMatrix::kDerived; ++r) Point(mx, r, 1, 1, 2, 3, 4, 5, 6, 1);
  Point(mx, MeasurementMatrix::kDerived, 1, 7, 7, 7, 7, 7, 7, 1);
  EXPECT_EQ(Rows(PointsCsvText(mx, MeasurementMatrix::kStored)).size(), 1001u);

  Point(mx, MeasurementMatrix::kDerived + 1, 1, 8, 0.25, 0, 0, 0, 0, 0);
  mx(MeasurementMatrix::kDerived + 2, 0) = -1;
  auto rows = Rows(PointsCsvText(mx, MeasurementMatrix::kDerived, CsvExtraColumn{"dIa/dV_mA_per_V", 2}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].back(), "dIa/dV_mA_per_V");
  EXPECT_EQ(rows[2].back(), "0.25");
  EXPECT_EQ(rows[2].size(), 9u);
}

}  // namespace
}  // namespace kelvaro
