// SPDX-License-Identifier: GPL-3.0-or-later
#include "lot/lot_run.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "link/command_strings.h"
#include "library/tube_presets.h"
#include "measure/compose_matrix.h"
#include "measure/instrument_link.h"
#include "windows/measure_controls.h"
#include "quicktest/quicktest_analysis.h"
#include "windows/quicktest_window_logic.h"
#include "windows/library_app_logic.h"
#include "windows/library_window_logic.h"
#include "windows/main_window_logic.h"

namespace kelvaro {
namespace {

// Below this on both channels the socket is taken as empty (mA).
constexpr double kNoCurrentMa = 0.02;

bool IsNumber(const std::string& s) {
  return !s.empty() && s.size() < 12 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Volts(double v) { return FieldText(Decimals(v, 2)) + " V"; }

// Waits `seconds` while serving events; ends early when `stop` is set.
void WarmUp(App& app, double seconds, const bool& stop) {
  if (!app.sv.clock || seconds <= 0) return;
  IClock& clock = *app.sv.clock;
  const double start = clock.seconds();
  while (!stop && clock.seconds() - start < seconds) {
    if (app.sv.pump)
      app.sv.pump->serveEventsFor(clock, 100);
    else
      clock.sleepMs(100);
  }
}

}  // namespace

std::string NextLotLabel(library::Library& lib, const std::string& type, const std::string& prefix) {
  if (prefix.empty()) return lib.NextLabel(type);
  long long highest = 0;
  for (const auto& t : lib.Tubes()) {
    if (t.type != type || t.label.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = t.label.substr(prefix.size());
    if (IsNumber(rest)) highest = std::max(highest, std::stoll(rest));
  }
  return prefix + std::to_string(highest + 1);
}

LotRun::LotRun(App& app, LotPlan plan) : app_(app), plan_(std::move(plan)) {}

bool LotRun::start() {
  std::vector<library::Preset> presets;
  if (!WithLibrary(app_, [&](library::Library& lib) { presets = library::AllPresets(&lib); })) return false;
  const library::Preset* p = library::FindPreset(presets, plan_.type);
  if (!p) {
    app_.warn("There is no preset of the tube type " + plan_.type + "; choose a type the quick test knows.");
    return false;
  }
  preset_ = *p;
  plan_.type = p->name;
  if (plan_.tolerance >= 0) tol_.setAll(plan_.tolerance);
  // The quick-test window of the preset's kind gets its settings and
  // nominal values (its centre is also the socket probe's point).
  if (!ChooseQuickTestPreset(app_, kind(), preset_.name)) return false;
  if (plan_.test == LotTest::QuickTest) {
    // The main window's heater at the type's voltage.
    app_.st.qt.intQTtype = kind() == library::QuickKind::Triode ? 1 : 2;
    auto& f = app_.ui.Form1;
    TextBox* heater = f.lblNameConst1.caption == "Vh"                       ? &f.txtConst1
                      : f.lblNameConst2.caption == "Vh" && f.txtConst2.visible ? &f.txtConst2
                                                                              : nullptr;
    if (heater && preset_.vf > 0) {
      heater->text = FieldText(preset_.vf);
      ProcessFields(app_);
    }
    if (kind() == library::QuickKind::Triode) {
      app_.ui.frmQTtriode.tol = tol_;
      UpdateFieldsTriode(app_);
    } else {
      app_.ui.frmQTpentode.tol = tol_;
      UpdateFieldsPentode(app_);
    }
  }
  started_ = true;
  note_.clear();
  return true;
}

std::string LotRun::prompt() const {
  if (finished_ || !started_) return {};
  std::string of = plan_.count > 0 ? " of " + std::to_string(plan_.count) : std::string();
  std::string before = justSaved_.empty() ? std::string() : "Remove " + justSaved_ + ". ";
  return before + "Insert tube " + std::to_string(position_) + of + " (" + plan_.type +
         ") and press Enter; s skips it, q finishes the lot.";
}

bool LotRun::allPassed() const {
  return std::all_of(tubes_.begin(), tubes_.end(), [](const LotTube& t) { return t.pass(); });
}

std::vector<std::string> LotRun::conditions() const {
  std::vector<std::string> out;
  const auto& q = app_.st.qt;
  if (plan_.test == LotTest::Sweep) {
    out.push_back("Sweep of the set-up in use, heater " + Volts(FirstPointHeater(app_)));
    return out;
  }
  if (kind() == library::QuickKind::Triode) {
    out.push_back("Triode quick test: Va1 " + Volts(q.dblQTTVa1) + " +/- " + FieldText(Decimals(q.dblQTTVa1Proc, 2)) +
                  " %, Va2 " + Volts(q.dblQTTVa2) + ", Vg " + Volts(q.dblQTTVg) + " +/- " +
                  FieldText(Decimals(q.dblQTTVgProc, 2)) + " %, Vh " + Volts(FirstPointHeater(app_)));
    out.push_back("Nominal: Ia " + FieldText(q.dblQTTIa1Nom) + " mA, Ra " + FieldText(q.dblQTTRaNom) + " kohm, gm " +
                  FieldText(q.dblQTTGmNom) + " mA/V, mu " + FieldText(q.dblQTTMuNom));
  } else {
    out.push_back("Pentode quick test: Va " + Volts(q.dblQTPVa) + ", Vs " + Volts(q.dblQTPVs) + ", Vg " +
                  Volts(q.dblQTPVg) + ", steps " + FieldText(Decimals(q.dblQTPVaProc, 2)) + " %, Vh " +
                  Volts(FirstPointHeater(app_)));
    out.push_back("Nominal: Ia " + FieldText(q.dblQTPIaNom) + " mA, Is " + FieldText(q.dblQTPIsNom) + " mA, Ra " +
                  FieldText(q.dblQTPRaNom) + " kohm, gm " + FieldText(q.dblQTPGmNom) + " mA/V");
  }
  std::string t = "Tolerance (% of nominal): Ia " + FieldText(tol_.ia);
  if (kind() == library::QuickKind::Pentode) t += ", Is " + FieldText(tol_.is);
  t += ", Ra " + FieldText(tol_.ra) + ", gm " + FieldText(tol_.gm) + ", mu " + FieldText(tol_.mu);
  out.push_back(t);
  return out;
}

void LotRun::stop() {
  if (finished_) return;
  stopped_ = true;
  // As the main window's Abort: a sweep or quick test ends after its point,
  // a ramp switches the heater off.
  if (app_.st.intMeasStat == kMeasuring || app_.st.intMeasStat == kHeating) StopMeasurement(app_);
  if (!InMeasurementLoop(app_)) finish();
}

void LotRun::answer(LotAnswer a) {
  // Answers that arrive while a tube is being measured (a second press of
  // "Next tube") are not for this prompt.
  if (finished_ || !started_ || InMeasurementLoop(app_)) return;
  note_.clear();
  justSaved_.clear();
  if (a == LotAnswer::Finish) {
    finish();
    return;
  }
  if (a == LotAnswer::Skip) {
    ++skipped_;
    note_ = "Tube " + std::to_string(position_) + " skipped.";
  } else {
    if (onInsert) onInsert();
    auto halted = [this] {
      if (interrupted && interrupted()) stopped_ = true;
      return stopped_;
    };
    bool ok = heat() && !halted() && probe();
    if (ok && !halted()) {
      ok = runTest();
      if (ok && !halted()) {
        LotTube t;
        t.position = position_;
        if (save(t)) {
          note_ = t.label + ": " + (t.verdict.graded ? VerdictText(t.verdict) : std::string("saved"));
          justSaved_ = t.label;
          tubes_.push_back(std::move(t));
        }
      }
    }
    heaterOff();
    if (onRemove) onRemove();
    if (stopped_ || !failure_.empty()) {
      finish();
      return;
    }
    // An empty socket: the same place is asked for again.
    if (!ok) return;
  }
  ++position_;
  if (plan_.count > 0 && position_ > plan_.count) finish();
}

bool LotRun::heat() {
  auto& st = app_.st;
  HeaterOn(app_);
  if (st.intMeasStat != kReady) {
    if (!stopped_) failure_ = "the heater could not be switched on; the link to the instrument failed";
    return false;
  }
  WarmUp(app_, plan_.warmUpSeconds, stopped_);
  return !stopped_;
}

bool LotRun::probe() {
  TakeMeasureSettings(app_);
  auto& mx = app_.st.mx;
  // Row 0 (and the end mark in row 1) are borrowed from the live block.
  double keep[2][MeasurementMatrix::kCols];
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < MeasurementMatrix::kCols; ++c) keep[r][c] = mx(r, c);
  // The probe is the type's own operating point (the centre of its quick
  // test), which any tube of the type is rated for and conducts at; a low
  // anode voltage with the grid at 0 V would find some types cut off.
  const auto& q = app_.st.qt;
  const bool triode = kind() == library::QuickKind::Triode;
  mx(0, 0) = -1;
  mx(0, 1) = mx(0, 2) = 0;
  mx(0, 3) = FirstPointHeater(app_);
  mx(0, 4) = triode ? q.dblQTTVg : q.dblQTPVg;
  mx(0, 5) = triode ? q.dblQTTVa2 : q.dblQTPVs;
  mx(0, 6) = triode ? q.dblQTTVa1 : q.dblQTPVa;
  mx(1, 0) = 0;
  bool blnFault = false;
  {
    MeasurementLoopScope loop(app_);
    MeasurePoint(app_, 0, blnFault);
    if (!blnFault) SndString(app_, kEndCommand, blnFault);
  }
  const double ia = mx(0, 1), is = mx(0, 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < MeasurementMatrix::kCols; ++c) mx(r, c) = keep[r][c];
  if (blnFault) {
    app_.warn("Fix Connection with Kelvaro and Restart Measurement");
    GotoGroundState(app_);
    failure_ = "the link to the instrument failed";
    return false;
  }
  if (std::fabs(ia) < kNoCurrentMa && std::fabs(is) < kNoCurrentMa) {
    ++empty_;
    note_ = kLotNoTube;
    return false;
  }
  return true;
}

bool LotRun::runTest() {
  auto& st = app_.st;
  if (plan_.test == LotTest::Sweep) {
    StartSweep(app_);
  } else {
    const QuickTestKind k = kind() == library::QuickKind::Triode ? QuickTestKind::Triode : QuickTestKind::Pentode;
    SetQuickTestLabel(app_, k, "");
    StartQuickTest(app_, k);
  }
  if (st.intMeasStat == kIdle && !stopped_) {
    failure_ = "the link to the instrument failed";
    return false;
  }
  return st.intMeasStat == kReady;
}

void LotRun::heaterOff() {
  if (app_.st.intMeasStat == kReady) StopMeasurement(app_);
}

bool LotRun::save(LotTube& t) {
  t.takenAt = library::NowText();
  std::string problem;
  library::QuickTest q;
  library::Measurement m;
  if (plan_.test == LotTest::QuickTest) {
    const bool triode = kind() == library::QuickKind::Triode;
    const auto& result = triode ? app_.ui.frmQTtriode.result : app_.ui.frmQTpentode.result;
    t.result = result;
    t.verdict = GradeQuickTest(result.figures, tol_);
    if (!library::QuickTestFromApp(app_, kind(), q, problem)) {
      failure_ = problem;
      return false;
    }
  } else if (!library::MeasurementFromApp(app_, m, problem)) {
    failure_ = problem;
    return false;
  }
  const bool ok = WithLibrary(app_, [&](library::Library& lib) {
    t.label = NextLotLabel(lib, plan_.type, plan_.labelPrefix);
    q.takenAt = m.takenAt = t.takenAt;
    if (plan_.test == LotTest::QuickTest)
      lib.SaveQuickTest(plan_.type, t.label, preset_.sections, std::move(q));
    else
      lib.SaveMeasurement(plan_.type, t.label, preset_.sections, std::move(m));
  });
  if (!ok) {
    failure_ = "the tube could not be saved to the library";
    return false;
  }
  // The quick-test window's report names this tube now.
  auto& ui = app_.ui;
  if (plan_.test == LotTest::QuickTest) {
    (kind() == library::QuickKind::Triode ? ui.frmQTtriode.strLabel : ui.frmQTpentode.strLabel) = t.label;
  }
  return true;
}

void LotRun::finish() {
  if (finished_) return;
  heaterOff();
  finished_ = true;
  if (plan_.matchSize > 0 && plan_.test == LotTest::QuickTest && !tubes_.empty()) {
    LibraryWindowState s;
    s.matchType = plan_.type;
    s.matchKind = kind();
    s.matchSize = plan_.matchSize;
    s.matchTolerance = plan_.matchTolerance;
    LibraryRunMatch(app_, s);
    if (s.matched) {
      sets_.done = true;
      sets_.outcome = s.match;
      sets_.lines = LibraryMatchLines(s);
    }
  }
}

}  // namespace kelvaro
