// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/commands.h"
#include "cli/program_info.h"

namespace kelvaro::cli {

int RunCli(int argc, char** argv, const Frontend& frontend, std::ostream& out, std::ostream& err) {
  CLI::App cli{"The Kelvaro curve tracer from a terminal and from scripts.", "kelvaro-cli"};
  cli.require_subcommand(0, 1);
  DescribeProgram(cli);
  GlobalOptions g;
  auto* sim = cli.add_flag("--simulator", g.simulator, "the built-in simulated instrument");
  cli.add_option("--sim-tube", g.simTube, "the simulated tube (as kelvaro --simulator --tube=NAME)")->needs(sim);
  auto* port = cli.add_option("--port", g.port, "\"Com Port N\", mapped as the program maps it (KELVARO_PORT_<N>)")
                   ->check(CLI::Range(1, 10));
  auto* device = cli.add_option("--device", g.device, "a serial device path, or tcp:HOST:PORT for a raw TCP bridge");
  sim->excludes(port)->excludes(device);
  port->excludes(device);
  cli.add_option("--workdir", g.workdir, "folder of the calibration file and curves.txt (default: here)");
  cli.add_flag("--quiet", g.quiet, "no progress on stderr");

  std::vector<std::pair<CLI::App*, std::unique_ptr<Command>>> commands;
  for (const auto& info : Commands()) {
    auto* sub = cli.add_subcommand(info.name, info.description);
    auto cmd = info.make();
    cmd->define(*sub);
    commands.emplace_back(sub, std::move(cmd));
  }

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << "kelvaro-cli: " << e.what() << "\n" << "Run kelvaro-cli --help for the usage.\n";
    return kExitUsage;
  }

  Command* chosen = nullptr;
  for (auto& [sub, cmd] : commands)
    if (sub->parsed()) chosen = cmd.get();
  if (!chosen) {
    err << "kelvaro-cli: no command given\n" << cli.help();
    return kExitUsage;
  }

  if (frontend.prepare) frontend.prepare(chosen->paints());
  InstallInterruptHandler();
  Session session(g, frontend, out, err);
  int rc = session.start();
  if (rc == kExitOk) rc = chosen->run(session);
  session.shutDown();
  return rc;
}

}  // namespace kelvaro::cli
