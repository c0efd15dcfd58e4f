// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement set-up and the state of the working sequence.
#pragma once
#include <array>

namespace kelvaro {

// What the user describes a sweep with. The check boxes that go with it
// ("log", "Vg low", "Ext. heater supply") are in InstrumentSettings and
// RunSettings.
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

// What the "00" settings command, the encoders and the decoding are given
// besides the calibration: the list entries chosen, "Voltage Corr." of the
// debug window, "Vg low" and "Ext. heater supply" (its voltage is the
// set-up's dblExtVheat). The windows copy them from their controls before
// each command.
struct InstrumentSettings {
  int iaRange = -1, isRange = -1, average = -1, compliance = -1;
  bool voltageCorrection = true;
  bool vgLow = false;
  bool extHeater = false;
};

// How a run goes besides its set-up, also copied from the controls: log
// spacing of the swept variable, the power limit typed as Pmax (0 when the
// box holds no number), two beeps at the end, and the debug window's 3 s
// wait before each result is read.
struct RunSettings {
  bool logSpacing = false;
  double pmax = 0;
  bool endBeep = false;
  bool debugWait = false;
};

enum MeasState : int { kIdle = 0, kHeating = 1, kFullHeat = 2, kHeaterOff = 3, kReady = 4, kMeasuring = 5 };

}  // namespace kelvaro
