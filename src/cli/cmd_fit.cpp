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
#include "model/model_window_logic.h"
#include "model/spice_export.h"

namespace kelvaro::cli {
namespace {

class Fit : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--setup", setup_, "the set-up file (.kvs) with the measured curves")->required();
    std::vector<std::string> keys;
    for (const auto& l : TubeLaws()) keys.push_back(l.key);
    sub.add_option("--model", model_, "the tube law")->required()->check(CLI::IsMember(keys));
    sub.add_flag("--json", json_, "print the result as JSON");
    sub.add_option("--spice", spice_, "write the model as a SPICE subcircuit to this file");
    sub.add_option("--name", name_, "the subcircuit's name (default: the set-up file's name)");
  }

  int run(Session& s) override {
    int rc = s.openSetup(setup_);
    if (rc != kExitOk) return rc;
    std::vector<std::string> messages;
    if (!FitLiveBlock(s.app, *LawFromKey(model_), messages)) {
      for (const auto& m : messages) s.messages.note(m);
      return kExitRefused;
    }
    const ModelFit& f = s.app.model.fit;
    const LawInfo& info = LawInfoOf(f.law);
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
      s.out << JsonText(j) << "\n";
    } else {
      s.out << info.caption << " fitted to " << f.points << " points on " << f.curves << " curves\n";
      for (std::size_t i = 0; i < info.parameters.size(); ++i)
        s.out << "  " << info.parameters[i].name << " = " << ParameterText(f.params[i]) << "\n";
      s.out << "RMS error " << ParameterText(f.rmsMa) << " mA (" << ParameterText(f.rmsPercent)
            << " % of the largest current)\n";
    }
    if (!spice_.empty()) {
      const std::string name = name_.empty() ? std::filesystem::path(setup_).stem().string() : name_;
      std::string error;
      if (!WriteFileAtomically(spice_, SpiceSubcircuit(f, name, s.app.model.setupNotes), error)) {
        s.messages.note("The SPICE model could not be written to " + spice_ + ": " + error);
        return kExitFile;
      }
    }
    return kExitOk;
  }

 private:
  std::string setup_, model_, spice_, name_;
  bool json_ = false;
};

}  // namespace

CommandInfo FitCommand() {
  return {"fit", "fit a tube model to the curves of a stored set-up; write it as a SPICE subcircuit", Make<Fit>};
}

}  // namespace kelvaro::cli
