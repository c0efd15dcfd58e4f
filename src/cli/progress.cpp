// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ostream>

namespace kelvaro::cli {

SweepCount CountSweep(const MeasurementMatrix& mx) {
  SweepCount c;
  // Pending points are negative, measured ones positive; 0 ends the plan.
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored && mx.marker(r) != 0; ++r) {
    if (r == MeasurementMatrix::kLive && mx.blockEmpty(r)) break;
    ++c.total;
    if (mx.marker(r) > 0) ++c.done;
    if (r == MeasurementMatrix::kLive || std::abs(mx.marker(r)) != std::abs(mx.marker(r - 1))) ++c.curves;
  }
  return c;
}

std::string ClockText(double seconds) {
  long s = seconds > 0 ? std::lround(seconds) : 0;
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

void Progress::bar(const std::string& what, double fraction, const std::string& detail) {
  constexpr int kWidth = 30;
  int filled = static_cast<int>(std::lround(fraction * kWidth));
  if (filled < 0) filled = 0;
  if (filled > kWidth) filled = kWidth;
  err_ << "\r" << what << " [" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << detail
       << "\x1b[K" << std::flush;
  barOpen_ = true;
}

void Progress::endBar() {
  if (barOpen_) err_ << "\n" << std::flush;
  barOpen_ = false;
}

void Progress::heater(double percent) {
  // Nothing to show before the first step.
  if (quiet_ || percent == lastHeater_ || percent <= 0) return;
  lastHeater_ = percent;
  const std::string level = std::to_string(static_cast<int>(std::lround(percent))) + " %";
  if (terminal_)
    bar("heater", percent / 100, level);
  else
    err_ << "heater " << level << "\n" << std::flush;
}

void Progress::heaterDone() {
  if (quiet_) return;
  if (terminal_) endBar();
  lastHeater_ = -1;
}

void Progress::sweepStarted(double now) {
  sweepStart_ = now;
  curves_ = 0;
}

void Progress::sweepPoint(const MeasurementMatrix& mx, int row, double now) {
  if (quiet_) return;
  const SweepCount c = CountSweep(mx);
  const double elapsed = now - sweepStart_;
  const double remaining = c.done > 0 ? elapsed / c.done * (c.total - c.done) : 0;
  const std::string times = ClockText(elapsed) + " elapsed, " + ClockText(remaining) + " remaining";
  const std::string points = std::to_string(c.done) + "/" + std::to_string(c.total) + " points";
  if (terminal_) {
    bar("sweep ", c.total > 0 ? double(c.done) / c.total : 1, points + ", " + times);
    return;
  }
  // A curve is complete when the next row belongs to another one.
  const bool last = row + 1 >= MeasurementMatrix::kStored || mx.marker(row + 1) == 0;
  if (!last && std::abs(mx.marker(row + 1)) == mx.marker(row)) return;
  ++curves_;
  err_ << "curve " << curves_ << " of " << c.curves << " measured: " << points << ", " << times << "\n" << std::flush;
}

void Progress::sweepDone() {
  if (quiet_) return;
  if (terminal_) endBar();
}

}  // namespace kelvaro::cli
