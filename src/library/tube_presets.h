// SPDX-License-Identifier: GPL-3.0-or-later
// Datasheet test conditions and nominal figures of common tubes, for the
// quick-test windows and as the type list of "Save to Library".
#pragma once
#include <string>
#include <vector>

#include "library/library.h"

namespace kelvaro::library {

// The built-in table, sorted by name. Double triodes give the figures of one
// section; Vf is the 6.3 V (parallel) connection where a heater has two.
const std::vector<Preset>& BuiltInPresets();

// The built-in table with the user's presets from the library; a user preset
// of the same name takes the place of the built-in one.
std::vector<Preset> AllPresets(Library* lib);

// The preset of that name or alias (case ignored), or nullptr.
const Preset* FindPreset(const std::vector<Preset>& presets, const std::string& type);

}  // namespace kelvaro::library
