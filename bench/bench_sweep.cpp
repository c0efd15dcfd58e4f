// SPDX-License-Identifier: GPL-3.0-or-later
// The main window during a sweep: program time per point with the plot
// redrawn and shown after every point, a paced sweep through a real serial
// port against kelvaro-sim, and the time from start-up to the first picture.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/qt_app.h"
#include "sim/sim_serial_port.h"
#include "support/fakes.h"

namespace {

using namespace kelvaro;
using namespace kelvaro::qt;

// Anode sweep of `curves` curves with `intervals` intervals each.
void SetUpSweep(App& app, int curves, int intervals) {
  app.ui.Form1.cboMeasType.select(2);
  CboMeasType_Click(app);
  std::string var2;
  for (int i = 0; i < curves; ++i) var2 += (i ? " " : "") + std::to_string(-1 - i);
  app.ui.Form1.txtVar2.text = var2;
  ProcessVar2String(app);
  app.st.meas.intVar1Nintv = intervals;
  app.st.meas.dblVar1Stop = 300;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// 1000 points on the in-process simulator without wire time: what is left is
// the program's own work per point (decoding, redraw, showing the picture,
// servicing events). In the window's design size, and maximised on a
// 1920 x 1200 screen (run with QT_SCALE_FACTOR=2 for a HiDPI screen).
void BM_SweepPointOnWindow(benchmark::State& state) {
  qt::test_support::Qapp("bench_sweep");
  test::TempDir dir;
  test::VirtualClock clock;
  test::MessageRecorder msg;
  test::ToneRecorder tone(&clock);
  sim::Instrument instrument;
  sim::SimSerialPort port(instrument, clock);
  ProgramOptions o;
  o.clock = &clock;
  o.messages = &msg;
  o.tone = &tone;
  o.serial = &port;
  o.workDir = dir.path();
  Program program(o);
  program.start();
  if (state.range(0)) {
    program.mainWindow()->resize(1920, 1200);
    QCoreApplication::processEvents();
  }
  msg.clear();
  App& app = program.app;
  SetUpSweep(app, 10, 99);
  CmdMeasStart_Click(app);  // heater on (instant on the virtual clock)
  std::vector<double> perPoint, drawing;
  QElapsedTimer t;
  auto draw = app.drawPicture;
  double last = -1;
  app.drawPicture = [&](App& a) {
    double start = t.nsecsElapsed() / 1e6;
    draw(a);
    double now = t.nsecsElapsed() / 1e6;
    if (a.st.intMeasStat == kMeasuring) drawing.push_back(now - start);
    if (a.st.intMeasStat == kMeasuring && last >= 0) perPoint.push_back(now - last);
    last = now;
  };
  int points = 0;
  for (auto _ : state) {
    perPoint.clear();
    drawing.clear();
    last = -1;
    t.start();
    auto begin = std::chrono::steady_clock::now();
    CmdMeasStart_Click(app);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    points = static_cast<int>(perPoint.size()) + 1;
    if (app.st.intMeasStat != kReady || !msg.shown.empty()) {
      state.SkipWithError(msg.shown.empty() ? "the sweep did not end normally" : msg.shown[0].text.c_str());
      break;
    }
  }
  state.counters["points"] = points;
  state.counters["median_ms_per_point"] = Median(perPoint);
  state.counters["median_ms_redraw"] = Median(drawing);
  std::sort(perPoint.begin(), perPoint.end());
  if (!perPoint.empty()) state.counters["p95_ms_per_point"] = perPoint[perPoint.size() * 95 / 100];
  program.mainWindow()->close();
}
BENCHMARK(BM_SweepPointOnWindow)
    ->ArgName("maximised")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Starts kelvaro-sim (beside this program) paced at 9600 baud; its first line
// is the pseudo-terminal's path.
struct PacedSim {
  pid_t pid = -1;
  std::string device;
  PacedSim() {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::string tool = (self.parent_path() / "kelvaro-sim").string();
    if (!std::filesystem::exists(tool)) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execl(tool.c_str(), tool.c_str(), "--paced", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') device += c;
    close(fds[0]);
  }
  ~PacedSim() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// 200 points through the real serial port: the wire's minimum is 77.1 ms a
// point (18 echoed command characters and 38 result characters at 9600 baud).
void BM_PacedSweepThroughSerialPort(benchmark::State& state) {
  qt::test_support::Qapp("bench_sweep");
  PacedSim sim;
  if (sim.device.empty()) {
    state.SkipWithError("kelvaro-sim was not found beside this program");
    return;
  }
  setenv("KELVARO_PORT_1", sim.device.c_str(), 1);
  test::TempDir dir;
  test::MessageRecorder msg;
  ProgramOptions o;
  o.messages = &msg;
  o.workDir = dir.path();
  Program program(o);
  program.start();
  msg.clear();
  App& app = program.app;
  app.st.cal.intCOMport = 1;
  SetUpSweep(app, 2, 99);
  // The heater ramp takes ten seconds of real time and is not what is timed
  // here; the sweep starts from the heated state.
  app.st.intMeasStat = kReady;
  double seconds = 0;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    CmdMeasStart_Click(app);
    auto end = std::chrono::steady_clock::now();
    seconds = std::chrono::duration<double>(end - begin).count();
    state.SetIterationTime(seconds);
    if (app.st.intMeasStat != kReady || !msg.shown.empty()) {
      state.SkipWithError(msg.shown.empty() ? "the sweep did not end normally" : msg.shown[0].text.c_str());
      break;
    }
  }
  state.counters["total_s"] = seconds;
  state.counters["x_wire_minimum"] = seconds / (200 * 0.0771);
  program.mainWindow()->close();
}
BENCHMARK(BM_PacedSweepThroughSerialPort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// From creating the program to the first picture on the screen.
void BM_StartUpToFirstPlot(benchmark::State& state) {
  qt::test_support::Qapp("bench_sweep");
  for (auto _ : state) {
    test::TempDir dir;
    test::MessageRecorder msg;
    ProgramOptions o;
    o.messages = &msg;
    o.workDir = dir.path();
    o.simulator = true;
    auto begin = std::chrono::steady_clock::now();
    auto program = std::make_unique<Program>(o);
    program->start();
    while (program->mainWindow()->plot()->paints() == 0) QCoreApplication::processEvents();
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    program->mainWindow()->close();
    program.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(BM_StartUpToFirstPlot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
