// SPDX-License-Identifier: GPL-3.0-or-later
// A TestApp wired to the in-process simulated instrument on the virtual clock,
// with unit calibration gains and the main window's instrument lists filled
// (and taken into the settings, for tests that call the engine directly).
#pragma once
#include "sim/sim_serial_port.h"
#include "support/fakes.h"
#include "windows/measure_controls.h"

namespace kelvaro::test {

struct SimApp : TestApp {
  explicit SimApp(int version = 2) : instrument(version), port(instrument, clock) {
    app.sv.serial = &port;
    auto& cal = app.st.cal;
    for (int k = 1; k <= 10; ++k) cal.gain(k) = 1;
    cal.intVersion = version;
    cal.dblV1Ra = cal.dblV1Rs = 18;
    cal.dblV3Ra = cal.dblV3Rs = 10;
    auto& f = app.ui.Form1;
    f.cboIaRange.items = {"0", "1", "2", "3", "4", "5", "6", "7", "Automatic"};
    f.cboIaRange.listIndex = 8;
    f.cboIsRange = f.cboIaRange;
    f.cboAverage.items = {"none", "2X", "4X", "8X", "16X", "32X", "Automatic"};
    f.cboAverage.listIndex = 6;
    f.cboCompliance.items = {"0", "1", "2", "3", "4", "5", "6", "7", "off !"};
    f.cboCompliance.listIndex = 0;
    TakeMeasureSettings(app);
  }
  kelvaro::sim::Instrument instrument;
  kelvaro::sim::SimSerialPort port;
};

}  // namespace kelvaro::test
