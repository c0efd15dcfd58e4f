// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/measurement_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "measure/instrument_link.h"
#include "measure/compose_matrix.h"
#include "measure/resets.h"
#include "measure/tube_guard.h"

namespace kelvaro {
namespace {

constexpr const char* kFixConnection = "Fix Connection with Kelvaro and Restart Measurement";
constexpr int kPollMs = 100;
// A little slack so that ten sleeps of 100 ms count as one second even when
// the clock's sum comes out a hair short.
constexpr double kSlack = 1e-6;

void FaultToGround(MeasurementSession& s, SweepEvents& events) {
  s.warn(kFixConnection);
  GotoGroundState(s, events);
}

// Waits up to `seconds`, serving events as they arrive (at most 100 ms
// apart); ends as soon as intMeasStat is no longer `state`. The deadline is
// counted from the start, so waking early for events never stretches or
// shortens a wait (the heater ramp keeps its one-second steps).
void WaitWhileState(MeasurementSession& app, double seconds, int state) {
  IClock& clock = *app.sv.clock;
  const double start = clock.seconds();
  for (;;) {
    const double left = seconds - (clock.seconds() - start);
    if (app.st.intMeasStat != state || left <= kSlack) break;
    const int ms = std::clamp(static_cast<int>(std::ceil(left * 1000 - 1e-6)), 1, kPollMs);
    if (app.sv.pump)
      app.sv.pump->serveEventsFor(clock, ms);
    else
      clock.sleepMs(ms);
  }
}

void Send(MeasurementSession& app, const std::string& cmd, bool& blnFault) { SndString(app, cmd, blnFault); }

double Now(MeasurementSession& app) { return app.sv.clock ? app.sv.clock->seconds() : 0; }

int PlannedPoints(const MeasurementSession& app) {
  int n = 0;
  while (n < kLiveRows && app.st.mx.marker(n) != 0) ++n;
  return n;
}

}  // namespace

std::string QuitQuestion(const MeasurementSession& app) {
  const bool heater = app.st.intMeasStat != kIdle;
  const bool curves = app.st.blnCurvesUnsaved && app.st.mx.marker(MeasurementMatrix::kLive) > 0;
  if (heater && curves)
    return "The heater is on and the measured curves have not been saved. Switch the heater off and quit?";
  if (heater) return "The heater is on. Switch it off and quit?";
  if (curves) return "The measured curves have not been saved. Quit anyway?";
  return {};
}

void SwitchHeaterOffForQuit(MeasurementSession& app) {
  if (app.st.intMeasStat == kIdle) return;
  bool blnFault = false;
  SetFilament(app, 0, blnFault);
  app.st.progress.heaterPercent = 0;
}

bool InMeasurementLoop(const MeasurementSession& app) { return app.st.intLoopsRunning > 0; }

void DoPing(MeasurementSession& app, SweepEvents& events) {
  bool blnFault = false;
  // The list entries first, so the ping is answered with the chosen ranges.
  SndSettings(app, blnFault);
  // The ping's reading is no point: it only brings the measured supply
  // and the debug window up to date.
  if (!blnFault) {
    Send(app, kPingCommand, blnFault);
    if (!blnFault) {
      std::string result;
      RecString(app, result, blnFault);
      DecodeReading(app, result, blnFault);
    }
  }
  // A link fault leaves the instrument alone and the program at rest.
  if (blnFault) {
    FaultToGround(app, events);
    return;
  }
  // A measured supply outside 17 .. 22 V is not believed.
  double v = app.st.dblVsupMeas;
  if (!(v >= 17)) {
    app.warn("Supply voltage too low, Vsup set to default 19.0 V");
    app.st.dblVsup = 19.0;
  } else if (v > 22) {
    app.warn("Supply voltage too high, Vsup set to default 19.0 V");
    app.st.dblVsup = 19.0;
  } else {
    app.st.dblVsup = v;
  }
}

void RunHeaterRamp(MeasurementSession& app, SweepEvents& events) {
  MeasurementLoopScope loop(app);
  auto& st = app.st;
  // The level reached, in percent; the bar shows it.
  int& level = st.progress.heaterPercent;
  // The ramp's target is the heater set-point of the plan's first point.
  // It is worked out without rebuilding the live block, so switching the
  // heater off or on again keeps the last sweep for saving.
  const double vf = FirstPointHeater(app);
  // A heater the set-up would take over its limit is not switched on.
  if (st.intMeasStat == kHeating) {
    st.protect.heaterRefused = false;
    const TubeLimits limits = LimitsInForce(st.protect, st.meas.intMeasType, st.run.pmax);
    const std::string refusal = HeaterRefusal(HighestHeater(st.meas), limits);
    if (!refusal.empty()) {
      st.protect.heaterRefused = true;
      app.warn(refusal);
      st.intMeasStat = kIdle;
      events.stateChanged(app);
      return;
    }
  }
  st.progress.phase = SweepProgress::Phase::Heating;
  bool blnFault = false;
  while ((st.intMeasStat == kHeating || st.intMeasStat == kFullHeat || st.intMeasStat == kHeaterOff) && !blnFault) {
    WaitWhileState(app, 1.0, kHeating);
    switch (st.intMeasStat) {
      case kHeating:
        level += 10;
        if (level >= 100) {
          level = 100;
          st.intMeasStat = kReady;
        }
        break;
      case kFullHeat:
        level = 100;
        st.intMeasStat = kReady;
        break;
      case kHeaterOff:
        level = 0;
        st.intMeasStat = kIdle;
        break;
      default: break;
    }
    events.progressChanged(app);
    events.stateChanged(app);
    SetFilament(app, level * vf / 100, blnFault);
    if (!blnFault) events.heaterLevel(app, st.progress);
  }
  st.progress.phase = SweepProgress::Phase::Idle;
  // A link fault ends the ramp at rest.
  if (blnFault) FaultToGround(app, events);
}

void MeasurePoint(MeasurementSession& app, int row, bool& blnFault) {
  if (blnFault) return;
  auto& st = app.st;
  // Let the windows run before each point, so Abort is seen between points.
  app.processEvents();
  // Apply the voltages and let the tube settle before measuring.
  const double delay = std::floor(st.meas.dblDelay);
  if (delay >= 1) {
    std::string cmd;
    ComposeMeasString(app, row, cmd, "20", blnFault);
    if (!blnFault) Send(app, cmd, blnFault);
    if (!blnFault) WaitWhileState(app, delay, kMeasuring);
  }
  if (blnFault) return;
  std::string cmd;
  ComposeMeasString(app, row, cmd, "10", blnFault);
  if (!blnFault) Send(app, cmd, blnFault);
  if (blnFault) return;
  // Time to read the traffic in the debug window.
  if (st.run.debugWait) WaitWhileState(app, 3.0, kMeasuring);
  // The result, decoded into the point.
  std::string result;
  RecString(app, result, blnFault);
  if (blnFault) return;
  st.mx(row, 0) = std::fabs(st.mx(row, 0));
  DeComposeString(app, row, result, blnFault);
}

namespace {

// Rows from `from` on that are still pending points of curve `curve`.
int PendingOfCurve(const MeasurementMatrix& mx, int from, int curve) {
  int n = 0;
  while (from + n < kLiveRows && mx.marker(from + n) == -curve) ++n;
  return n;
}

// Takes rows from..from+n-1 out of the live block; the rows after move up.
void RemoveRows(MeasurementMatrix& mx, std::vector<int>& index, int from, int n) {
  int end = from;
  while (end < kLiveRows && mx.marker(end) != 0) ++end;
  for (int r = from; r + n < end; ++r)
    for (int c = 0; c < MeasurementMatrix::kCols; ++c) mx(r, c) = mx(r + n, c);
  for (int r = std::max(from, end - n); r < end; ++r) mx(r, 0) = 0;
  index.erase(index.begin() + from, index.begin() + std::min<int>(end, from + n));
}

// Position of every planned row in its curve, before anything is left out.
std::vector<int> PlannedIndex(const MeasurementMatrix& mx) {
  std::vector<int> index;
  for (int r = 0, k = 0; r < kLiveRows && mx.marker(r) != 0; ++r) {
    k = r > 0 && mx.marker(r) == mx.marker(r - 1) ? k + 1 : 0;
    index.push_back(k);
  }
  return index;
}

// The tube guard of one run: what it leaves out, and the points it has seen.
class RunGuard {
 public:
  RunGuard(MeasurementSession& app, SkipMode mode)
      : mx_(app.st.mx), mode_(mode),
        limits_(LimitsInForce(app.st.protect, app.st.meas.intMeasType, app.st.run.pmax)),
        on_(limits_.guardsPoints()) {
    if (on_) index_ = PlannedIndex(mx_);
  }
  const TubeLimits& limits() const { return limits_; }

