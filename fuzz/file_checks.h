// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the calibration, set-up and pin readers, the result decoder and
// the number parser on any input. Memory faults are the sanitizers' part;
// these check meaning: what a reader says it took lies within its documented
// range and saves and loads again unchanged, and what it refused names the
// line and changed nothing. Each returns "" when the input was handled
// soundly, else what went wrong. The fuzz targets and the corpus tests share
// them.
#pragma once
#include <string>
#include <vector>

namespace kelvaro::checks {

std::string CheckCalibrationInput(const std::string& bytes);
std::string CheckSetupInput(const std::string& bytes);
std::string CheckPinInput(const std::string& bytes);
std::string CheckResultInput(const std::string& bytes);
std::string CheckNumberInput(const std::string& bytes);

// The targets by name, as the corpus folders are named.
const std::vector<std::string>& TargetNames();
std::string CheckInput(const std::string& target, const std::string& bytes);

}  // namespace kelvaro::checks
