// SPDX-License-Identifier: GPL-3.0-or-later
// The 13 measurement types: what is swept, what is stepped from curve to
// curve and what is held constant, with the captions the main window shows.
#pragma once
#include <array>
#include <string>

namespace kelvaro {

inline constexpr int kMeasTypeCount = 13;

// Type indices that the set-up, the sweep plan and the graph presets single out.
enum MeasType : int {
  kTypeVgVa = 0,
  kTypeVgVaEqVs = 1,
  kTypeVaVg = 2,
  kTypeVaVs = 3,
  kTypeVaEqVsVg = 4,
  kTypeVsVg = 5,
  kTypePosVgVa = 6,
  kTypeVaPosVg = 7,
  kTypeVhVg = 8,
  kTypeVhVa = 9,
  kTypeUltraLinearVg = 10,
  kTypeUltraLinearVa = 11,
  kTypeSchade = 12,
};

// What the swept variable is, for its defaults and limits.
enum class SweepRole { Grid, Voltage, Heater };

struct MeasTypeInfo {
  const char* caption;    // entry of cboMeasType
  const char* var1;       // lblNameVar1
  const char* var1Box;    // txtNameVar1 (with its leading blanks)
  SweepRole var1Role;
  const char* var2;       // lblNameVar2
  const char* const1;     // lblNameConst1
  const char* const2;     // lblNameConst2; nullptr: Const2 is hidden and unused
};

// Entry `type` of the table; any index outside 0..12 gives type 0.
const MeasTypeInfo& MeasTypeOf(int type);
// The 13 captions of cboMeasType in their order.
std::array<std::string, kMeasTypeCount> MeasTypeCaptions();

}  // namespace kelvaro
