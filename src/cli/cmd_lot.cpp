// SPDX-License-Identifier: GPL-3.0-or-later
// lot: a box of tubes of one type, one after the other: each measured,
// graded, saved to the library under its own label; at the end the table
// (or JSON), the matched sets and the report. Prompts go to stderr, the
// answers come as lines on stdin (Enter: next tube, "s": skip it, "q":
// finish), so a script can pipe them.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "cli/library_options.h"
#include "cli/session.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "lot/lot_report.h"
#include "lot/lot_run.h"
#include "quicktest/quicktest_report.h"
#include "sim/instrument.h"
#include "sim/lot_play.h"

namespace kelvaro::cli {
namespace {

using nlohmann::json;

// Runs a prompt loop that feeds one answer at a time to a LotRun, which holds the lot's state, and
// afterwards prints and writes what that object has gathered. Options are checked first, then the
// set-up is opened and the instrument connected, and after that the LotRun is started. With a
// simulator, a LotPlay is hooked to the insert and remove callbacks. The printing and file steps
// read the same LotRun, so they must follow the loop, and the exit code is chosen last.
inline constexpr int kExitLotFailed = 6;

// Compares the end of s with tail, folding the case of s alone, so tail must be given in lower
// case: "Lot.PDF" matches ".pdf". The size test comes first because the subtraction below would
// wrap round for a shorter string.
bool EndsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  if (s.size() < t.size()) return false;
  std::string end = s.substr(s.size() - t.size());
  for (auto& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == t;
}

// Per figure, one entry per section.
json TubeJson(const LotRun& lot, const LotTube& t) {
  // Two sections are listed for a triode preset with exactly 2 sections; any other preset gives
  // arrays of one entry. Sections count from 1 in the lookups below.
  const int sections = lot.preset().kind == library::QuickKind::Triode && lot.preset().sections == 2 ? 2 : 1;
  json figures = json::object(), percent = json::object(), passes = json::object();
  for (const auto& n : LotFigureNames(lot.preset().kind)) {
    json v = json::array(), p = json::array(), ok = json::array();
    for (int s = 1; s <= sections; ++s) {
      const QTFigure* f = t.result.find(s, n);
      v.push_back(f && f->value ? json(*f->value) : json(nullptr));
      // A nominal under 0.01 counts as not given and yields null, which also keeps the division
      // away from zero. A value of 1.08 against a nominal of 1.2 gives 90.
      p.push_back(f && f->value && f->nominal >= 0.01 ? json(*f->value / f->nominal * 100) : json(nullptr));
      const QTFigureVerdict* g = t.verdict.find(s, n);
      // A null here means the figure has no verdict, which is different from false, a failed one.
      ok.push_back(g ? json(g->pass) : json(nullptr));
    }
    figures[n] = v;
    percent[n] = p;
    passes[n] = ok;
  }
  return {{"label", t.label},        {"position", t.position},
          {"taken_at", t.takenAt},   {"figures", figures},
          {"percent_of_nominal", percent}, {"figure_pass", passes},
          {"pass", t.pass()},        {"graded", t.verdict.graded},
          {"reasons", t.verdict.reasons}};
}

json SetsJson(const LotSets& sets) {
  json out = json::array();
  const auto& m = sets.outcome;
  for (const auto& set : m.result.sets) {
    json tubes = json::array();
    // Members are indexes into the outcome's own tube list, not into the lot's tubes, so labels
    // must be looked up there.
    for (int i : set.members) tubes.push_back(m.tubes[i].tube.label);
    out.push_back({{"tubes", tubes}, {"spread_percent", set.spread}});
  }
  return out;
}

std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

class Lot : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--type", type_, "the tube type of the lot (a preset's name)")->required();
    auto* which = sub.add_option_group("test", "the test of each tube (one of them)");
    which->add_flag("--quicktest", quick_, "the quick test of the type's preset (triode or pentode)");
    which->add_option("--setup", setup_, "a sweep of this set-up file (.kvs) instead");
    // Exactly one of --quicktest and --setup must be given, so run can read a missing --quicktest
    // as a sweep.
    which->require_option(1);
    sub.add_option("--count", count_, "tubes in the lot (default: until \"q\")")->check(CLI::Range(1, 100000));
    library_.define(sub, false);
    sub.add_option("--tolerance", tolerance_,
                   "pass within P % of nominal for every figure (default: Ia, gm, mu 20 %, Ra, Is 30 %)")
        ->check(CLI::Range(0.0, 100.0));
    sub.add_option("--label-prefix", prefix_, "labels are this and the next free number (default: the number)");
    sub.add_option("--match", match_, "match the type's tubes into pairs (2) or quads (4) at the end")
        ->check(CLI::IsMember({2, 4}));
    sub.add_option("--match-tolerance", matchTolerance_, "largest spread of a matched set, in % (default 5)")
        ->check(CLI::Range(0.0, 100.0));
    sub.add_option("--warm-up", warmUp_, "seconds of warm-up after the heater ramp (default 0)")
        ->check(CLI::Range(0.0, 3600.0));
    sub.add_flag("--json", json_, "the tubes and sets as JSON on stdout instead of the table");
    sub.add_option("--report", report_, "the lot's report: FILE.pdf, or FILE.csv for the same as CSV");
    sub.add_option("--labels", labels_, "a PDF page of small labels, one per tube");
    sub.add_option("--sim-seed", seed_, "with --simulator: the seed of the simulated box (default 1)");
    sub.add_option("--sim-empty", empty_, "with --simulator: insertions (1, 2, ...) that find the socket empty")
        ->delimiter(',');
  }