  // True when row r may be measured; otherwise it (and the rest of its
  // curve, when that rises towards the limit) is left out, and row r then
  // holds the next point to look at.
  bool allows(int r, int& leftOut) {
    if (!on_) return true;
    GuardPlanned next{-mx_.marker(r), index_[r], mx_(r, 3), mx_(r, 4), mx_(r, 5), mx_(r, 6)};
    const GuardVerdict v = GuardNextPoint(next, measured_, limits_);
    planned_ = next;
    if (v.over == LimitKind::None) return true;
    leftOut = leaveOut(r, v.restOfCurve ? PendingOfCurve(mx_, r, next.curve) : 1, v.over);
    return false;
  }

  // After row r was measured: a point over a limit ends its curve.
  // Returns the points left out.
  int measured(int r) {
    if (!on_) return 0;
    const int curve = mx_.marker(r);
    // Set-points as planned (allows() saw them just before); voltage
    // correction has replaced Va and Vs in the row by the voltages read
    // back, which the load is worked out from.
    const GuardPlanned& p = planned_;
    GuardMeasured m{curve, index_[r], p.vf, p.vg, p.vs, p.va, mx_(r, 1), mx_(r, 2), mx_(r, 6), mx_(r, 5)};
    measured_.push_back(m);
    const LimitKind over = OverLimit(LoadOf(m), limits_);
    return over == LimitKind::None ? 0 : leaveOut(r + 1, PendingOfCurve(mx_, r + 1, curve), over);
  }

