// SPDX-License-Identifier: GPL-3.0-or-later
// The working sequence with the instrument: ping, heater ramp, sweep, and the
// commands that step through it (intMeasStat, MeasState), on the session and
// its records. What the windows follow comes through SweepEvents; the main
// window's buttons are in windows/measure_controls.h.
#pragma once
#include <string>

#include "shell/measurement_session.h"

namespace kelvaro {

// What a run reports while it goes. The defaults do nothing, except that a
// message is shown as an information.
class SweepEvents {
 public:
  virtual ~SweepEvents() = default;
  // Row `row` of the live block has been measured and decoded.
  virtual void pointMeasured(MeasurementSession&, int /*row*/) {}
  // Curve `curve` has no more points to measure (done, or ended by the guard).
  virtual void curveEnded(MeasurementSession&, int /*curve*/) {}
  virtual void message(MeasurementSession& s, const std::string& text) { s.inform(text); }
  // The heater ramp has set the heater to progress.heaterPercent of its
  // level (the "40" command went through).
  virtual void heaterLevel(MeasurementSession&, const SweepProgress& /*progress*/) {}
  // The points are over (all done, aborted, or a fault); the end command follows.
  virtual void finished(MeasurementSession&) {}
  // A link fault ended the run: its message was shown, the program is at rest.
  virtual void failed(MeasurementSession&) {}
  // intMeasStat has changed (the start button's caption follows it).
  virtual void stateChanged(MeasurementSession&) {}
  // st.progress has changed: the heater level, or the points done of a sweep.
  virtual void progressChanged(MeasurementSession&) {}
};

enum class SweepOutcome { Finished, Aborted, Failed, Refused };

// How the guard leaves a point out: a sweep takes it out of the live block, so
// the curve is as if planned shorter; a quick test keeps its rows where its
// analysis expects them, the point pending, with no currents.
enum class SkipMode { Remove, KeepPending };

// The one point loop of the sweep and the quick tests, over the live block as
// planned: the settings, each pending point (with the tube guard of
// st.protect between), the end command. A heater over its limit is
// refused with a warning before anything is sent. A link fault shows the
// message and ends in the ground state. After the points the guard's
// notice, if points were left out, goes to events.message.
SweepOutcome RunSweep(MeasurementSession& s, SweepEvents& events, SkipMode skip);

// Settings, ping and supply check; on a link fault the ground state.
void DoPing(MeasurementSession& s, SweepEvents& events);
// The heater loop: ramp up in 10 % steps one second apart, jump to 100 %, or
// switch off, as intMeasStat asks, reporting each level set to events.
void RunHeaterRamp(MeasurementSession& s, SweepEvents& events);
// The sweep over the live block, redrawing after every point.
void DoMeasurement(MeasurementSession& s, SweepEvents& events);
// "Heater on!" from the ground state: settings, ping, then the heater ramp.
// Nothing while a measurement loop services events or away from the ground
// state. The ramp reports to `events`.
void HeaterOn(MeasurementSession& s, SweepEvents& events);
// "Measure Curve" with the heater at full level: the sweep over the live
// block as planned. Nothing while a loop runs or when the heater is not ready.
void StartSweep(MeasurementSession& s, SweepEvents& events);
// Abort: a ramp in progress switches the heater off, a ready heater is
// switched off now, a sweep stops after its current point; else nothing.
void StopMeasurement(MeasurementSession& s, SweepEvents& events);
// The heater taken as at `percent` of its level without a ramp (a tube that
// is warm already).
void SetHeaterLevel(MeasurementSession& s, SweepEvents& events, int percent);
// "Heater on!" while the ramp runs: straight to the full level.
void JumpToFullHeat(MeasurementSession& s, SweepEvents& events);

// One point of a sweep (shared with the quick tests): services events once,
// "20" and the settling wait when the delay is at least 1 s, "10", the 3 s
// debug wait, the result, column 0 made positive, decoding. No redraw.
// Sends nothing when blnFault is true on entry.
void MeasurePoint(MeasurementSession& s, int row, bool& blnFault);
// Two 2000 Hz / 150 ms beeps 15 ms apart.
void SoundEndBeeps(MeasurementSession& s);

// Closing the main window: the question to ask first, or "" when neither the
// heater is on nor measured curves are unsaved.
std::string QuitQuestion(const MeasurementSession& s);
// On the way out with the heater on: the heater's "40" switch-off with a zero
// heater voltage, while the port is still open. Nothing else is sent; a link
// fault shows the link's message, and the program closes all the same.
void SwitchHeaterOffForQuit(MeasurementSession& s);

// True while a measurement loop (heater, sweep, quick test) is servicing
// events; the buttons then only change intMeasStat and never start a loop.
bool InMeasurementLoop(const MeasurementSession& s);

// Marks a measurement loop as running for its lifetime (the quick tests use
// it around their own point loop), however the loop is left.
class MeasurementLoopScope {
 public:
  explicit MeasurementLoopScope(MeasurementSession& s) : st_(s.st) { ++st_.intLoopsRunning; }
  ~MeasurementLoopScope() { --st_.intLoopsRunning; }
  MeasurementLoopScope(const MeasurementLoopScope&) = delete;
  MeasurementLoopScope& operator=(const MeasurementLoopScope&) = delete;

 private:
  AppState& st_;
};

}  // namespace kelvaro