  bool paints() const override { return EndsWith(report_, ".pdf") || !labels_.empty(); }

  int run(Session& s) override {
    library_.apply(s);
    if (!report_.empty() && !EndsWith(report_, ".pdf") && !EndsWith(report_, ".csv")) {
      s.messages.note("the report is a .pdf or a .csv file: " + report_);
      return kExitUsage;
    }
    if (!labels_.empty() && !EndsWith(labels_, ".pdf")) {
      s.messages.note("the labels are a .pdf file: " + labels_);
      return kExitUsage;
    }
    // A seed of 0 equals none given, here and where the box is made, because 0 is the field's
    // default.
    if ((seed_ || !empty_.empty()) && !s.options.simulator) {
      s.messages.note("--sim-seed and --sim-empty need --simulator");
      return kExitUsage;
    }
    // The set-up is opened before connecting, so a bad file ends the command without the
    // instrument being contacted.
    int rc = setup_.empty() ? kExitOk : s.openSetup(setup_);
    if (rc == kExitOk) rc = s.connect();
    if (rc != kExitOk) return rc;

    LotPlan plan;
    plan.type = type_;
    plan.test = quick_ ? LotTest::QuickTest : LotTest::Sweep;
    plan.count = count_;
    plan.tolerance = tolerance_;
    plan.labelPrefix = prefix_;
    plan.matchSize = match_;
    plan.matchTolerance = matchTolerance_;
    plan.warmUpSeconds = warmUp_;
    LotRun lot(s.app, plan);
    if (!lot.start()) return kExitFile;
    lot.interrupted = [&s] { return s.interrupted() || gInterrupted; };

    std::unique_ptr<sim::LotPlay> box;
    if (sim::Instrument* in = s.simulator()) {
      const auto& p = lot.preset();
      // The simulated tube of the type's kind unless --sim-tube chose one.
      if (s.options.simTube.empty()) in->setTube(p.kind == library::QuickKind::Pentode ? "pentode" : "twin-triode");
      double vs = p.kind == library::QuickKind::Pentode ? p.vs : p.va;
      box = std::make_unique<sim::LotPlay>(*in, seed_ ? seed_ : 1,
                                           sim::TypeCentre(in->tube(), p.va, vs, p.vg, p.vf, p.ia, p.gm));
      box->emptyAt(std::set<int>(empty_.begin(), empty_.end()));
      // Both callbacks hold box by reference, so box must outlive each lot.answer call that can
      // trigger them.
      lot.onInsert = [&box] { box->insert(); };
      lot.onRemove = [&box] { box->remove(); };
    }

    std::istream& in = s.frontend.input ? *s.frontend.input : std::cin;
    while (!lot.finished()) {
      if (s.interrupted() || gInterrupted) {
        lot.stop();
        break;
      }
      s.err << lot.prompt() << "\n" << std::flush;
      std::string line;
      // End of input finishes the lot just as "q" does, so a script may simply close the pipe.
      if (!std::getline(in, line)) {
        lot.answer(LotAnswer::Finish);
        break;
      }
      // Piped lines may end in CR LF; without this, "s" followed by a CR would not be seen as a
      // skip, and a bare CR would not be seen as Enter.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      LotAnswer a = LotAnswer::Next;
      if (line == "s" || line == "S") a = LotAnswer::Skip;
      else if (line == "q" || line == "Q") a = LotAnswer::Finish;
      else if (!line.empty()) {
        s.messages.note("answer with Enter (next tube), s (skip it) or q (finish the lot)");
        continue;
      }
      lot.answer(a);
      if (s.interrupted() || gInterrupted) lot.stop();
      if (!lot.note().empty()) s.messages.note(lot.note());
    }
    if (!lot.failure().empty()) s.messages.note("the lot ended early: " + lot.failure());
    // The last tube comes out too; nothing more is asked.
    if (!lot.tubes().empty()) s.err << "Remove " << lot.tubes().back().label << ".\n";

    // Results gathered before a failure or an interrupt are still printed and written.
    print(s, lot);
    rc = writeFiles(s, lot);
    // The earliest test that applies sets the exit code: a lot failure outranks a file error, then
    // an interrupt, then a failed tube. The link code is chosen by the word "link" in the failure
    // text, so rewording that text can change the exit code.
    if (!lot.failure().empty()) return lot.failure().find("link") != std::string::npos ? kExitLink : kExitFile;
    if (rc != kExitOk) return rc;
    if (s.interrupted()) return kExitInterrupted;
    return lot.allPassed() ? kExitOk : kExitLotFailed;
  }

