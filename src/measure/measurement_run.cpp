// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/measurement_run.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "measure/instrument_link.h"
#include "measure/compose_matrix.h"
#include "measure/resets.h"

namespace kelvaro {
namespace {

constexpr const char* kFixConnection = "Fix Connection with Kelvaro and Restart Measurement";
constexpr int kPollMs = 100;
// A little slack so that ten sleeps of 100 ms count as one second even when
// the clock's sum comes out a hair short.
constexpr double kSlack = 1e-6;

void FaultToGround(App& app) {
  app.warn(kFixConnection);
  GotoGroundState(app);
}

// Waits up to `seconds`, serving events as they arrive (at most 100 ms
// apart); ends as soon as intMeasStat is no longer `state`. The deadline is
// counted from the start, so waking early for events never stretches or
// shortens a wait (the heater ramp keeps its one-second steps).
void WaitWhileState(App& app, double seconds, int state) {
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

void Send(App& app, const std::string& cmd, bool& blnFault) { SndString(app, cmd, blnFault); }

double Now(App& app) { return app.sv.clock ? app.sv.clock->seconds() : 0; }

// The bar and the time beside it follow the progress: points done of the
// total while a sweep runs, the heater level otherwise.
void ShowProgress(App& app) {
  const SweepProgress& p = app.st.progress;
  auto& f = app.ui.Form1;
  auto& bar = f.ProgressBar1;
  if (p.measuring()) {
    bar.max = p.pointsTotal > 0 ? p.pointsTotal : 1;
    bar.value = p.pointsDone;
    bar.text = std::to_string(p.pointsDone) + " of " + std::to_string(p.pointsTotal);
    f.lblRemaining.caption = RemainingText(p.remaining);
    f.lblRemaining.visible = true;
  } else {
    bar.max = 100;
    bar.value = p.heaterPercent;
    bar.text.clear();
    f.lblRemaining.caption.clear();
    f.lblRemaining.visible = false;
  }
}

int PlannedPoints(const App& app) {
  int n = 0;
  while (n < kLiveRows && app.st.mx.marker(n) != 0) ++n;
  return n;
}

}  // namespace

std::string QuitQuestion(const App& app) {
  const bool heater = app.st.intMeasStat != kIdle;
  const bool curves = app.st.blnCurvesUnsaved && app.st.mx.marker(MeasurementMatrix::kLive) > 0;
  if (heater && curves)
    return "The heater is on and the measured curves have not been saved. Switch the heater off and quit?";
  if (heater) return "The heater is on. Switch it off and quit?";
  if (curves) return "The measured curves have not been saved. Quit anyway?";
  return {};
}

void SwitchHeaterOffForQuit(App& app) {
  if (app.st.intMeasStat == kIdle) return;
  bool blnFault = false;
  SetFilament(app, 0, blnFault);
  app.st.progress.heaterPercent = 0;
}

bool InMeasurementLoop(const App& app) { return app.st.intLoopsRunning > 0; }

void DoPing(App& app) {
  bool blnFault = false;
  // 1.
  SndSettings(app, blnFault);
  // 2. The ping's reading is no point: it only brings the measured supply
  // and the debug window up to date.
  if (!blnFault) {
    Send(app, kPingCommand, blnFault);
    if (!blnFault) {
      std::string result;
      RecString(app, result, blnFault);
      DecodeReading(app, result, blnFault);
    }
  }
  // 4.
  if (blnFault) {
    FaultToGround(app);
    return;
  }
  // 3.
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

void DoHeater(App& app) {
  MeasurementLoopScope loop(app);
  auto& st = app.st;
  auto& bar = app.ui.Form1.ProgressBar1;
  // 1. The ramp's target is the heater set-point of the plan's first point.
  // It is worked out without rebuilding the live block, so switching the
  // heater off or on again keeps the last sweep for saving.
  const double vf = FirstPointHeater(app);
  st.progress.phase = SweepProgress::Phase::Heating;
  bool blnFault = false;
  // 2.
  while ((st.intMeasStat == kHeating || st.intMeasStat == kFullHeat || st.intMeasStat == kHeaterOff) && !blnFault) {
    WaitWhileState(app, 1.0, kHeating);
    switch (st.intMeasStat) {
      case kHeating:
        bar.value += 10;
        if (bar.value >= 100) {
          bar.value = 100;
          st.intMeasStat = kReady;
        }
        break;
      case kFullHeat:
        bar.value = 100;
        st.intMeasStat = kReady;
        break;
      case kHeaterOff:
        bar.value = 0;
        st.intMeasStat = kIdle;
        break;
      default: break;
    }
    st.progress.heaterPercent = static_cast<int>(bar.value);
    CommandUpdate(app);
    SetFilament(app, bar.value * vf / 100, blnFault);
  }
  st.progress.phase = SweepProgress::Phase::Idle;
  // 3.
  if (blnFault) FaultToGround(app);
}

void MeasurePoint(App& app, int row, bool& blnFault) {
  if (blnFault) return;
  auto& st = app.st;
  // 3.
  app.processEvents();
  // 4. Apply the voltages and let the tube settle before measuring.
  const double delay = std::floor(st.meas.dblDelay);
  if (delay >= 1) {
    std::string cmd;
    ComposeMeasString(app, row, cmd, "20", blnFault);
    if (!blnFault) Send(app, cmd, blnFault);
    if (!blnFault) WaitWhileState(app, delay, kMeasuring);
  }
  // 5.
  if (blnFault) return;
  std::string cmd;
  ComposeMeasString(app, row, cmd, "10", blnFault);
  if (!blnFault) Send(app, cmd, blnFault);
  if (blnFault) return;
  // Time to read the traffic in the debug window.
  if (app.ui.frmCom.chkDebug.value) WaitWhileState(app, 3.0, kMeasuring);
  // 6.
  std::string result;
  RecString(app, result, blnFault);
  if (blnFault) return;
  st.mx(row, 0) = std::fabs(st.mx(row, 0));
  DeComposeString(app, row, result, blnFault);
}

void DoMeasurement(App& app) {
  MeasurementLoopScope loop(app);
  auto& st = app.st;
  bool blnFault = false;
  // 1.
  st.blnCompliance = false;
  ClearMeasData(app);
  ComposeMatrix(app);
  StartSweepProgress(st.progress, PlannedPoints(app), Now(app));
  ShowProgress(app);
  SndSettings(app, blnFault);
  // 2.
  for (int r = 0; r < kLiveRows && st.mx.marker(r) != 0; ++r) {
    if (blnFault || st.intMeasStat != kMeasuring) break;
    MeasurePoint(app, r, blnFault);
    if (blnFault) break;
    st.blnCurvesUnsaved = true;
    SweepPointDone(st.progress, Now(app));
    ShowProgress(app);
    Redraw(app);
  }
  EndSweepProgress(st.progress);
  ShowProgress(app);
  // 3. The end command follows a finished or aborted sweep; after a link
  // fault nothing more goes to the instrument.
  if (!blnFault) Send(app, kEndCommand, blnFault);
  // 4.
  if (blnFault) {
    FaultToGround(app);
    return;
  }
  // 5.
  if (st.intMeasStat != kMeasuring) return;
  // 6.
  CmdMeasStop_Click(app);
  if (app.ui.Form1.chkBeep.value) SoundEndBeeps(app);
}

void SoundEndBeeps(App& app) {
  if (!app.sv.tone) return;
  app.sv.tone->beep(2000, 150);
  if (app.sv.clock) app.sv.clock->sleepMs(15);
  app.sv.tone->beep(2000, 150);
}

void CmdMeasStart_Click(App& app) {
  auto& st = app.st;
  switch (st.intMeasStat) {
    case kIdle:
      // A click that arrives while a loop services events starts nothing.
      if (InMeasurementLoop(app)) return;
      st.intMeasStat = kHeating;
      DoPing(app);
      CommandUpdate(app);
      DoHeater(app);
      break;
    case kHeating:
      st.intMeasStat = kFullHeat;
      CommandUpdate(app);
      break;
    case kReady:
      if (InMeasurementLoop(app)) return;
      st.intMeasStat = kMeasuring;
      // Show "In Progress ..." and "Measuring!" while the sweep runs; without
      // this the button would go on reading "Measure Curve" until the end.
      CommandUpdate(app);
      DoMeasurement(app);
      CommandUpdate(app);
      break;
    default: break;
  }
}

void CmdMeasStop_Click(App& app) {
  auto& st = app.st;
  switch (st.intMeasStat) {
    case kHeating:
      st.intMeasStat = kHeaterOff;
      CommandUpdate(app);
      break;
    case kReady:
      if (InMeasurementLoop(app)) return;
      st.intMeasStat = kHeaterOff;
      DoHeater(app);
      CommandUpdate(app);
      break;
    case kMeasuring:
      st.intMeasStat = kReady;
      CommandUpdate(app);
      break;
    default: break;
  }
}

}  // namespace kelvaro
