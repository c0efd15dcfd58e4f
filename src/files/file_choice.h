// SPDX-License-Identifier: GPL-3.0-or-later
// Every open and save of the program goes through the shared file dialog
// here: it opens in the folder used last, and a name typed without an
// extension gets the one of the dialog's filter, so the next Open lists it.
#pragma once
#include <string>

#include "shell/measurement_session.h"

namespace kelvaro {

// "" when cancelled.
std::string ChooseFileToSave(MeasurementSession& s, const std::string& filter);
std::string ChooseFileToOpen(MeasurementSession& s, const std::string& filter);

// `path` with the extension of a filter entry's first pattern ("*.kvs") when
// its file name has none; otherwise (or for a pattern without one)
// unchanged. `entry` counts the "description|pattern" pairs of a filter of
// several ("bitmap (*.bmp)|*.bmp|PNG picture (*.png)|*.png": 1 is PNG); one
// beyond the last gives the path unchanged.
std::string WithFilterExtension(const std::string& path, const std::string& filter, int entry = 0);

}  // namespace kelvaro
