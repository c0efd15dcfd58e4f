// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/progress.h"

namespace kelvaro::cli {
namespace {

using ::testing::HasSubstr;

// Two curves of three points, `measured` of them measured (the rest pending).
MeasurementMatrix Plan(int measured) {
  MeasurementMatrix mx;
  for (int r = 0; r < 6; ++r) mx(r, 0) = (r < measured ? 1 : -1) * (r / 3 + 1);
  mx(6, 0) = 0;
  return mx;
}

// The sweep as the run reports it, point by point, into a terminal or not.
std::string Sweep(bool terminal, bool quiet) {
  std::ostringstream err;
  Progress p(err, terminal);
  p.setQuiet(quiet);
  SweepProgress sp;
  StartSweepProgress(sp, 6, 0);
  for (int done = 1; done <= 6; ++done) {
    SweepPointDone(sp, done * 2.0);
    p.sweepPoint(sp, Plan(done), done - 1);
  }
  p.sweepDone();
  return err.str();
}

TEST(Progress, OneLinePerCurveOrABarInPlace) {
  EXPECT_EQ(Sweep(false, false),
            "curve 1 of 2 measured: 3/6 points, 0:06 elapsed, 0:06 left\n"
            "curve 2 of 2 measured: 6/6 points, 0:12 elapsed, 0:00 left\n");

  const std::string bar = Sweep(true, false);
  EXPECT_THAT(bar, HasSubstr("\rsweep  [###############...............] 3/6 points, 0:06 elapsed, 0:06 left\x1b[K"));
  EXPECT_EQ(std::count(bar.begin(), bar.end(), '\r'), 6);
  EXPECT_EQ(std::count(bar.begin(), bar.end(), '\n'), 1) << "the bar stays on its line until the end";
  EXPECT_EQ(bar.back(), '\n');

  EXPECT_EQ(Sweep(false, true), "");
  EXPECT_EQ(Sweep(true, true), "");
}

TEST(Progress, HeaterStepsOnceEach) {
  std::ostringstream err;
  Progress p(err, false);
  SweepProgress sp;
  for (int level : {0, 10, 10, 20, 100}) {
    sp.heaterPercent = level;
    p.heater(sp);
  }
  p.heaterDone();
  EXPECT_EQ(err.str(), "heater 10 %\nheater 20 %\nheater 100 %\n");
}

}  // namespace
}  // namespace kelvaro::cli
