// SPDX-License-Identifier: GPL-3.0-or-later
// sweep: "Open Setup", "Heater on!", "Measure Curve", then the files asked for.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/library_options.h"
#include "cli/outputs.h"
#include "cli/session.h"
#include "cli/terminal_text.h"
#include "windows/library_window_logic.h"

namespace kelvaro::cli {
namespace {

class Sweep : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--setup", setup_, "the set-up file (.kvs) to measure with")->required();
    sub.add_flag("--heater-already-on", heaterOn_, "skip the heater ramp (the tube is warm)");
    outputs_.define(sub);
    sub.add_flag("--json", json_, "a summary on stdout: points, curves, compliance hits, files written, messages");
    protect_.define(sub);
    library_.define(sub, true);
  }
  bool paints() const override { return outputs_.paints(); }

  int run(Session& s) override {
    int rc = outputs_.check(s);
    if (rc == kExitOk && json_ && outputs_.toStdout()) {
      s.messages.note("--json and an output to standard output (-) cannot go together");
      rc = kExitUsage;
    }
    if (rc == kExitOk) rc = library_.check(s);
    if (rc == kExitOk) rc = s.openSetup(setup_);
    if (rc == kExitOk) protect_.apply(s, library_.tube);
    if (rc == kExitOk) rc = s.connect();
    if (rc == kExitOk) rc = s.heatUp(heaterOn_);
    if (rc == kExitOk) rc = s.sweep();
    s.shutDown();
    // After a fault or an interruption nothing is written: the files keep
    // what they held.
    if (rc == kExitOk) {
      rc = outputs_.write(s);
      const int saved = library_.saveSweep(s);
      if (saved == kExitOk && !library_.tube.empty()) outputs_.written.push_back(LibraryFile(s.app).string());
      if (rc == kExitOk) rc = saved;
    }
    if (json_ && rc != kExitUsage) s.out << JsonText(CurvesSummary(s, outputs_.written)) << "\n";
    return rc;
  }

 private:
  std::string setup_;
  bool heaterOn_ = false;
  OutputOptions outputs_;
  bool json_ = false;
  LibraryOptions library_;
  ProtectOptions protect_;
};

}  // namespace

CommandInfo SweepCommand() {
  return {"sweep", "measure the curves of a set-up file and write the files asked for", Make<Sweep>};
}

}  // namespace kelvaro::cli