 private:
  void print(Session& s, const LotRun& lot) const {
    if (json_) {
      json tubes = json::array();
      for (const auto& t : lot.tubes()) tubes.push_back(TubeJson(lot, t));
      json j = {{"type", lot.plan().type},
                {"tubes", tubes},
                {"skipped", lot.skipped()},
                {"empty_sockets", lot.emptySockets()},
                {"all_passed", lot.allPassed()}};
      // Without finished matching, the keys "sets" and "left_over" are absent rather than empty.
      if (lot.sets().done) {
        j["sets"] = SetsJson(lot.sets());
        json left = json::array();
        const auto& m = lot.sets().outcome;
        for (int i : m.result.leftOver) left.push_back(m.tubes[i].tube.label);
        j["left_over"] = left;
      }
      j["messages"] = s.messages.texts();
      s.out << j.dump() << "\n";
      return;
    }
    LotReport r = MakeLotReport(lot, ReportDateTime());
    std::vector<std::size_t> width(r.columns.size(), 0);
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
      width[c] = r.columns[c].size();
      // Each row must have at least as many cells as there are columns, since it is indexed by the
      // column number.
      for (const auto& row : r.rows) width[c] = std::max(width[c], row[c].size());
    }
    // Cells but the last are padded to the column's width plus two blanks, so a column whose
    // longest text has 5 characters takes 7. Blanks left at the end by empty last cells are cut
    // off.
    auto line = [&](const std::vector<std::string>& cells) {
      std::string l;
      for (std::size_t c = 0; c < cells.size(); ++c)
        l += c + 1 < cells.size() ? Padded(cells[c], width[c] + 2) : cells[c];
      while (!l.empty() && l.back() == ' ') l.pop_back();
      s.out << l << "\n";
    };
    line(r.columns);
    for (const auto& row : r.rows) line(row);
    for (const auto& l : r.sets) s.out << l << "\n";
  }

  // Each requested file is tried even if an earlier one failed. A success never resets rc, so the
  // code returned is that of the last failure.
  int writeFiles(Session& s, const LotRun& lot) const {
    int rc = kExitOk;
    LotReport r = MakeLotReport(lot, ReportDateTime());
    auto pdf = [&](const std::string& path, bool table) {
      std::string error;
      if (!s.frontend.writeLotPdf) {
        s.messages.note("this build cannot write PDF files");
        rc = kExitUsage;
      } else if (!s.frontend.writeLotPdf(r, path, table, error)) {
        s.messages.note("the report could not be written to " + path + ": " + error);
        rc = kExitFile;
      }
    };
    if (EndsWith(report_, ".pdf")) pdf(report_, true);
    if (EndsWith(report_, ".csv")) {
      std::string error;
      if (!WriteFileAtomically(report_, LotCsv(lot), error)) {
        s.messages.note("the report could not be written to " + report_ + ": " + error);
        rc = kExitFile;
      }
    }
    if (!labels_.empty()) pdf(labels_, false);
    return rc;
  }

  LibraryOptions library_;
  std::string type_, setup_, prefix_, report_, labels_;
  bool quick_ = false, json_ = false;
  // Zero means not given for both, since the option checks refuse it.
  int count_ = 0, match_ = 0;
  // The range check refuses negative values, so a tolerance of -1 means that none was given.
  double tolerance_ = -1, matchTolerance_ = 5, warmUp_ = 0;
  unsigned seed_ = 0;
  std::vector<int> empty_;
};

}  // namespace

CommandInfo LotCommand() {
  return {"lot", "test a box of tubes of one type: measure, grade, save, match and report each", Make<Lot>};
}

}  // namespace kelvaro::cli
