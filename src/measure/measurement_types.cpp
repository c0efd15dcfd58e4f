// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/measurement_types.h"

namespace kelvaro {
namespace {

constexpr MeasTypeInfo kTypes[kMeasTypeCount] = {
    {"I (Vg , Va) with Vs, Vh constant", "Vg", "   Vg", SweepRole::Grid, "Va", "Vs", "Vh"},
    {"I (Vg , Va=Vs) with Vh constant", "Vg", "   Vg", SweepRole::Grid, "Va=Vs", "Vh", nullptr},
    {"I (Va , Vg) with Vs, Vh constant", "Va", "  Va", SweepRole::Voltage, "Vg", "Vs", "Vh"},
    {"I (Va , Vs) with Vg, Vh constant", "Va", "  Va", SweepRole::Voltage, "Vs", "Vg", "Vh"},
    {"I (Va=Vs , Vg) with Vh constant", "Va = Vs", "  Va = Vs", SweepRole::Voltage, "Vg", "Vh", nullptr},
    {"I (Vs , Vg) with Va, Vh constant", "Vs", "  Vs", SweepRole::Voltage, "Vg", "Va", "Vh"},
    {"I (Vs , Va) with Vg, Vh constant (+Vg mode)", "+Vg", " +Vg", SweepRole::Voltage, "Va", "Vg", "Vh"},
    {"I (Va , Vs) with Vg, Vh constant (+Vg mode)", "Va", "  Va", SweepRole::Voltage, "+Vg", "Vg", "Vh"},
    {"I (Vh , Vg) with Va, Vs constant", "Vh", "  Vh", SweepRole::Heater, "Vg", "Va", "Vs"},
    {"I (Vh , Va) with Vg, Vs constant", "Vh", "  Vh", SweepRole::Heater, "Va", "Vg", "Vs"},
    {"I (Vg , Va) with Vs=UL(Va,k), Vh constant", "Vg", "   Vg", SweepRole::Grid, "Va", "k", "Vh"},
    {"I (Va , Vg) with Vs=UL(Va,k), Vh constant", "Va", "  Va", SweepRole::Voltage, "Vg", "k", "Vh"},
    {"I (Va , Vg) with Vs, Vh constant (Schade FB)", "Va", "  Va", SweepRole::Voltage, "Vg", "Vs", "SFB"},
};

}  // namespace

const MeasTypeInfo& MeasTypeOf(int type) {
  if (type < 0 || type >= kMeasTypeCount) type = 0;
  return kTypes[type];
}

std::array<std::string, kMeasTypeCount> MeasTypeCaptions() {
  std::array<std::string, kMeasTypeCount> out;
  for (int i = 0; i < kMeasTypeCount; ++i) out[i] = kTypes[i].caption;
  return out;
}

}  // namespace kelvaro
