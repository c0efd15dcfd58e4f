// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement set-up and the state of the working sequence.
#pragma once
#include <array>

namespace kelvaro {

// What the user describes a sweep with. Check boxes that belong to the set-up
// ("log", "Vg low", "Ext. heater supply") are read from their controls.
struct MeasurementSetup {
  int intMeasType = 0;
  double dblVar1Start = 0, dblVar1StartDef = 0, dblVar1StartMin = 0;
  double dblVar1Stop = 0, dblVar1StopDef = 0, dblVar1StopMax = 0;
  int intVar1Nintv = 0, intVar1NintvDef = 0, intVar1NintvMax = 0;
  std::array<double, 21> dblVar2{};
  int intVar2Count = 0;
  double dblVar2Def = 0, dblVar2Min = 0, dblVar2Max = 0;
  double dblConst1 = 0, dblConst1Def = 0, dblConst1Min = 0, dblConst1Max = 0;
  double dblConst2 = 0, dblConst2Def = 0, dblConst2Min = 0, dblConst2Max = 0;
  double dblDelay = 0, dblDelayDef = 0, dblDelayMin = 0, dblDelayMax = 0;
  double dblHeaterSave = 6.3;
  double dblExtVheat = 19.5;
};

enum MeasState : int { kIdle = 0, kHeating = 1, kFullHeat = 2, kHeaterOff = 3, kReady = 4, kMeasuring = 5 };

}  // namespace kelvaro
