// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of the heater ramp and the sweep on stderr, from the run's own
// progress record: a bar redrawn in place on a terminal, otherwise one line
// per heater step and per measured curve.
#pragma once
#include <iosfwd>
#include <string>

#include "measure/measurement_matrix.h"
#include "measure/sweep_progress.h"

namespace kelvaro::cli {

// "m:ss" (or "h:mm:ss").
std::string ClockText(double seconds);

class Progress {
 public:
  Progress(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}
  void setQuiet(bool quiet) { quiet_ = quiet; }

  // While the heater ramps.
  void heater(const SweepProgress& p);
  void heaterDone();

  // After every measured point; `row` is the row just measured.
  void sweepPoint(const SweepProgress& p, const MeasurementMatrix& mx, int row);
  void sweepDone();

 private:
  void bar(const std::string& what, double fraction, const std::string& detail);
  void endBar();

  std::ostream& err_;
  bool terminal_;
  bool quiet_ = false;
  bool barOpen_ = false;
  int lastHeater_ = 0;
  int curvesDone_ = 0;
};

}  // namespace kelvaro::cli
