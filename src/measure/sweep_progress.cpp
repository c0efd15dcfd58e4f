// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/sweep_progress.h"

#include <cmath>
#include <cstdio>

namespace kelvaro {

void StartSweepProgress(SweepProgress& p, int total, double now) {
  p.phase = SweepProgress::Phase::Measuring;
  p.pointsDone = 0;
  p.pointsTotal = total < 0 ? 0 : total;
  p.startedAt = now;
  p.elapsed = 0;
  p.remaining = -1;
}

void SweepPointDone(SweepProgress& p, double now) {
  if (p.pointsDone < p.pointsTotal) ++p.pointsDone;
  p.elapsed = now - p.startedAt;
  if (p.elapsed < 0) p.elapsed = 0;
  p.remaining = p.pointsDone > 0 ? p.elapsed / p.pointsDone * (p.pointsTotal - p.pointsDone) : -1;
}

void EndSweepProgress(SweepProgress& p) {
  p.phase = SweepProgress::Phase::Idle;
  p.remaining = -1;
}

std::string RemainingText(double seconds) {
  if (!(seconds >= 0)) return {};
  // Rounded up, so the last seconds of a sweep never read "0:00 left".
  const long s = static_cast<long>(std::ceil(seconds));
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld left", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld left", s / 60, s % 60);
  return buf;
}

}  // namespace kelvaro
