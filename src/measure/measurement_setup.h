// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement set-up of a type: its defaults, the limits its values are
// held to and the graph presets it brings. The main window's "Measurement
// Set-Up" frame (windows/measure_setup_frame.h) shows and edits it.
#pragma once
#include <string>

#include "measure/measurement_record.h"
#include "shell/measurement_session.h"

namespace kelvaro {

// Most stepping values (curves) one sweep can hold.
inline constexpr int kMaxVar2 = 21;

// What the main window holds the set-up of a type to, for a hardware version
// and the states of "Vg low" and "Ext. heater supply" (with its voltage):
// the limits the type selection sets and the typed values are checked with.
struct MeasLimits {
  double var1StartMin, var1StopMax;
  int var1NintvMax;
  double var2Min, var2Max;
  double const1Min, const1Max;
  bool const2Used;  // false: Const2 is hidden and not used
  double const2Min, const2Max;
  double delayMin, delayMax;
  double xMinLimit, xMaxLimit;  // the X axis of the graph preset
};
MeasLimits MeasLimitsOf(int type, int version, bool vgLow, bool extHeater, double extVheat);

// The type selection on the state: for st.meas.intMeasType (and the hardware
// version, "Vg low" and the heater supply of st.instrument) the defaults and
// limits of every value and the graph presets; the set-up reset to the
// defaults, log spacing off, the live and derived blocks emptied.
void SetMeasDefaults(MeasurementSession& s);

// The stepping values in use separated by single blanks ("-1 -2").
std::string Var2Text(const MeasurementSetup& m);

}  // namespace kelvaro
