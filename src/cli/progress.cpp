// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace kelvaro::cli {
namespace {

// Curves in the sweep plan: runs of one curve number, pending (negative) or
// measured, up to the end of the list.
int PlannedCurves(const MeasurementMatrix& mx) {
  int curves = 0;
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored && mx.marker(r) != 0; ++r) {
    if (r == MeasurementMatrix::kLive && mx.blockEmpty(r)) break;
    if (r == MeasurementMatrix::kLive || std::abs(mx.marker(r)) != std::abs(mx.marker(r - 1))) ++curves;
  }
  return curves;
}

}  // namespace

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
  // Carriage return and erase to the end of the line: the bar stays in place.
  err_ << "\r" << what << " [" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << detail
       << "\x1b[K" << std::flush;
  barOpen_ = true;
}

void Progress::endBar() {
  if (barOpen_) err_ << "\n" << std::flush;
  barOpen_ = false;
}

void Progress::heater(const SweepProgress& p) {
  // Nothing to show before the first step, nor twice the same step.
  if (quiet_ || p.heaterPercent == lastHeater_ || p.heaterPercent <= 0) return;
  lastHeater_ = p.heaterPercent;
  const std::string level = std::to_string(p.heaterPercent) + " %";
  if (terminal_)
    bar("heater", p.heaterPercent / 100.0, level);
  else
    err_ << "heater " << level << "\n" << std::flush;
}

void Progress::heaterDone() {
  if (!quiet_ && terminal_) endBar();
  lastHeater_ = 0;
}

void Progress::sweepPoint(const SweepProgress& p, const MeasurementMatrix& mx, int row) {
  if (quiet_) return;
  std::string detail = std::to_string(p.pointsDone) + "/" + std::to_string(p.pointsTotal) + " points, " +
                       ClockText(p.elapsed) + " elapsed";
  const std::string left = RemainingText(p.remaining);
  if (!left.empty()) detail += ", " + left;
  if (terminal_) {
    bar("sweep ", p.pointsTotal > 0 ? double(p.pointsDone) / p.pointsTotal : 1, detail);
    return;
  }
  // A curve is complete when the next row belongs to another one.
  const bool last = row + 1 >= MeasurementMatrix::kStored || mx.marker(row + 1) == 0;
  if (!last && std::abs(mx.marker(row + 1)) == mx.marker(row)) return;
  ++curvesDone_;
  err_ << "curve " << curvesDone_ << " of " << PlannedCurves(mx) << " measured: " << detail << "\n" << std::flush;
}

void Progress::sweepDone() {
  if (!quiet_ && terminal_) endBar();
  curvesDone_ = 0;
}

}  // namespace kelvaro::cli
