// SPDX-License-Identifier: GPL-3.0-or-later
// quicktest: the triode or pentode quick test with the settings and nominal
// values of a set-up file, its window's "Test" and "Report".
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/commands.h"
#include "cli/library_options.h"
#include "cli/session.h"
#include "cli/terminal_text.h"
#include "common/number_text.h"
#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_report.h"
#include "windows/quicktest_window_logic.h"

namespace kelvaro::cli {
namespace {

using nlohmann::json;

// A figure at full precision; null when out of range or not measured.
json Value(const QuickTestResult& r, int section, const char* name) {
  const QTFigure* f = r.find(section, name);
  return f && f->value ? json(*f->value) : json(nullptr);
}

// Percent of nominal at full precision; null without a nominal value.
json Percent(const QuickTestResult& r, int section, const char* name) {
  const QTFigure* f = r.find(section, name);
  // An Ia of 1.08 against a nominal of 1.2 gives 90. A nominal under 0.01 counts as none, which
  // also keeps the division away from zero.
  return f && f->value && f->nominal >= 0.01 ? json(*f->value / f->nominal * 100) : json(nullptr);
}

// Uses the same 0.01 limit as Percent, so a nominal shown as null never has a percentage beside
// it.
json Nominal(const QuickTestResult& r, int section, const char* name) {
  const QTFigure* f = r.find(section, name);
  return f && f->nominal >= 0.01 ? json(f->nominal) : json(nullptr);
}

// true or false for a graded figure, null for one that was not graded.
json Pass(const QuickTestVerdict& v, int section, const char* name) {
  const QTFigureVerdict* f = v.find(section, name);
  return f ? json(f->pass) : json(nullptr);
}

// Builds one object keyed by figure name; key picks what is looked up, and a key other than
// "percent" or "nominal" gives the pass marks. It is turned into a std::string because == on two
// character pointers would compare addresses, not text.
json Graded(const QuickTestResult& r, const QuickTestVerdict& v, int section, std::initializer_list<const char*> names,
            const char* key) {
  json j = json::object();
  for (const char* n : names) {
    if (std::string(key) == "percent") j[n] = Percent(r, section, n);
    else if (std::string(key) == "nominal") j[n] = Nominal(r, section, n);
    else j[n] = Pass(v, section, n);
  }
  return j;
}

json TriodeSection(const QuickTestResult& r, const QuickTestVerdict& v, int s) {
  const auto names = {"Ia", "Ra", "gm", "mu"};
  return {{"Va_v", Value(r, s, "Va")},
          {"Ia_mA", Value(r, s, "Ia")},
          {"Ra_kohm", Value(r, s, "Ra")},
          {"gm_mA_per_V", Value(r, s, "gm")},
          {"mu", Value(r, s, "mu")},
          {"percent", Graded(r, v, s, names, "percent")},
          {"nominal", Graded(r, v, s, names, "nominal")},
          {"pass", Graded(r, v, s, names, "pass")}};
}

// The part shared by both kinds, merged into their objects. An ungraded test gives null for
// verdict and pass, so a reader can tell it from a failed one; reasons is passed on either way.
json Verdict(const QuickTestVerdict& v, const std::string& tubeType, const std::string& label, double vf) {
  return {{"tube_type", tubeType.empty() ? json(nullptr) : json(tubeType)},
          {"label", label.empty() ? json(nullptr) : json(label)},
          {"vh_v", vf},
          {"verdict", v.graded ? json(VerdictText(v)) : json(nullptr)},
          {"pass", v.graded ? json(v.pass) : json(nullptr)},
          {"reasons", v.reasons}};
}

json Tolerances(const QTTolerances& t, bool pentode) {
  json j = {{"Ia", t.ia}, {"Ra", t.ra}, {"gm", t.gm}, {"mu", t.mu}};
  if (pentode) j["Is"] = t.is;
  return j;
}

// Both sections are listed even if one was not measured; its figures are then null. The update
// call adds the keys of Verdict at the top level, beside "sections".
json TriodeJson(const QuickTestSummary& q) {
  const auto& v = q.verdict;
  json j = {{"type", "triode"},
            {"sections", {TriodeSection(q.result, v, 1), TriodeSection(q.result, v, 2)}},
            {"tolerance_percent", Tolerances(q.tolerances, false)}};
  j.update(Verdict(v, q.tubeType, q.label, q.result.vf));
  return j;
}

json PentodeJson(const QuickTestSummary& q) {
  const auto& r = q.result;
  const auto& v = q.verdict;
  const auto names = {"Ia", "Is", "Ra", "gm", "mu"};
  json s = {{"Va_v", Value(r, 1, "Va")},
            {"Vs_v", Value(r, 1, "Vs")},
            {"Ia_mA", Value(r, 1, "Ia")},
            {"Is_mA", Value(r, 1, "Is")},
            {"Ra_kohm", Value(r, 1, "Ra")},
            {"gm_mA_per_V", Value(r, 1, "gm")},
            {"gm1_mA_per_V", Value(r, 1, "Gm1")},
            {"mu", Value(r, 1, "mu")},
            {"gms_mA_per_V", Value(r, 1, "Gms")},
            {"Rs_kohm", Value(r, 1, "Rs")},
            {"mu2", Value(r, 1, "mu2")},
            {"gm2_mA_per_V", Value(r, 1, "Gm2")},
            {"percent", Graded(r, v, 1, names, "percent")},
            {"nominal", Graded(r, v, 1, names, "nominal")},
            {"pass", Graded(r, v, 1, names, "pass")}};
  // json::array makes sure that the single section stays inside an array, so "sections" has the
  // same shape as for a triode.
  json j = {{"type", "pentode"}, {"sections", json::array({s})}, {"tolerance_percent", Tolerances(q.tolerances, true)}};
  j.update(Verdict(v, q.tubeType, q.label, r.vf));
  return j;
}

// One run goes from checks and set-up through connection and heating to the test itself, and then
// hands the result to the report file, the screen and the library. The quick-test window's
// functions work on the shared App, so each later step reads what the earlier ones left there.
class QuickTest : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--setup", setup_, "the set-up file (.kvs) with the quick-test settings")->required();
    auto* which = sub.add_option_group("test", "which quick test (one of them)");
    which->add_flag("--triode", triode_, "the triode quick test");
    which->add_flag("--pentode", pentode_, "the pentode quick test");
    // Exactly one kind must be given; run therefore tests triode_ alone and takes anything else as
    // pentode.
    which->require_option(1);
    auto* report = sub.add_option(
        "--report", report_, "write the report as \"Report\" does (anew unless the set-up ticks \"Append\")");
    sub.add_flag("--append", append_, "add the report to the end of the --report file")->needs(report);
    sub.add_flag("--json", json_, "print every figure as JSON instead of the report");
    sub.add_option("--tolerance", tolerance_,
                   "the verdict's tolerance in % of nominal for every figure (default: Ia, gm, mu 20 %, Ra, Is 30 %)")
        ->check(CLI::Range(0.0, 100.0));
    sub.add_flag("--heater-already-on", heaterOn_, "skip the heater ramp (the tube is warm)");
    library_.define(sub, true);
    protect_.define(sub);
  }

