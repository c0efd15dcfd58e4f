// SPDX-License-Identifier: GPL-3.0-or-later
// Export of curve data to text files ("*.kvd") in three layouts and as
// comma-separated values, from the matrix and the set-up.
#pragma once
#include <string>
#include <vector>

#include "measure/measurement_matrix.h"
#include "measure/measurement_record.h"
#include "shell/measurement_session.h"

namespace kelvaro {

inline constexpr const char* kDataFileFilter = "Kelvaro datafile (*.kvd)|*.kvd";
inline constexpr const char* kCsvFileFilter = "comma-separated values (*.csv)|*.csv";

// What an export writes: the quantity (the index of the Save Data window's
// option button: 0 Ia, 1 Is, 2 fitted Ia, 3 dIa/dV, 4 dV/dIa, 5 Ia stored,
// 6 Is stored), whether the text lines are added, and the names of the swept
// and the stepping variable as the main window shows them.
struct DataExportOptions {
  int parameter = 0;
  bool addText = true;
  std::string var1Name, var2Name;
};

// The quantity of an option: block start row, column, header title. An index
// outside 0 to 5 is "Is stored".
struct ExportParameter {
  int blockRow;
  int column;
  const char* title;
};
ExportParameter ChosenParameter(int parameter);

// File contents of the three layouts (CR LF line ends), X from column
// `xcol` of the matrix, the curves captioned with the stepping values of
// `meas`. The list and block layouts return false when the chosen block holds
// no curve.
bool DataListText(const DataExportOptions& o, const MeasurementMatrix& mx, const MeasurementSetup& meas, int xcol,
                  std::string& out);
bool DataBlockText(const DataExportOptions& o, const MeasurementMatrix& mx, const MeasurementSetup& meas, int xcol,
                   std::string& out);
std::string MeasMXText(const MeasurementMatrix& mx);
// One row per point of the chosen quantity's block, for a spreadsheet: the
// measured or stored block as it is, the derived block with the chosen trace
// as its last column.
std::string DataCsvText(int parameter, const MeasurementMatrix& mx, int xcol);

// Writes `bytes` atomically to `path`; on failure one warning naming the file.
bool WriteReporting(MeasurementSession& s, const std::string& path, const std::string& bytes);

}  // namespace kelvaro
