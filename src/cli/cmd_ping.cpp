// SPDX-License-Identifier: GPL-3.0-or-later
// ping: the settings and the ping, as the debug window's "ping" sends them;
// prints the supply voltage the instrument reports.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/commands.h"
#include "cli/session.h"
#include "common/number_text.h"

namespace kelvaro::cli {
namespace {

class Ping : public Command {
 public:
  void define(CLI::App& sub) override { sub.add_flag("--json", json_, "print the readings as JSON"); }

  int run(Session& s) override {
    int rc = s.connect();
    if (rc == kExitOk) rc = s.ping();
    if (rc != kExitOk) return rc;
    const auto& st = s.app.st;
    // The negative supply is decoded for the debug window only, to one decimal.
    double vneg = 0;
    const bool haveVneg = ParseNumber(s.app.ui.frmCom.lblVal[8].caption, vneg);
    if (json_) {
      nlohmann::json j;
      j["supply_v"] = st.dblVsupMeas;
      j["vneg_v"] = haveVneg ? nlohmann::json(vneg) : nlohmann::json(nullptr);
      j["vsup_used_v"] = st.dblVsup;
      s.out << j.dump() << "\n";
    } else {
      s.out << "supply " << FieldText(Decimals(st.dblVsupMeas, 2)) << " V";
      if (haveVneg) s.out << ", negative supply " << FieldText(vneg) << " V";
      s.out << "\n";
    }
    return kExitOk;
  }

 private:
  bool json_ = false;
};

}  // namespace

CommandInfo PingCommand() {
  return {"ping", "send the settings and the ping; print the supply voltage", Make<Ping>};
}

}  // namespace kelvaro::cli
