// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first painted window, from spawn to exit: the program on
// the simulated instrument (started as scripts/run starts it) beside the
// smallest Qt Widgets window built the same way (bench_minimal_window). Both
// end right after their first paint (KELVARO_EXIT_AFTER_FIRST_PAINT).
// Target: the program's median at most 1.5 x the minimal window's.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace {

namespace fs = std::filesystem;

// Every start runs in a folder of its own making, with its settings there
// too, so nothing of the user's is read or written.
struct Sandbox {
  kelvaro::test::TempDir dir;
  std::string config = (dir.path() / "config").string();
};

// Seconds from spawn to exit; negative when the program failed.
double TimedRun(const Sandbox& box, const char* program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  auto begin = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(box.dir.path().c_str()) != 0 || !std::freopen("/dev/null", "w", stdout) ||
        !std::freopen("/dev/null", "w", stderr))
      ::_exit(126);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KELVARO_EXIT_AFTER_FIRST_PAINT", "1", 1);
    ::setenv("XDG_CONFIG_HOME", box.config.c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - begin).count();
}

// Every start's time, by program, for the ratio printed at the end.
std::map<std::string, std::vector<double>> gTimes;

void BM_StartToFirstPaint(benchmark::State& state, const char* program, std::vector<std::string> args) {
  Sandbox box;
  // The calibration file and the settings are there, as after a first run.
  TimedRun(box, program, args);
  auto& times = gTimes[program];
  for (auto _ : state) {
    double s = TimedRun(box, program, args);
    if (s < 0) {
      state.SkipWithError((std::string(program) + " did not end cleanly after its first paint").c_str());
      break;
    }
    state.SetIterationTime(s);
    times.push_back(s);
  }
}

BENCHMARK_CAPTURE(BM_StartToFirstPaint, Program, KELVARO_PROGRAM_PATH, {"--simulator"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_StartToFirstPaint, MinimalWindow, KELVARO_MINIMAL_WINDOW_PATH, {})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The two programs' repetitions take turns, so a change in the machine's
  // load falls on both alike (unless the command line says otherwise).
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(args.begin(), args.end(), [](const char* a) {
        return std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
      }))
    args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Medians over every single start of each (not of the repetitions' means).
  const auto& program = gTimes[KELVARO_PROGRAM_PATH];
  const auto& minimal = gTimes[KELVARO_MINIMAL_WINDOW_PATH];
  if (!program.empty() && !minimal.empty()) {
    double p = Median(program), m = Median(minimal);
    std::printf("median of %zu starts: program %.1f ms, minimal window %.1f ms (%zu starts), ratio %.2f (target <= 1.5)\n",
                program.size(), p * 1e3, m * 1e3, minimal.size(), p / m);
  }
  return 0;
}
