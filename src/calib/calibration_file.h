// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration file: 30 numbered lines, value field + comment in column 15.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/measurement_session.h"

namespace kelvaro {

// A real calibration file is about 1.3 kB; one far larger is refused unread.
inline constexpr std::uintmax_t kCalFileMaxBytes = 64 * 1024;

// The accepted band of the ten gains. The calibration window trims them from
// 0.9 to 1.1; the band leaves room around that for a file trimmed by hand,
// and refuses what would drive the instrument far off (0, negative, huge).
inline constexpr double kCalGainMin = 0.8, kCalGainMax = 1.25;
// Sense resistors as the calibration window takes them, in ohm.
inline constexpr double kCalResistorMin = 0, kCalResistorMax = 1000;

// The 30 lines of the file for a record, CR LF after each.
std::string CalFileText(const CalibrationRecord& cal);

// Reads the lines of a calibration file into the record. Values the file
// does not hold keep what the record had. Returns false when the file is
// damaged (cut short, a line without a leading integer, a value outside what
// the calibration window holds: a gain outside kCalGainMin..kCalGainMax, a
// port outside 1..10, a version outside 1..3, a resistor outside 0..1000
// ohm); everything read before the damaged line stays applied, that line and
// the rest keep what the record had, and `problem` names the line.
bool LoadCalLines(CalibrationRecord& cal, const std::vector<std::string>& lines, std::string& problem);
// The same from a file (refused unread when larger than kCalFileMaxBytes).
bool LoadCalFile(CalibrationRecord& cal, const std::filesystem::path& file, std::string& problem);

// Writes the file atomically; false with a reason when it cannot be written.
bool SaveCalFile(const CalibrationRecord& cal, const std::filesystem::path& file, std::string& error);

// Start-up: loads strCalibrationFile from the working directory, or creates it
// with all gains 1 and says so. Problems are reported as warnings; a gain the
// file does not give soundly is 1, as in a new file.
void ProcessCalFile(MeasurementSession& session, const std::string& fileName);

// Save on request (calibration window): reports a failure.
bool SaveCalFileReporting(MeasurementSession& session);

}  // namespace kelvaro