  int run(Session& s) override {
    // Each step runs only if rc is still kExitOk, so the heater is not ramped until the library
    // options, the set-up and the connection have all succeeded.
    int rc = library_.check(s);
    if (rc == kExitOk) rc = s.openSetup(setup_);
    if (rc == kExitOk) protect_.apply(s, library_.tube);
    if (rc == kExitOk) rc = s.connect();
    if (rc == kExitOk) rc = s.heatUp(heaterOn_);
    if (rc != kExitOk) return rc;
    App& app = s.app;
    // The main window's "Quick Test" opens the window of the chosen type.
    app.st.qt.intQTtype = triode_ ? 1 : 2;
    ShowQuickTestWindow(app);
    const QuickTestKind kind = triode_ ? QuickTestKind::Triode : QuickTestKind::Pentode;
    // The field's default of -1 means no --tolerance was given, as the option refuses negative
    // values; the tolerances already in place then stay.
    if (tolerance_ >= 0) SetQuickTestTolerance(app, kind, tolerance_);
    // Drops messages from opening and connecting, so the JSON's "messages" starts with the test.
    s.messages.clear();
    StartQuickTest(app, kind);
    // No result is taken from StartQuickTest itself, so its outcome is read from the application
    // state: a refused heater first, then an idle state, which is taken as a link failure.
    if (app.st.protect.heaterRefused) return kExitProtect;
    if (app.st.intMeasStat == kIdle) return kExitLink;
    if (s.interrupted()) return kExitInterrupted;
    // The tube the report and JSON name: the library's type and label.
    SetQuickTestTube(app, kind, library_.tube);
    if (!library_.tube.empty())
      SetQuickTestLabel(app, kind, library_.label.empty() ? library_.suggestLabel(s) : library_.label);
    const std::string label = QuickTestLabel(app, kind);
    if (append_) SetQuickTestAppend(app, kind, true);
    // The report is written before the output and the library entry, so a failed write ends the
    // command with neither.
    if (!report_.empty()) {
      rc = s.saveThrough(triode_ ? ReportTriode : ReportPentode, report_);
      if (rc != kExitOk) return rc;
    }
    if (json_) {
      const QuickTestSummary q = QuickTestSummaryOf(app, kind);
      json j = triode_ ? TriodeJson(q) : PentodeJson(q);
      j["messages"] = s.messages.texts();
      s.out << JsonText(j) << "\n";
    } else {
      std::string text = QuickTestReportText(app, kind, ReportDateTime());
      // The report's CR LF suits files; a terminal wants plain line ends.
      for (std::size_t i; (i = text.find("\r\n")) != std::string::npos;) text.erase(i, 1);
      s.out << text;
    }
    // At this point all else has succeeded, so the library's code becomes the exit code.
    return library_.saveQuickTest(s, triode_ ? library::QuickKind::Triode : library::QuickKind::Pentode, label);
  }

 private:
  std::string setup_, report_;
  bool triode_ = false, pentode_ = false, json_ = false, heaterOn_ = false, append_ = false;
  double tolerance_ = -1;
  LibraryOptions library_;
  ProtectOptions protect_;
};

}  // namespace

CommandInfo QuickTestCommand() {
  return {"quicktest", "run the triode or pentode quick test of a set-up file", Make<QuickTest>};
}

}  // namespace kelvaro::cli