  const std::array<int, 4>& skipped() const { return skipped_; }
  // Rows a quick test keeps in place but does not measure.
  bool keptOut(int r) const {
    return std::find(pendingLeftOut_.begin(), pendingLeftOut_.end(), r) != pendingLeftOut_.end();
  }

 private:
  int leaveOut(int r, int n, LimitKind why) {
    if (n <= 0) return 0;
    skipped_[static_cast<int>(why)] += n;
    if (mode_ == SkipMode::Remove) {
      RemoveRows(mx_, index_, r, n);
      return n;
    }
    // Kept in place for the analysis: pending, no currents, and passed over.
    for (int k = r; k < r + n; ++k) {
      mx_(k, 1) = mx_(k, 2) = 0;
      pendingLeftOut_.push_back(k);
    }
    return n;
  }

  MeasurementMatrix& mx_;
  SkipMode mode_;
  TubeLimits limits_;
  bool on_;
  std::vector<int> index_;
  std::vector<GuardMeasured> measured_;
  GuardPlanned planned_;
  std::vector<int> pendingLeftOut_;
  std::array<int, 4> skipped_{};
};

double HighestPlannedHeater(const MeasurementMatrix& mx) {
  double v = 0;
  for (int r = 0; r < kLiveRows && mx.marker(r) != 0; ++r) v = std::max(v, mx(r, 3));
  return v;
}

// The main sweep: its points count as unsaved curves and as progress, and
// the plot follows each one; everything goes on to the caller's events.
class MainSweepEvents : public SweepEvents {
 public:
  explicit MainSweepEvents(SweepEvents& outer) : outer_(outer) {}
  void pointMeasured(MeasurementSession& s, int row) override {
    s.st.blnCurvesUnsaved = true;
    SweepPointDone(s.st.progress, Now(s));
    outer_.progressChanged(s);
    Redraw(s);
    outer_.pointMeasured(s, row);
  }
  void finished(MeasurementSession& s) override {
    EndSweepProgress(s.st.progress);
    outer_.progressChanged(s);
    outer_.finished(s);
  }
  void curveEnded(MeasurementSession& s, int curve) override { outer_.curveEnded(s, curve); }
  void message(MeasurementSession& s, const std::string& text) override { outer_.message(s, text); }
  void heaterLevel(MeasurementSession& s, const SweepProgress& p) override { outer_.heaterLevel(s, p); }
  void failed(MeasurementSession& s) override { outer_.failed(s); }
  void stateChanged(MeasurementSession& s) override { outer_.stateChanged(s); }
  void progressChanged(MeasurementSession& s) override { outer_.progressChanged(s); }

