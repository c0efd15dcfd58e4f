// SPDX-License-Identifier: GPL-3.0-or-later
// export: the files of a sweep from a stored set-up, without measuring.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/outputs.h"
#include "cli/session.h"
#include "cli/terminal_text.h"

namespace kelvaro::cli {
namespace {

class Export : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--setup", setup_, "the set-up file (.kvs) with the curves")->required();
    outputs_.define(sub);
    sub.add_flag("--json", json_, "a summary on stdout: points, curves, compliance hits, files written, messages");
  }
  bool paints() const override { return outputs_.paints(); }

  int run(Session& s) override {
    int rc = outputs_.check(s);
    if (rc == kExitOk && json_ && outputs_.toStdout()) {
      s.messages.note("--json and an output to standard output (-) cannot go together");
      rc = kExitUsage;
    }
    if (rc == kExitOk) rc = s.openSetup(setup_);
    if (rc == kExitOk) rc = outputs_.write(s);
    if (json_ && rc != kExitUsage) s.out << JsonText(CurvesSummary(s, outputs_.written)) << "\n";
    return rc;
  }

 private:
  std::string setup_;
  OutputOptions outputs_;
  bool json_ = false;
};

}  // namespace

CommandInfo ExportCommand() {
  return {"export", "write the curves of a stored set-up file without measuring", Make<Export>};
}

}  // namespace kelvaro::cli
