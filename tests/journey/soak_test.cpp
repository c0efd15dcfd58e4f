// SPDX-License-Identifier: GPL-3.0-or-later
// Many sweeps and quick tests in a row with link faults thrown in at random
// (seeded, so a failure repeats): the program always comes back to rest or
// ready, and its memory does not grow with the work done.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <unistd.h>

#include "fault_journey.h"
#include "sim/instrument.h"
#include "windows/main_window_logic.h"

#if defined(__SANITIZE_ADDRESS__)
// Freed blocks wait in the quarantine before reuse; keep it small so the
// resident size says something about leaks and growth.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }
#endif

namespace kelvaro::journey {
namespace {

long ResidentKiB() {
  std::ifstream f("/proc/self/statm");
  long size = 0, resident = 0;
  f >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(Soak, TwoHundredSweepsAndQuickTestsWithRandomFaults) {
  Rig j;
  j.start();
  SmallFamily(j, 3);  // two curves of four points
  QWidget* qt = TriodeReady(j);
  ASSERT_TRUE(qt);
  j.msg.clear();

  std::mt19937 rng(61061);
  const sim::FaultKind kinds[] = {sim::FaultKind::Silence, sim::FaultKind::WrongEcho, sim::FaultKind::CutResult,
                                  sim::FaultKind::BadHex, sim::FaultKind::BadGainIndex};
  int faults = 0, faultsSeen = 0;
  long before = 0;
  constexpr int kRounds = 200, kWarmUp = 10;
  for (int round = 0; round < kRounds; ++round) {
    if (round == kWarmUp) before = ResidentKiB();
    for (int op = 0; op < 2; ++op) {
      SCOPED_TRACE("round " + std::to_string(round) + (op ? " quick test" : " sweep"));
      if (j.app().st.intMeasStat != kReady) {
        j.instrument.clearFaults();
        HeaterOn(j);
        ASSERT_EQ(j.app().st.intMeasStat, kReady);
      }
      j.msg.clear();
      j.instrument.clearFaults();
      bool inject = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
      if (inject) {
        ++faults;
        sim::FaultKind kind = kinds[std::uniform_int_distribution<int>(0, 4)(rng)];
        int at = std::uniform_int_distribution<int>(1, kind == sim::FaultKind::WrongEcho ? 18 : 38)(rng);
        int offset = std::uniform_int_distribution<int>(0, 9)(rng);
        j.instrument.injectFault({kind, int(j.instrument.commands().size()) + offset, at});
      }
      if (op == 0)
        j.click("cmdMeasStart");
      else
        j.click(qt, "cmdTest");

      int st = j.app().st.intMeasStat;
      ASSERT_TRUE(st == kIdle || st == kReady) << "state " << st;
      auto shown = j.msg.texts();
      // A sweep over the curves before, not saved, asks first (answered Yes).
      if (op == 0 && !shown.empty() && shown[0] == kMeasureOverUnsavedCurves) shown.erase(shown.begin());
      if (st == kIdle) {
        ++faultsSeen;
        EXPECT_TRUE(inject) << "a fault nobody injected";
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], "Fix Connection with Kelvaro and Restart Measurement");
        EXPECT_FALSE(j.port.isOpen());
        EXPECT_EQ(j.buttonText("cmdMeasStart"), "Heater on!");
      } else {
        EXPECT_TRUE(shown.empty()) << shown[0];
        EXPECT_EQ(j.buttonText("cmdMeasStart"), "Measure Curve");
      }
    }
  }
  long after = ResidentKiB();
  EXPECT_GT(faultsSeen, 20) << "the random faults reach the link";
  EXPECT_LE(faultsSeen, faults);
  // Real growth per round would show as megabytes over 190 rounds; allocator
  // and font caches settle within the warm-up.
  // Under the address sanitizer the shadow memory, the quarantine (8 MB) and
  // the allocator's caches fill up over the rounds too: 23 to 32 MB were seen,
  // more on a busy machine. Leaks themselves are its leak check's job.
#ifdef __SANITIZE_ADDRESS__
  const long kBoundKiB = 64 * 1024;
#else
  const long kBoundKiB = 16 * 1024;
#endif
  EXPECT_LT(after - before, kBoundKiB) << "resident " << before << " KiB -> " << after << " KiB";
  RecordProperty("resident_before_kib", std::to_string(before));
  RecordProperty("resident_after_kib", std::to_string(after));
  std::printf("soak: %d faults injected, %d hit; resident %ld KiB -> %ld KiB\n", faults, faultsSeen, before, after);
}

}  // namespace
}  // namespace kelvaro::journey
