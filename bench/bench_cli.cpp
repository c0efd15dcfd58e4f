// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli from start to exit on a stored 10-curve family (100 points per
// curve, the live block full): the exports, and the distortion analysis.
// Target: median at most 50 ms each.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "windows/setup_file_window_logic.h"
#include "measure/measurement_setup.h"
#include "files/setup_file.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "support/anode_family.h"
#include "support/fakes.h"
#include "windows/startup.h"

namespace {

namespace fs = std::filesystem;

// The family as "Save Setup" writes it after a sweep of anode curves.
struct Family {
  kelvaro::test::TempDir dir;
  Family() {
    kelvaro::test::TestApp t;
    kelvaro::StartUp(t.app);
    t.app.ui.Form1.cboMeasType.select(kelvaro::kTypeVaVg);
    kelvaro::CboMeasType_Click(t.app);
    kelvaro::test::FillAnodeFamily(t.app.st.mx, kelvaro::test::GridSteps(-9, 0, 1), 0, 396, 100,
                                   [](double va, double vg) { return 0.3 * std::pow(std::max(0.0, va / 20 + vg), 1.5); });
    std::string text, problem, error;
    if (!kelvaro::SetupFileText(t.app, text, problem) ||
        !kelvaro::WriteFileAtomically(dir.path() / "family.kvs", text, error))
      std::abort();
  }
};

// Runs kelvaro-cli in the family's folder; its output goes nowhere.
int Run(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), KELVARO_CLI_PATH);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      ::_exit(126);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CliRun(benchmark::State& state, std::vector<std::string> args) {
  Family family;
  // The calibration file is there, as on any machine after the first run.
  Run(family.dir.path(), {"--simulator", "ping"});
  for (auto _ : state) {
    int rc = Run(family.dir.path(), args);
    if (rc != 0) {
      state.SkipWithError(("kelvaro-cli exited with " + std::to_string(rc)).c_str());
      break;
    }
  }
}

BENCHMARK_CAPTURE(BM_CliRun, Export,
                  {"--simulator", "export", "--setup", "family.kvs", "--csv", "family.csv", "--export", "list",
                   "--out", "family.kvd"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_CliRun, Distortion,
                  {"--simulator", "distortion", "--setup", "family.kvs", "--supply", "300", "--load", "10", "--bias",
                   "-4", "--signal", "1", "--json"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
