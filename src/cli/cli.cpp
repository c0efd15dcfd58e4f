// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <map>
#include <ostream>

#include "cli/commands.h"
#include "cli/program_info.h"

namespace kelvaro::cli {
namespace {

// The options of any command that name a file: an empty name or a folder is
// refused before anything runs.
const char* const kFileOptions[] = {"--setup", "--save-setup", "--csv", "--plot", "--out",
                                    "--report", "--spice", "--library"};

CLI::Validator FileName() {
  return CLI::Validator(
      [](std::string& path) -> std::string {
        if (path.empty()) return "no file name given";
        std::error_code ec;
        if (path != "-" && (std::filesystem::is_directory(path, ec) || path.back() == '/'))
          return path + " is a folder, not a file";
        return {};
      },
      "FILE");
}

// Every command and sub-command: its file options checked. A command with
// an unnamed group of options also gets a hidden catch-all in that group for
// words that belong to no option: without it CLI11 takes an empty word for
// the group's (empty) name and then loops for ever on the next option
// (kelvaro-cli sweep --lable "" --setup S).
void Guard(CLI::App& app, std::map<CLI::App*, std::vector<std::string>>& strays) {
  for (CLI::Option* o : app.get_options()) {
    for (const char* name : kFileOptions)
      if (o->check_lname(name + 2)) o->check(FileName());
  }
  bool grouped = false;
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    grouped = grouped || sub->get_name().empty();
    Guard(*sub, strays);
  }
  // A group of its own, so no rule of the command's groups counts it.
  if (grouped && app.get_parent()) app.add_option_group("")->add_option("stray", strays[&app])->group("");
}

}  // namespace

int RunCli(int argc, char** argv, const Frontend& frontend, std::ostream& out, std::ostream& err) {
  CLI::App cli{"The Kelvaro curve tracer from a terminal and from scripts.", "kelvaro-cli"};
  cli.require_subcommand(0, 1);
  // --help shows what an option is when it is not given.
  cli.option_defaults()->always_capture_default();
  DescribeProgram(cli);
  GlobalOptions g;
  auto* sim = cli.add_flag("--simulator", g.simulator, "the built-in simulated instrument");
  cli.add_option("--sim-tube", g.simTube, "the simulated tube (as kelvaro --simulator --tube=NAME)")->needs(sim);
  auto* port = cli.add_option("--port", g.port, "\"Com Port N\", mapped as the program maps it (KELVARO_PORT_<N>)")
                   ->check(CLI::Range(1, 10))
                   ->default_str("");  // 0: the port of the calibration file
  auto* device = cli.add_option("--device", g.device, "a serial device path, or tcp:HOST:PORT for a raw TCP bridge");
  sim->excludes(port)->excludes(device);
  port->excludes(device);
  cli.add_option("--workdir", g.workdir, "folder of the calibration file and curves.txt (default: here)")
      ->check(CLI::Validator([](std::string& d) { return d.empty() ? std::string("no folder given") : std::string(); },
                             "DIR"));
  cli.add_flag("--quiet", g.quiet, "no progress on stderr");

  std::vector<std::pair<CLI::App*, std::unique_ptr<Command>>> commands;
  for (const auto& info : Commands()) {
    auto* sub = cli.add_subcommand(info.name, info.description);
    auto cmd = info.make();
    cmd->define(*sub);
    commands.emplace_back(sub, std::move(cmd));
  }

  std::map<CLI::App*, std::vector<std::string>> strays;
  Guard(cli, strays);

  try {
    cli.parse(argc, argv);
    for (auto& [sub, words] : strays) {
      if (words.empty()) continue;
      // CLI11's own message, the words in the order given ("" for an empty one).
      std::vector<std::string> shown;
      for (auto it = words.rbegin(); it != words.rend(); ++it) shown.push_back(it->empty() ? "\"\"" : *it);
      throw CLI::ExtrasError(sub->get_name(), shown);
    }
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
