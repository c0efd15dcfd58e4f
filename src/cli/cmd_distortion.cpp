// SPDX-License-Identifier: GPL-3.0-or-later
// distortion: the distortion window's analysis on the measured family of a
// set-up file, with the window's four settings and their limits.
#include <CLI/CLI.hpp>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/commands.h"
#include "cli/session.h"
#include "cli/terminal_text.h"
#include "common/number_text.h"
#include "windows/distortion_window_logic.h"
#include "windows/model_window_logic.h"

namespace kelvaro::cli {
namespace {

using nlohmann::json;

std::string Fixed(double v, int n) { return FieldText(Decimals(v, n)); }

json ResultsJson(const DistortionSettings& d, const DistortionResults& r) {
  json harmonicsDbc = json::array(), harmonicsPercent = json::array(), ampl = json::array(), pwr = json::array();
  for (int k = 1; k <= 5; ++k) {
    ampl.push_back(r.ampl[k]);
    pwr.push_back(r.pwr[k]);
    if (k < 2) continue;
    // Levels relative to a fundamental of 0 do not exist.
    harmonicsDbc.push_back(r.ratiosDefined && r.ratio[k] > 0 ? json(20 * std::log10(r.ratio[k])) : json(nullptr));
    harmonicsPercent.push_back(r.ratiosDefined ? json(100 * r.ratio[k]) : json(nullptr));
  }
  return {{"supply_v", d.dblDistVsupply},
          {"load_kohm", d.dblDistRload},
          {"bias_v", d.dblDistVgrid},
          {"signal_v", d.dblDistVsign},
          {"Va0_v", r.va0},
          {"Ia0_ma", r.ia0},
          {"Ptube_mw", r.ptube},
          {"Psupply_mw", r.psupply},
          {"Va_avg_v", r.vaAV},
          {"Ia_avg_ma", r.iaAV},
          {"gain", r.gain},
          {"amplitudes_v", ampl},
          {"powers_mw", pwr},
          {"power_total_mw", r.pwrTotal},
          {"harmonics_dbc", harmonicsDbc},
          {"harmonics_percent", harmonicsPercent},
          {"thd_percent", r.ratiosDefined ? json(r.distTotal) : json(nullptr)},
          {"Va_min_v", r.vaMin},
          {"Va_max_v", r.vaMax},
          {"warnings", r.warnings}};
}

class Distortion : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--setup", setup_, "the set-up file (.kvs) with a measured family of anode curves")->required();
    // Not given: the window's start value, shown as the default.
    const DistortionSettings start;
    sub.add_option("--supply", supply_, "supply voltage (V)")
        ->check(CLI::Number)
        ->default_str(FieldText(start.dblDistVsupply));
    sub.add_option("--load", load_, "anode load (kohm)")
        ->check(CLI::Number)
        ->default_str(FieldText(start.dblDistRload));
    sub.add_option("--bias", bias_, "grid bias (V)")->check(CLI::Number)->default_str(FieldText(start.dblDistVgrid));
    sub.add_option("--signal", signal_, "grid signal, peak (V)")
        ->check(CLI::Number)
        ->default_str(FieldText(start.dblDistVsign));
    sub.add_flag("--json", json_, "print every result as JSON");
    std::vector<std::string> laws{"auto"};
    for (const auto& l : TubeLaws()) laws.push_back(l.key);
    sub.add_option("--model", model_, "analyse this tube law fitted to the family instead of the measured curves")
        ->check(CLI::IsMember(laws));
  }

  int run(Session& s) override {
    int rc = s.openSetup(setup_);
    if (rc != kExitOk) return rc;
    App& app = s.app;
    s.messages.clear();
    // The main window's "Distortion"; it refuses a plot without Va or Vs on X.
    ShowDistortionWindow(app);
    DistortionResults r;
    bool ok = DistortionWindowOpen(app);
    if (ok && !model_.empty()) {
      // As the Model window's Fit, then the window's "Use the fitted model".
      std::vector<std::string> refusal;
      ok = model_ == "auto" ? FitLiveBlockAutomatic(app, refusal) : FitLiveBlock(app, *LawFromKey(model_), refusal);
      for (const auto& m : refusal) app.warn(m);
      SetDistortionUsesModel(app, ok);
    }
    if (ok) {
      // Typed into the window's boxes and taken over as a commit does,
      // limits included; what is not given keeps the window's start value.
      SetDistortionSettings(app, supply_, load_, bias_, signal_);
      ok = AnalyzeDistortion(app, r);
    }
    if (json_) {
      json j = ok ? ResultsJson(app.dist, r) : json::object();
      j["messages"] = s.messages.texts();
      s.out << JsonText(j) << "\n";
    } else if (ok) {
      s.out << "operating point: Va " << Fixed(r.va0, 2) << " V, Ia " << Fixed(r.ia0, 2) << " mA, Ptube "
            << Fixed(r.ptube, 0) << " mW, Psupply " << Fixed(r.psupply, 0) << " mW\n";
      s.out << "with signal: Va " << Fixed(r.vaAV, 2) << " V, Ia " << Fixed(r.iaAV, 2) << " mA (averages), gain "
            << Fixed(r.gain, 2) << "\n";
      for (int k = 2; k <= 5; ++k) {
        s.out << "harmonic " << k << ": ";
        if (r.ratiosDefined)
          s.out << Fixed(100 * r.ratio[k], 3) << " %"
                << (r.ratio[k] > 0 ? ", " + Fixed(20 * std::log10(r.ratio[k]), 1) + " dB" : std::string());
        else
          s.out << "undefined";
        s.out << "\n";
      }
      s.out << "distortion: " << (r.ratiosDefined ? Fixed(r.distTotal, 3) + " %" : std::string("undefined")) << "\n";
    }
    return ok ? kExitOk : kExitRefused;
  }

 private:
  std::string setup_, supply_, load_, bias_, signal_, model_;
  bool json_ = false;
};

}  // namespace

CommandInfo DistortionCommand() {
  return {"distortion", "analyse the distortion of a resistance-loaded stage on a measured family", Make<Distortion>};
}

}  // namespace kelvaro::cli
