// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first painted window, from spawn to the end of the first
// paint pass: the program on the simulated instrument (started as scripts/run
// starts it) beside the smallest Qt Widgets window built the same way
// (bench_minimal_window), and beside a window of plain Qt widgets as many and
// of the kinds the main window has (bench_minimal_window --like-main), which
// shows what the toolkit alone needs for such a window. All end right after
// their first paint (KELVARO_EXIT_AFTER_FIRST_PAINT) and say when it is over
// through a pipe (KELVARO_FIRST_PAINT_FD).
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

// Seconds from spawn to the end of the first paint; negative when the
// program failed or never said it had painted.
double TimedRun(const Sandbox& box, const char* program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  int painted[2];
  if (::pipe(painted) != 0) return -1;
  const std::string fd = std::to_string(painted[1]);
  auto begin = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(painted[0]);
    if (::chdir(box.dir.path().c_str()) != 0 || !std::freopen("/dev/null", "w", stdout) ||
        !std::freopen("/dev/null", "w", stderr))
      ::_exit(126);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KELVARO_EXIT_AFTER_FIRST_PAINT", "1", 1);
    ::setenv("KELVARO_FIRST_PAINT_FD", fd.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", box.config.c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(painted[1]);
  char byte = 0;
  const bool said = pid > 0 && ::read(painted[0], &byte, 1) == 1;
  auto end = std::chrono::steady_clock::now();
  ::close(painted[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  if (!said || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - begin).count();
}

// Every start's time, by benchmark, for the ratios printed at the end.
std::map<std::string, std::vector<double>> gTimes;

void BM_StartToFirstPaint(benchmark::State& state, const char* label, const char* program, std::vector<std::string> args) {
  Sandbox box;
  // The calibration file and the settings are there, as after a first run.
  TimedRun(box, program, args);
  auto& times = gTimes[label];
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

BENCHMARK_CAPTURE(BM_StartToFirstPaint, Program, "program", KELVARO_PROGRAM_PATH, {"--simulator"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_StartToFirstPaint, MinimalWindow, "minimal", KELVARO_MINIMAL_WINDOW_PATH, {})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_StartToFirstPaint, PlainWindowLikeMain, "like-main", KELVARO_MINIMAL_WINDOW_PATH, {"--like-main"})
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
  auto median = [](const char* label) { return gTimes[label].empty() ? 0.0 : Median(gTimes[label]); };
  const double p = median("program"), m = median("minimal"), like = median("like-main");
  if (p > 0 && m > 0) {
    std::printf("median of every start: program %.1f ms, minimal window %.1f ms, ratio %.2f (target <= 1.5)\n", p * 1e3,
                m * 1e3, p / m);
    if (like > 0)
      std::printf("plain Qt window with the main window's widgets %.1f ms, ratio %.2f to the minimal window\n",
                  like * 1e3, like / m);
  }
  return 0;
}
