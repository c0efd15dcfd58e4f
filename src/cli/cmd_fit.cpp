// SPDX-License-Identifier: GPL-3.0-or-later
// fit: a tube model fitted to the curves of a stored set-up, optionally
// written as a SPICE subcircuit.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/session.h"
#include "cli/terminal_text.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "model/spice_export.h"
#include "windows/model_window_logic.h"

namespace kelvaro::cli {
namespace {

class Fit : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--setup", setup_, "the set-up file (.kvs) with the measured curves")->required();
    std::vector<std::string> keys{kAuto};
    for (const auto& l : TubeLaws()) keys.push_back(l.key);
    sub.add_option("--model", model_, "the tube law, or auto: every suited law, the one with the lowest validation error")
        ->required()
        ->check(CLI::IsMember(keys));
    sub.add_flag("--json", json_, "print the result as JSON");
    sub.add_option("--spice", spice_, "write the model as a SPICE subcircuit to this file");
    sub.add_flag("--force", force_, "write the SPICE file also when the verdict on the fit is poor or refused");
    sub.add_option("--name", name_, "the subcircuit's name (default: the set-up file's name)");
  }

  int run(Session& s) override {
    int rc = s.openSetup(setup_);
    if (rc != kExitOk) return rc;
    std::vector<std::string> messages;
    const bool automatic = model_ == kAuto;
    const bool fitted =
        automatic ? FitLiveBlockAutomatic(s.app, messages) : FitLiveBlock(s.app, *LawFromKey(model_), messages);
    if (!fitted) {
      for (const auto& m : messages) s.messages.note(m);
      return kExitRefused;
    }
    const ModelFit& f = s.app.model.fit;
    const LawInfo& info = LawInfoOf(f.law);
    const bool good = f.verdict == FitVerdict::Good;
    auto orNull = [](bool has, double v) { return has ? nlohmann::json(v) : nlohmann::json(nullptr); };
    if (json_) {
      nlohmann::json j;
      j["model"] = info.key;
      nlohmann::json p = nlohmann::json::object();
      for (std::size_t i = 0; i < info.parameters.size(); ++i) p[info.parameters[i].name] = f.params[i];
      j["parameters"] = p;
      j["rms_ma"] = f.rmsMa;
      j["rms_percent"] = f.rmsPercent;
      j["worst"] = {{"Va", f.worst.e.va}, {"Vg", f.worst.e.vg}, {"Ia_ma", f.worst.iaMa}, {"model_ma", f.worst.modelMa}};
      j["points"] = f.points;
      j["curves"] = f.curves;
      j["validation_rms_percent"] = orNull(f.validated, f.validationPercent);
      if (info.pentode) {
        j["screen_rms_percent"] = f.rmsSecondPercent;
        j["screen_validation_rms_percent"] = orNull(f.validated, f.validationSecondPercent);
      }
      j["verdict"] = VerdictText(f.verdict);
      j["reasons"] = f.reasons;
      j["at_bounds"] = f.atBounds;
      if (automatic) {
        nlohmann::json c = nlohmann::json::array();
        for (const auto& k : s.app.model.candidates)
          c.push_back({{"model", LawInfoOf(k.law).key},
                       {"rms_percent", orNull(k.fitted, k.rmsPercent)},
                       {"validation_rms_percent", orNull(k.fitted && k.validated, k.validationPercent)},
                       {"verdict", k.fitted ? nlohmann::json(VerdictText(k.verdict)) : nlohmann::json(nullptr)}});
        j["candidates"] = c;
      }
      s.out << JsonText(j) << "\n";
    } else {
      s.out << info.caption << " fitted to " << f.points << " points on " << f.curves << " curves\n";
      for (std::size_t i = 0; i < info.parameters.size(); ++i)
        s.out << "  " << info.parameters[i].name << " = " << ParameterText(f.params[i]) << "\n";
      s.out << "RMS error " << ParameterText(f.rmsMa) << " mA (" << ParameterText(f.rmsPercent)
            << " % of the largest current)\n";
      if (f.validated)
        s.out << "validation error " << ParameterText(f.validationPercent)
              << " % (each curve predicted from the others)\n";
      s.out << "verdict: " << VerdictText(f.verdict) << "\n";
      for (const auto& k : s.app.model.candidates) {
        s.out << "  tried " << LawInfoOf(k.law).key << ": ";
        if (!k.fitted)
          s.out << "no model\n";
        else
          s.out << "RMS " << ParameterText(k.rmsPercent) << " %, validation "
                << (k.validated ? ParameterText(k.validationPercent) + " %" : std::string("-")) << "\n";
      }
    }
    if (!good) {
      for (const auto& r : f.reasons) s.messages.note(std::string("the fit is ") + VerdictText(f.verdict) + ": " + r);
      if (!spice_.empty() && !force_) s.messages.note("no SPICE file written (--force writes it all the same)");
    }
    if (!spice_.empty() && (good || force_)) {
      const std::string name = name_.empty() ? std::filesystem::path(setup_).stem().string() : name_;
      std::string error;
      if (!WriteFileAtomically(spice_, SpiceSubcircuit(f, name, s.app.model.setupNotes), error)) {
        s.messages.note("The SPICE model could not be written to " + spice_ + ": " + error);
        return kExitFile;
      }
    }
    // --force writes the file; the status still says what the fit is worth.
    return good ? kExitOk : kExitRefused;
  }

 private:
  static constexpr const char* kAuto = "auto";
  std::string setup_, model_, spice_, name_;
  bool json_ = false, force_ = false;
};

}  // namespace

CommandInfo FitCommand() {
  return {"fit", "fit a tube model to the curves of a stored set-up; write it as a SPICE subcircuit", Make<Fit>};
}

}  // namespace kelvaro::cli
