// SPDX-License-Identifier: GPL-3.0-or-later
// The working sequence with the instrument: ping, heater ramp, sweep, and the
// two buttons that step through it (intMeasStat, MeasState).
#pragma once
#include <string>

#include "shell/app.h"

namespace kelvaro {

// What a run reports while it goes. The defaults do nothing, except that a
// message is shown as an information.
class SweepEvents {
 public:
  virtual ~SweepEvents() = default;
  // Row `row` of the live block has been measured and decoded.
  virtual void pointMeasured(App&, int /*row*/) {}
  // Curve `curve` has no more points to measure (done, or ended by the guard).
  virtual void curveEnded(App&, int /*curve*/) {}
  virtual void message(App& app, const std::string& text) { app.inform(text); }
  // The heater ramp has set the heater to progress.heaterPercent of its
  // level (the "40" command went through).
  virtual void heaterLevel(App&, const SweepProgress& /*progress*/) {}
  // The points are over (all done, aborted, or a fault); the end command follows.
  virtual void finished(App&) {}
  // A link fault ended the run: its message was shown, the program is at rest.
  virtual void failed(App&) {}
};

enum class SweepOutcome { Finished, Aborted, Failed, Refused };

// How the guard leaves a point out: a sweep takes it out of the live block, so
// the curve is as if planned shorter; a quick test keeps its rows where its
// analysis expects them, the point pending, with no currents.
enum class SkipMode { Remove, KeepPending };

// The one point loop of the sweep and the quick tests, over the live block as
// planned: the settings, each pending point (with the tube guard of
// app.st.protect between), the end command. A heater over its limit is
// refused with a warning before anything is sent. A link fault shows the
// message and ends in the ground state. After the points the guard's
// notice, if points were left out, goes to events.message.
SweepOutcome RunSweep(App& app, SweepEvents& events, SkipMode skip);

// Settings, ping and supply check; on a link fault the ground state.
void DoPing(App& app);
// The heater loop: ramp up in 10 % steps one second apart, jump to 100 %, or
// switch off, as intMeasStat asks, reporting each level set to events.
void RunHeaterRamp(App& app, SweepEvents& events);
// The heater loop with no one listening (the window reads the bar).
void DoHeater(App& app);
// The sweep over the live block, redrawing after every point.
void DoMeasurement(App& app);
// "Heater on!" from the ground state: settings, ping, then the heater ramp.
// Nothing while a measurement loop services events or away from the ground
// state. The ramp reports to `events`.
void HeaterOn(App& app, SweepEvents& events);
void HeaterOn(App& app);
// "Measure Curve" with the heater at full level: the sweep over the live
// block as planned. Nothing while a loop runs or when the heater is not ready.
void StartSweep(App& app);
// Abort: a ramp in progress switches the heater off, a ready heater is
// switched off now, a sweep stops after its current point; else nothing.
void StopMeasurement(App& app);
// The heater taken as at `percent` of its level without a ramp (a tube that
// is warm already): the progress and its bar.
void SetHeaterLevel(App& app, int percent);
// Start button: 0 HeaterOn, 1 jump to 100 %, 4 StartSweep; else nothing.
void CmdMeasStart_Click(App& app);
// Abort button: StopMeasurement.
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
