// SPDX-License-Identifier: GPL-3.0-or-later
// export: the files of a sweep from a stored set-up, without measuring.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/outputs.h"
#include "cli/session.h"

namespace kelvaro::cli {
namespace {

class Export : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--setup", setup_, "the set-up file (.kvs) with the curves")->required();
    outputs_.define(sub);
  }
  bool paints() const override { return outputs_.paints(); }

  int run(Session& s) override {
    int rc = outputs_.check(s);
    if (rc == kExitOk) rc = s.openSetup(setup_);
    if (rc == kExitOk) rc = outputs_.write(s);
    return rc;
  }

 private:
  std::string setup_;
  OutputOptions outputs_;
};

}  // namespace

CommandInfo ExportCommand() {
  return {"export", "write the curves of a stored set-up file without measuring", Make<Export>};
}

}  // namespace kelvaro::cli
