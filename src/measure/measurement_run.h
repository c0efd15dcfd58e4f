// SPDX-License-Identifier: GPL-3.0-or-later
// The working sequence with the instrument: ping, heater ramp, sweep, and the
// two buttons that step through it (intMeasStat, MeasState).
#pragma once
#include "shell/app.h"

namespace kelvaro {

// Settings, ping and supply check; on a link fault the ground state.
void DoPing(App& app);
// The heater loop: ramp up in 10 % steps one second apart, jump to 100 %, or
// switch off, as intMeasStat asks.
void DoHeater(App& app);
// The sweep over the live block, redrawing after every point.
void DoMeasurement(App& app);
// Start button: 0 ping + heater, 1 jump to 100 %, 4 sweep; else nothing.
void CmdMeasStart_Click(App& app);
// Abort button: 1 switch-off requested, 4 heater off now, 5 stop the sweep
// after the current point; else nothing.
void CmdMeasStop_Click(App& app);

// One point of a sweep (shared with the quick tests): services events once,
// "20" and the settling wait when the delay is at least 1 s, "10", the 3 s
// debug wait, the result, column 0 made positive, decoding. No redraw.
// Sends nothing when blnFault is true on entry.
void MeasurePoint(App& app, int row, bool& blnFault);
// Two 2000 Hz / 150 ms beeps 15 ms apart.
void SoundEndBeeps(App& app);

// Closing the main window: the question to ask first, or "" when neither the
// heater is on nor measured curves are unsaved.
std::string QuitQuestion(const App& app);
// On the way out with the heater on: the heater's "40" switch-off with a zero
// heater voltage, while the port is still open. Nothing else is sent; a link
// fault shows the link's message, and the program closes all the same.
void SwitchHeaterOffForQuit(App& app);

// True while a measurement loop (heater, sweep, quick test) is servicing
// events; the buttons then only change intMeasStat and never start a loop.
bool InMeasurementLoop(const App& app);

// Marks a measurement loop as running for its lifetime (the quick tests use
// it around their own point loop), however the loop is left.
class MeasurementLoopScope {
 public:
  explicit MeasurementLoopScope(App& app) : st_(app.st) { ++st_.intLoopsRunning; }
  ~MeasurementLoopScope() { --st_.intLoopsRunning; }
  MeasurementLoopScope(const MeasurementLoopScope&) = delete;
  MeasurementLoopScope& operator=(const MeasurementLoopScope&) = delete;

 private:
  AppState& st_;
};

}  // namespace kelvaro
