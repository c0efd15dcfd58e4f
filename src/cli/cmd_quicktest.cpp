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
#include "quicktest/quicktest_report.h"
#include "quicktest/quicktest_window_logic.h"

namespace kelvaro::cli {
namespace {

using nlohmann::json;

// A figure as the window shows it; null for "- - -", "> 1M", "N.A." and the like.
json Figure(const Label& value) {
  double v = 0;
  return ParseNumber(value.caption, v) ? json(v) : json(nullptr);
}

// A figure whose unit label says ohm or kohm, in kohm.
json Kohm(const Label& value, const Label& unit) {
  json v = Figure(value);
  if (v.is_number() && unit.caption == "(ohm)") v = v.get<double>() / 1000;
  return v;
}

// A figure whose unit label says mA/V or uA/V, in mA/V.
json MaPerV(const Label& value, const Label& unit) {
  json v = Figure(value);
  if (v.is_number() && unit.caption == "(uA/V)") v = v.get<double>() / 1000;
  return v;
}

json TriodeSection(const Label& va, const Label& ia, const Label& iaProc, const Label& ra, const Label& raUnit,
                   const Label& raProc, const Label& gm, const Label& gmUnit, const Label& gmProc, const Label& mu,
                   const Label& muProc) {
  return {{"Va_v", Figure(va)},
          {"Ia_mA", Figure(ia)},
          {"Ra_kohm", Kohm(ra, raUnit)},
          {"gm_mA_per_V", MaPerV(gm, gmUnit)},
          {"mu", Figure(mu)},
          {"percent", {{"Ia", Figure(iaProc)}, {"Ra", Figure(raProc)}, {"gm", Figure(gmProc)}, {"mu", Figure(muProc)}}}};
}

json TriodeJson(const FrmQTtriodeControls& w) {
  return {{"type", "triode"},
          {"sections",
           {TriodeSection(w.lblVa1, w.lblIa1, w.lblIa1Proc, w.lblVa1Ia1, w.lblVa1Ia1ohm, w.lblRa1Proc, w.lblIa1Vg,
                          w.lblIa1VgmA, w.lblGm1Proc, w.lblMu1, w.lblMu1Proc),
            TriodeSection(w.lblVa2, w.lblIa2, w.lblIa2Proc, w.lblVa2Ia2, w.lblVa2Ia2ohm, w.lblRa2Proc, w.lblIa2Vg,
                          w.lblIa2VgmA, w.lblGm2Proc, w.lblMu2, w.lblMu2Proc)}}};
}

json PentodeJson(const FrmQTpentodeControls& w) {
  json s = {{"Va_v", Figure(w.lblVa)},
            {"Vs_v", Figure(w.lblVs)},
            {"Ia_mA", Figure(w.lblIa)},
            {"Is_mA", Figure(w.lblIs)},
            {"Ra_kohm", Kohm(w.lblVaIa, w.lblVaIaohm)},
            {"gm_mA_per_V", MaPerV(w.lblIaVg, w.lblIaVgmA)},
            {"gm1_mA_per_V", MaPerV(w.lblIaVs, w.lblIaVsmA)},
            {"mu", Figure(w.lblMu1)},
            {"gms_mA_per_V", MaPerV(w.lblIsVg, w.lblIsVgmA)},
            {"Rs_kohm", Kohm(w.lblVsIs, w.lblVsIsohm)},
            {"mu2", Figure(w.lblMu2)},
            {"gm2_mA_per_V", MaPerV(w.lblIsVa, w.lblIsVamA)},
            {"percent",
             {{"Ia", Figure(w.lblIaProc)},
              {"Is", Figure(w.lblIsProc)},
              {"Ra", Figure(w.lblRaProc)},
              {"gm", Figure(w.lblGmProc)},
              {"mu", Figure(w.lblMuProc)}}}};
  return {{"type", "pentode"}, {"sections", json::array({s})}};
}

class QuickTest : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--setup", setup_, "the set-up file (.kvs) with the quick-test settings")->required();
    auto* which = sub.add_option_group("test", "which quick test (one of them)");
    which->add_flag("--triode", triode_, "the triode quick test");
    which->add_flag("--pentode", pentode_, "the pentode quick test");
    which->require_option(1);
    sub.add_option("--report", report_, "append the report as \"Report\" does (anew when \"Append\" is clear)");
    sub.add_flag("--json", json_, "print every figure as JSON instead of the report");
    sub.add_flag("--heater-already-on", heaterOn_, "skip the heater ramp (the tube is warm)");
    library_.define(sub, true);
    protect_.define(sub);
  }

  int run(Session& s) override {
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
    s.messages.clear();
    if (triode_)
      QTTCmdTest_Click(app);
    else
      QTPCmdTest_Click(app);
    if (app.st.protect.heaterRefused) return kExitProtect;
    if (app.st.intMeasStat == kIdle) return kExitLink;
    if (s.interrupted()) return kExitInterrupted;
    if (!report_.empty()) {
      rc = s.saveThrough(triode_ ? ReportTriode : ReportPentode, report_);
      if (rc != kExitOk) return rc;
    }
    if (json_) {
      json j = triode_ ? TriodeJson(app.ui.frmQTtriode) : PentodeJson(app.ui.frmQTpentode);
      j["messages"] = s.messages.texts();
      s.out << JsonText(j) << "\n";
    } else {
      const std::string now = ReportDateTime();
      std::string text = triode_ ? ComposeTriodeReport(app.ui.frmQTtriode, now)
                                 : ComposePentodeReport(app.ui.frmQTpentode, now);
      // The report's CR LF suits files; a terminal wants plain line ends.
      for (std::size_t i; (i = text.find("\r\n")) != std::string::npos;) text.erase(i, 1);
      s.out << text;
    }
    return library_.saveQuickTest(s, triode_ ? library::QuickKind::Triode : library::QuickKind::Pentode);
  }

 private:
  std::string setup_, report_;
  bool triode_ = false, pentode_ = false, json_ = false, heaterOn_ = false;
  LibraryOptions library_;
  ProtectOptions protect_;
};

}  // namespace

CommandInfo QuickTestCommand() {
  return {"quicktest", "run the triode or pentode quick test of a set-up file", Make<QuickTest>};
}

}  // namespace kelvaro::cli
