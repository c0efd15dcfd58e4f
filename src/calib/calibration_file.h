// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration file: 30 numbered lines, value field + comment in column 15.
#pragma once
#include <filesystem>
#include <string>

#include "shell/app.h"

namespace kelvaro {

// The 30 lines of the file for a record, CR LF after each.
std::string CalFileText(const CalibrationRecord& cal);

// Reads the file into the record. Values the file does not hold keep what the
// record had. Returns false when the file is damaged (cut short, a line
// without a leading integer, a port outside 1..10, a version outside 1..3);
// everything read before the damage stays applied and `problem` names the line.
bool LoadCalFile(CalibrationRecord& cal, const std::filesystem::path& file, std::string& problem);

// Writes the file atomically; false with a reason when it cannot be written.
bool SaveCalFile(const CalibrationRecord& cal, const std::filesystem::path& file, std::string& error);

// Start-up: loads strCalibrationFile from the working directory, or creates it
// with all gains 1 and says so. Problems are reported as warnings.
void ProcessCalFile(App& app, const std::string& fileName);

// Save on request (calibration window): reports a failure.
bool SaveCalFileReporting(App& app);

}  // namespace kelvaro
