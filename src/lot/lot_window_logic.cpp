// SPDX-License-Identifier: GPL-3.0-or-later
#include "lot/lot_window_logic.h"

#include "common/number_text.h"
#include "common/text_file.h"
#include "quicktest/quicktest_report.h"
#include "windows/library_window_logic.h"

namespace kelvaro {
namespace {

bool Number(App& app, const TextBox& box, const char* what, double lo, double hi, double& v) {
  if (box.text.empty()) return true;
  if (!ParseNumber(box.text, v) || v < lo || v > hi) {
    app.warn(std::string(what) + " must be a number from " + FieldText(lo) + " to " + FieldText(hi) + ".");
    return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "\n" : "") + v[i];
  return s;
}

}  // namespace

void LotWindow_Load(App& app, LotWindowState& s) {
  auto& w = s.w;
  w.window.loaded = true;
  w.cboType.items.clear();
  for (auto kind : {library::QuickKind::Triode, library::QuickKind::Pentode})
    for (const auto& n : QuickTestPresetNames(app, kind)) w.cboType.items.push_back(n);
  if (w.cboType.listIndex < 0 && !w.cboType.items.empty()) w.cboType.select(0);
  w.cboMatch.items = {"no matching", "pairs", "quads"};
  if (w.cboMatch.listIndex < 0) w.cboMatch.select(0);
  LotShow(s);
}

bool LotCmdStart_Click(App& app, LotWindowState& s) {
  auto& w = s.w;
  if (s.run && !s.run->finished()) return false;
  LotPlan plan;
  plan.type = w.cboType.text();
  plan.test = w.optSweep.value ? LotTest::Sweep : LotTest::QuickTest;
  double count = 0, tol = -1, matchTol = 5;
  if (!Number(app, w.txtCount, "The number of tubes", 0, 100000, count)) return false;
  if (!Number(app, w.txtTolerance, "The tolerance", 0, 100, tol)) return false;
  if (!Number(app, w.txtMatchTolerance, "The spread of a matched set", 0, 100, matchTol)) return false;
  plan.count = static_cast<int>(count);
  plan.tolerance = w.txtTolerance.text.empty() ? -1 : tol;
  plan.labelPrefix = w.txtPrefix.text;
  plan.matchSize = w.cboMatch.listIndex == 1 ? 2 : w.cboMatch.listIndex == 2 ? 4 : 0;
  plan.matchTolerance = matchTol;
  if (app.st.intMeasStat != kIdle) {
    app.warn("Switch the heater off first: the lot switches it on and off for every tube.");
    return false;
  }
  auto run = std::make_unique<LotRun>(app, plan);
  run->onInsert = s.onInsert;
  run->onRemove = s.onRemove;
  if (!run->start()) return false;
  s.run = std::move(run);
  s.rows.clear();
  s.columns = MakeLotReport(*s.run, "").columns;
  LotShow(s);
  return true;
}

void LotCmdNext_Click(App& app, LotWindowState& s) {
  (void)app;
  if (!s.run) return;
  // While the tube is measured the buttons show it.
  s.w.cmdNext.enabled = s.w.cmdSkip.enabled = s.w.cmdFinish.enabled = false;
  s.w.lblNote.caption = "Measuring ...";
  s.run->answer(LotAnswer::Next);
  LotShow(s);
}

void LotCmdSkip_Click(App&, LotWindowState& s) {
  if (!s.run) return;
  s.run->answer(LotAnswer::Skip);
  LotShow(s);
}

void LotCmdFinish_Click(App&, LotWindowState& s) {
  if (!s.run) return;
  s.run->answer(LotAnswer::Finish);
  LotShow(s);
}

void LotCmdStop_Click(App&, LotWindowState& s) {
  if (!s.run) return;
  s.run->stop();
  LotShow(s);
}

bool LotCmdSaveCsv_Click(App& app, LotWindowState& s) {
  if (!s.run) return false;
  std::string path = app.sv.dialog ? app.sv.dialog->save(kLotCsvFilter, app.workDir.string()) : std::string();
  if (path.empty()) return false;
  std::string error;
  if (!WriteFileAtomically(path, LotCsv(*s.run), error)) {
    app.warn("The lot could not be written to " + path + ": " + error + ".");
    return false;
  }
  return true;
}

LotReport LotWindowReport(const LotWindowState& s) {
  return s.run ? MakeLotReport(*s.run, ReportDateTime()) : LotReport{};
}

void LotShow(LotWindowState& s) {
  auto& w = s.w;
  const bool running = s.run && !s.run->finished();
  const bool done = s.run && s.run->finished();
  for (Control* c : std::initializer_list<Control*>{&w.cboType, &w.optQuickTest, &w.optSweep, &w.txtCount,
                                                    &w.txtTolerance, &w.txtPrefix, &w.cboMatch,
                                                    &w.txtMatchTolerance, &w.cmdStart})
    c->enabled = !running;
  w.cmdNext.enabled = w.cmdSkip.enabled = w.cmdFinish.enabled = running;
  w.cmdStop.enabled = running;
  w.cmdSaveReport.enabled = w.cmdSaveCsv.enabled = done && !s.run->tubes().empty();
  if (!s.run) {
    w.lblPrompt.caption = "Choose the type and the test, then Start.";
    return;
  }
  const auto& lot = *s.run;
  // The window's words for the terminal's answers.
  std::string prompt = lot.prompt();
  const std::string keys = "press Enter; s skips it, q finishes the lot.";
  if (auto at = prompt.find(keys); at != std::string::npos)
    prompt.replace(at, keys.size(), "press \"Next tube\" (Space), Skip or Finish.");
  w.lblPrompt.caption = running ? prompt : "The lot is finished: " + std::to_string(lot.tubes().size()) +
                                                     " tube(s) saved to the library.";
  w.lblNote.caption = lot.failure().empty() ? lot.note() : "The lot ended early: " + lot.failure() + ".";
  LotReport r = MakeLotReport(lot, "");
  s.rows.clear();
  for (std::size_t i = 0; i < r.rows.size(); ++i)
    s.rows.push_back({r.rows[i], lot.tubes()[i].pass(), lot.tubes()[i].verdict.graded});
  w.lblSets.caption = done ? (lot.sets().done ? Joined(lot.sets().lines) : std::string("No matching asked for."))
                           : std::string();
}

}  // namespace kelvaro
