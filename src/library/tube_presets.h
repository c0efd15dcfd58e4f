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

// The maximum ratings of a built-in type, for protecting the tube under test.
// Double triodes give the figures of one section. A figure of 0 is one the
// datasheet does not give (nothing is limited by it).
struct TubeRatings {
  std::string name;       // the type, as in the preset table
  double vf = 0;          // rated heater voltage (V), the parallel connection
  double vfSeries = 0;    // the series connection of a centre-tapped heater (V); 0: none
  double paMax = 0;       // anode dissipation (W), of one section
  double pg2Max = 0;      // screen dissipation (W), pentodes and beam tetrodes
  double ikMax = 0;       // cathode current (mA), of one section
  double vaMax = 0;       // anode voltage (V)
  bool pentode = false;   // pentode or beam tetrode (a screen on the screen channel)
  int sections = 1;
  std::string source;     // the datasheet the figures come from
};

// The built-in ratings, sorted by name.
const std::vector<TubeRatings>& BuiltInRatings();
// The ratings of that type or alias (case ignored), or nullptr.
const TubeRatings* FindRatings(const std::string& type);

}  // namespace kelvaro::library
