// SPDX-License-Identifier: GPL-3.0-or-later
// ping: the settings and the ping, as the debug window's "ping" sends them;
// prints the supply voltage the instrument reports.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/commands.h"
#include "cli/session.h"
#include "cli/terminal_text.h"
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
    // The ping's own result, as the link decoded it.
    const double vneg = s.traffic.last.vneg;
    if (json_) {
      nlohmann::json j;
      j["supply_v"] = st.dblVsupMeas;
      j["vneg_v"] = vneg;
      // The reference of every conversion: the supply, or 19.0 V when it was out of range.
      j["vsup_used_v"] = st.dblVsup;
      s.out << JsonText(j) << "\n";
    } else {
      s.out << "supply " << FieldText(Decimals(st.dblVsupMeas, 2)) << " V, negative supply "
            << FieldText(Decimals(vneg, 2)) << " V\n";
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