 private:
  SweepEvents& outer_;
};

}  // namespace

SweepOutcome RunSweep(MeasurementSession& app, SweepEvents& events, SkipMode skip) {
  auto& st = app.st;
  st.protect.heaterRefused = false;
  st.protect.skipped = {};
  st.protect.lastNotice.clear();
  RunGuard guard(app, skip);
  const std::string refusal = HeaterRefusal(HighestPlannedHeater(st.mx), guard.limits());
  if (!refusal.empty()) {
    st.protect.heaterRefused = true;
    app.warn(refusal);
    events.finished(app);
    return SweepOutcome::Refused;
  }
  bool blnFault = false;
  SndSettings(app, blnFault);
  // Points left out are no longer part of the sweep's count.
  auto fewer = [&st](int n) {
    if (n > 0 && st.progress.measuring()) st.progress.pointsTotal = std::max(st.progress.pointsDone, st.progress.pointsTotal - n);
  };
  // The points in plan order until the plan ends, Abort or a fault.
  for (int r = 0; r < kLiveRows && st.mx.marker(r) != 0;) {
    if (blnFault || st.intMeasStat != kMeasuring) break;
    const int curve = std::abs(st.mx.marker(r));
    if (guard.keptOut(r)) {
      ++r;
      continue;
    }
    int leftOut = 0;
    if (!guard.allows(r, leftOut)) {
      fewer(leftOut);
      if (r >= kLiveRows || std::abs(st.mx.marker(r)) != curve) events.curveEnded(app, curve);
      continue;
    }
    MeasurePoint(app, r, blnFault);
    if (blnFault) break;
    fewer(guard.measured(r));
    events.pointMeasured(app, r);
    ++r;
    if (r >= kLiveRows || std::abs(st.mx.marker(r)) != curve) events.curveEnded(app, curve);
  }
  events.finished(app);
  // The end command follows a finished or aborted run; after a link fault
  // nothing more goes to the instrument.
  if (!blnFault) Send(app, kEndCommand, blnFault);
  // A link fault: rest, with the message.
  if (blnFault) {
    FaultToGround(app, events);
    events.failed(app);
    return SweepOutcome::Failed;
  }
  st.protect.skipped = guard.skipped();
  st.protect.lastNotice = SkippedNotice(guard.skipped(), guard.limits());
  if (!st.protect.lastNotice.empty()) events.message(app, st.protect.lastNotice);
  // Aborted: the state already says where the run ended.
  if (st.intMeasStat != kMeasuring) return SweepOutcome::Aborted;
  // Finished: the heater stays on, ready for the next run.
  StopMeasurement(app, events);
  if (st.run.endBeep) SoundEndBeeps(app);
  return SweepOutcome::Finished;
}

void DoMeasurement(MeasurementSession& app, SweepEvents& outer) {
  MeasurementLoopScope loop(app);
  auto& st = app.st;
  // Every sweep starts from an empty live block and a fresh plan.
  st.blnCompliance = false;
  ClearMeasData(app);
  ComposeMatrix(app);
  StartSweepProgress(st.progress, PlannedPoints(app), Now(app));
  outer.progressChanged(app);
  MainSweepEvents events(outer);
  const SweepOutcome outcome = RunSweep(app, events, SkipMode::Remove);
  if (outcome == SweepOutcome::Refused) {
    // Refused before anything was sent: back to ready, the heater as it was.
    st.intMeasStat = kReady;
    return;
  }
  // The picture drawn point by point leaves out what needs the whole
  // family (the labels at the curves' ends): once in full at the end.
  if (!st.graph.blnClassicColors && st.intMeasStat != kMeasuring) Redraw(app);
}

void SoundEndBeeps(MeasurementSession& app) {
  if (!app.sv.tone) return;
  app.sv.tone->beep(2000, 150);
  if (app.sv.clock) app.sv.clock->sleepMs(15);
  app.sv.tone->beep(2000, 150);
}

void HeaterOn(MeasurementSession& app, SweepEvents& events) {
  auto& st = app.st;
  // A click that arrives while a loop services events starts nothing.
  if (st.intMeasStat != kIdle || InMeasurementLoop(app)) return;
  st.intMeasStat = kHeating;
  DoPing(app, events);
  events.stateChanged(app);
  RunHeaterRamp(app, events);
}

void StartSweep(MeasurementSession& app, SweepEvents& events) {
  auto& st = app.st;
  if (st.intMeasStat != kReady || InMeasurementLoop(app)) return;
  st.intMeasStat = kMeasuring;
  // Show "In Progress ..." and "Measuring!" while the sweep runs; without
  // this the button would go on reading "Measure Curve" until the end.
  events.stateChanged(app);
  DoMeasurement(app, events);
  events.stateChanged(app);
}

void StopMeasurement(MeasurementSession& app, SweepEvents& events) {
  auto& st = app.st;
  switch (st.intMeasStat) {
    case kHeating:
      st.intMeasStat = kHeaterOff;
      events.stateChanged(app);
      break;
    case kReady:
      if (InMeasurementLoop(app)) return;
      st.intMeasStat = kHeaterOff;
      RunHeaterRamp(app, events);
      events.stateChanged(app);
      break;
    case kMeasuring:
      st.intMeasStat = kReady;
      events.stateChanged(app);
      break;
    default: break;
  }
}

void SetHeaterLevel(MeasurementSession& app, SweepEvents& events, int percent) {
  app.st.progress.heaterPercent = percent;
  events.progressChanged(app);
}

void JumpToFullHeat(MeasurementSession& app, SweepEvents& events) {
  app.st.intMeasStat = kFullHeat;
  events.stateChanged(app);
}

}  // namespace kelvaro
