// SPDX-License-Identifier: GPL-3.0-or-later
// A lot test: a box of tubes of one type measured one after the other, each
// graded against the type's nominal figures, saved to the library under a
// label of its own and, at the end, matched into pairs or quads. The same
// run serves the Lot window and `kelvaro-cli lot`: the front end shows
// prompt() and passes the user's answer to answer().
//
// Each tube: the heater ramp (and a warm-up), the socket probed at the
// type's operating point (no current: "no tube in the socket", nothing
// saved, the same prompt again), the test with the program's own quick-test or sweep run, the
// verdict, the save, the heater off. The probe comes after the ramp because
// a cold cathode draws nothing, tube or no tube.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "library/library_app.h"
#include "quicktest/quicktest_grading.h"
#include "windows/app.h"

namespace kelvaro {

enum class LotTest { QuickTest, Sweep };

struct LotPlan {
  std::string type;                // a preset's name or alias
  LotTest test = LotTest::QuickTest;  // the quick test of the preset's kind, or a sweep
  int count = 0;                   // tubes in the lot; 0: until the user finishes
  double tolerance = -1;           // % for every graded figure; below 0: each its own default
  std::string labelPrefix;         // labels prefix + next free number ("BOX7-1")
  int matchSize = 0;               // 0: no matching; 2 pairs, 4 quads
  double matchTolerance = 5;       // largest spread of a set, % (as `match`)
  double warmUpSeconds = 0;        // after the ramp, before the probe
};

enum class LotAnswer { Next, Skip, Finish };

struct LotTube {
  int position = 0;  // 1-based place in the box
  std::string label;
  std::string takenAt;
  QuickTestResult result;   // what the quick test found (not valid for a sweep)
  QuickTestVerdict verdict;  // graded figures and reasons
  bool pass() const { return !verdict.graded || verdict.pass; }
};

// Pairs or quads of the type, as `kelvaro-cli match` gives them.
struct LotSets {
  bool done = false;
  library::MatchOutcome outcome;
  std::vector<std::string> lines;  // as the Library window shows them
};

inline constexpr const char* kLotNoTube = "no tube in the socket";

class LotRun {
 public:
  LotRun(App& app, LotPlan plan);

  // Before the first tube: the type's preset into the quick-test window (or
  // the sweep's set-up, which the caller has opened) and the library. False
  // after a message.
  bool start();

  // What the user is asked now; "" once the lot has finished.
  std::string prompt() const;
  bool finished() const { return finished_; }
  // The answer to the prompt: Next measures the tube in the socket.
  void answer(LotAnswer a);
  // Stop now (the Lot window's Stop, Ctrl-C): a test in progress ends after
  // its point and that tube is not saved; every tube done so far is kept.
  void stop();

  const LotPlan& plan() const { return plan_; }
  const library::Preset& preset() const { return preset_; }
  const std::vector<LotTube>& tubes() const { return tubes_; }
  int skipped() const { return skipped_; }
  int emptySockets() const { return empty_; }
  // Why the lot ended early ("" when it did not): a link fault or the library.
  const std::string& failure() const { return failure_; }
  // The last thing that happened, for the front end to show.
  const std::string& note() const { return note_; }
  const LotSets& sets() const { return sets_; }
  const QTTolerances& tolerances() const { return tol_; }
  bool allPassed() const;
  // The test conditions in words, for the report.
  std::vector<std::string> conditions() const;

  // Called when a tube is to go in and when it has come out (the simulated
  // instrument plays the box through these).
  std::function<void()> onInsert, onRemove;
  // Asked after each step: true stops the lot as stop() does (Ctrl-C, whose
  // handler can only abort the running test).
  std::function<bool()> interrupted;

 private:
  bool heat();
  bool probe();
  bool runTest();
  void heaterOff();
  bool save(LotTube& t);
  void finish();
  library::QuickKind kind() const { return preset_.kind; }

  App& app_;
  LotPlan plan_;
  library::Preset preset_;
  QTTolerances tol_;
  std::vector<LotTube> tubes_;
  int position_ = 1;
  int skipped_ = 0, empty_ = 0;
  bool started_ = false, finished_ = false, stopped_ = false;
  std::string failure_, note_;
  std::string justSaved_;  // the tube to take out before the next goes in
  LotSets sets_;
};

// prefix + one more than the highest number that follows the prefix in a
// label of the type ("BOX7-" after BOX7-1 and BOX7-3: "BOX7-4").
std::string NextLotLabel(library::Library& lib, const std::string& type, const std::string& prefix);

}  // namespace kelvaro
