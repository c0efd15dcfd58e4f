// SPDX-License-Identifier: GPL-3.0-or-later
// Export of curve data to text files ("*.kvd") in three layouts, and the
// "Save Data" window that offers them.
#pragma once
#include <string>
#include <vector>

#include "shell/app.h"

namespace kelvaro {

inline constexpr const char* kDataFileFilter = "Kelvaro datafile (*.kvd)|*.kvd";
inline constexpr const char* kCsvFileFilter = "comma-separated values (*.csv)|*.csv";

// One curve of a block: its first row and number of points.
struct CurveSpan {
  int firstRow = 0;
  int points = 0;
};

// The curves of the block starting at `firstRow`: runs of rows with the same
// rounded curve number, up to the first row whose number is not positive or
// the end of the block.
std::vector<CurveSpan> CurveCensus(const MeasurementMatrix& mx, int firstRow);

// The quantity chosen in the window: block start row, column, header title.
struct ExportParameter {
  int blockRow;
  int column;
  const char* title;
};
ExportParameter ChosenParameter(const FrmSaveDataControls& f);

// File contents of the three layouts (CR LF line ends). The list and block
// layouts return false when the chosen block holds no curve.
bool DataListText(const App& app, std::string& out);
bool DataBlockText(const App& app, std::string& out);
std::string MeasMXText(const MeasurementMatrix& mx);

// The exports: file dialog, then the file. A cancelled dialog writes nothing.
// True when the file was written.
bool SaveDataList(App& app);
bool SaveDataBlock(App& app);
bool SaveMeasMX(App& app);
// One row per point of the chosen quantity's block, for a spreadsheet: the
// measured or stored block as it is, the derived block with the chosen trace
// as its last column.
std::string DataCsvText(const App& app);
bool SaveDataCsv(App& app);

// Window operations.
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

// Writes `bytes` atomically to `path`; on failure one warning naming the file.
bool WriteReporting(App& app, const std::string& path, const std::string& bytes);

}  // namespace kelvaro
