// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of the heater ramp and the sweep on stderr: a bar redrawn in place
// on a terminal, otherwise one line per heater step and per measured curve.
#pragma once
#include <iosfwd>
#include <string>

#include "shell/measurement_matrix.h"

namespace kelvaro::cli {

// Points of the live block: measured so far, and all the plan holds.
struct SweepCount {
  int done = 0, total = 0;
  int curves = 0;  // curves in the plan
};
SweepCount CountSweep(const MeasurementMatrix& mx);

// "m:ss" (or "h:mm:ss").
std::string ClockText(double seconds);

class Progress {
 public:
  Progress(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}
  void setQuiet(bool quiet) { quiet_ = quiet; }

  // Heater level in percent of its target.
  void heater(double percent);
  void heaterDone();

  void sweepStarted(double now);
  // After every measured point (`row` is the row just measured).
  void sweepPoint(const MeasurementMatrix& mx, int row, double now);
  void sweepDone();

 private:
  void bar(const std::string& what, double fraction, const std::string& detail);
  void endBar();

  std::ostream& err_;
  bool terminal_;
  bool quiet_ = false;
  bool barOpen_ = false;
  double lastHeater_ = -1;
  double sweepStart_ = 0;
  int curves_ = 0;
};

}  // namespace kelvaro::cli
