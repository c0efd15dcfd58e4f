// SPDX-License-Identifier: GPL-3.0-or-later
// Families for the model tests: straight from the simulated instrument's tube
// laws (noise-free), or measured through the simulated instrument with its
// converter resolution and automatic ranging.
#pragma once
#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/measured_family.h"
#include "sim/tube_models.h"
#include "support/anode_family.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "support/sim_app.h"

namespace kelvaro::test {

// Anode family of the simulator's triode: Va from 0 to vaStop, one curve per
// grid voltage, written into the live block.
inline void FillSimTriode(MeasurementMatrix& mx, const std::vector<double>& vgs, double vaStop = 300,
                          int points = 31) {
  FillAnodeFamily(mx, vgs, 0, vaStop, points,
                  [](double va, double vg) { return sim::TriodeCurrent(sim::kSmallTriode, va, vg); });
}

// Anode and screen currents of the simulator's pentode at screen voltage vs.
inline void FillSimPentode(MeasurementMatrix& mx, const std::vector<double>& vgs, double vs, double vaStop = 400,
                           int points = 41) {
  FillAnodeFamily(mx, vgs, 0, vaStop, points,
                  [vs](double va, double vg) { return sim::PentodeAnodeCurrent(sim::kPowerPentode, va, vs, vg); });
  for (int r = 0; r < MeasurementMatrix::kStored && mx.marker(r) > 0; ++r) {
    mx(r, 2) = sim::PentodeScreenCurrent(sim::kPowerPentode, vs, mx(r, 4));
    mx(r, 5) = vs;
  }
}

// Gaussian noise on the anode (and screen) currents of the live block: of
// `fraction` of the largest current of each channel, from a fixed seed.
inline void AddNoise(MeasurementMatrix& mx, double fraction, unsigned seed = 1) {
  double top[3] = {0, 0, 0};
  for (int r = 0; r < MeasurementMatrix::kStored && mx.marker(r) > 0; ++r)
    for (int c : {1, 2}) top[c] = std::max(top[c], mx(r, c));
  std::mt19937 gen(seed);
  std::normal_distribution<double> n(0, 1);
  for (int r = 0; r < MeasurementMatrix::kStored && mx.marker(r) > 0; ++r)
    for (int c : {1, 2}) mx(r, c) += fraction * top[c] * n(gen);
}

// A sweep on the simulated instrument, tube `tube`: by default of type
// "I (Va , Vg) with Vs, Vh constant", Va from the lowest start the set-up
// takes to `stop` in `intervals` steps, one curve per stepping value of
// `steps` ("-1 -2 -3"), the first constant (the screen) at c1. Another type
// sweeps its own variable from `start` (when given) to `stop`.
struct SimSweep : SimApp {
  SimSweep(const std::string& tube, double stop, int intervals, const std::string& steps, double c1,
           int type = kTypeVaVg, std::optional<double> start = std::nullopt) {
    instrument.setTube(tube);
    app.st.blnFormReady = true;
    app.drawPicture = [](App&) {};
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(type);
    CboMeasType_Click(app);
    auto& m = app.st.meas;
    m.dblVar1Start = start ? *start : m.dblVar1StartMin;
    m.dblVar1Stop = stop;
    m.intVar1Nintv = intervals;
    m.dblConst1 = c1;
    m.dblConst2 = 6.3;
    m.dblHeaterSave = 6.3;
    app.ui.Form1.txtVar2.text = steps;
    ProcessVar2String(app);
    CmdMeasStart_Click(app);  // heater on
    CmdMeasStart_Click(app);  // sweep
  }
  MeasuredFamily family() const { return FamilyFromLiveBlock(app.st.mx, app.st.meas.intMeasType); }
};

}  // namespace kelvaro::test
