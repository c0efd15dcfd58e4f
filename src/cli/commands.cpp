// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

namespace kelvaro::cli {

// One line per command; its file cmd_<name>.cpp defines <Name>Command().
#define KELVARO_CLI_COMMANDS(X) \
  X(Ping)                       \
  X(Sweep)                      \
  X(QuickTest)                  \
  X(Distortion)                 \
  X(Export)                     \
  X(Fit)                        \
  X(Match)                      \
  X(Library)                    \
  X(Setup)                      \
  X(Lot)

#define KELVARO_DECLARE(Name) CommandInfo Name##Command();
KELVARO_CLI_COMMANDS(KELVARO_DECLARE)
#undef KELVARO_DECLARE

const std::vector<CommandInfo>& Commands() {
#define KELVARO_ENTRY(Name) Name##Command(),
  static const std::vector<CommandInfo> table = {KELVARO_CLI_COMMANDS(KELVARO_ENTRY)};
#undef KELVARO_ENTRY
  return table;
}

}  // namespace kelvaro::cli
