// SPDX-License-Identifier: GPL-3.0-or-later
// How far the heater ramp or the sweep has come, as plain data that every
// front end (the main window's bar, a status bar, the command line) reads.
// The run updates it; nobody else writes it.
#pragma once
#include <string>

namespace kelvaro {

struct SweepProgress {
  enum class Phase { Idle, Heating, Measuring };
  Phase phase = Phase::Idle;
  // Heater level of the ramp in percent of the set-point (0..100).
  int heaterPercent = 0;
  // Points of the live block measured so far, of all the sweep will measure.
  int pointsDone = 0;
  int pointsTotal = 0;
  // Clock seconds at the sweep's start, and since then.
  double startedAt = 0;
  double elapsed = 0;
  // Seconds still to go at the mean pace of the points so far; negative while
  // no point has been measured (nothing to estimate from).
  double remaining = -1;

  bool measuring() const { return phase == Phase::Measuring; }
};

// A sweep of `total` points starts at clock time `now`.
void StartSweepProgress(SweepProgress& p, int total, double now);
// One more point is measured at clock time `now`.
void SweepPointDone(SweepProgress& p, double now);
// The sweep is over (finished, aborted or failed); the counts stay readable.
void EndSweepProgress(SweepProgress& p);
// "0:42 left", "12:05 left", "1:02:03 left"; "" while there is no estimate.
std::string RemainingText(double seconds);

}  // namespace kelvaro
