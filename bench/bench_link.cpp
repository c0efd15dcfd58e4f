// SPDX-License-Identifier: GPL-3.0-or-later
// One full "10" exchange (18 echoed characters, 38-character result) through
// the real serial-port code against the simulated instrument on a
// pseudo-terminal, unpaced and paced at 9600 baud (the wire alone needs
// (18 x 2 + 38) x 1.04 ms = 77.1 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "measure/instrument_link.h"
#include "qt/qt_services.h"
#include "qt/serial_port.h"
#include "sim/pty_server.h"
#include "support/fakes.h"

namespace {

using namespace kelvaro;

struct Rig {
  explicit Rig(bool paced, int portNumber) : server(instrument) {
    std::string error;
    if (!server.open(error)) {
      ok = false;
      this->error = error;
      return;
    }
    server.setPaced(paced);
    ::setenv(("KELVARO_PORT_" + std::to_string(portNumber)).c_str(), server.devicePath().c_str(), 1);
    thread = std::thread([this] { server.serve(stop); });
    t.app.sv.serial = &port;
    t.app.sv.clock = &clock;
    t.app.st.cal.intCOMport = portNumber;
  }
  ~Rig() {
    port.close();
    stop = true;
    if (thread.joinable()) thread.join();
  }
  sim::Instrument instrument;
  sim::PtyServer server;
  std::atomic<bool> stop{false};
  std::thread thread;
  qt::QtSerialPort port;
  qt::QtClock clock;
  test::TestApp t;
  bool ok = true;
  std::string error;
};

void Exchange(benchmark::State& state, bool paced) {
  Rig rig(paced, paced ? 6 : 5);
  if (!rig.ok) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  const std::string cmd = "10" "0122" "0072" "0051" "0070";
  std::string result;
  for (auto _ : state) {
    bool fault = false;
    SndString(rig.t.app, cmd, fault);
    RecString(rig.t.app, result, fault);
    if (fault || result.size() != 38) {
      state.SkipWithError("the exchange failed");
      return;
    }
    benchmark::DoNotOptimize(result);
  }
}

// The floor under the unpaced exchange: the same 18 echoed characters and
// 38-character result between two threads over a bare pseudo-terminal in
// raw mode, with poll() and read()/write() and nothing of the program's.
// What the exchange costs above this is the program's; the rest is the
// kernel's terminal path on this machine.
void BM_PseudoTerminalFloor(benchmark::State& state) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  auto readOne = [](int fd) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 1000) > 0 && ::read(fd, &c, 1) != 1) {
    }
    return c;
  };
  std::atomic<bool> stop{false};
  // The instrument's side: echo 18 characters, then send the 38 at once.
  std::thread far([&] {
    const std::string result(38, '0');
    while (!stop) {
      int n = 0;
      while (n < 18 && !stop) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char c;
        if (::read(master, &c, 1) != 1) continue;
        if (::write(master, &c, 1) != 1) return;
        ++n;
      }
      if (n == 18 && ::write(master, result.data(), result.size()) != static_cast<ssize_t>(result.size())) return;
    }
  });
  char buf[64];
  for (auto _ : state) {
    for (int i = 0; i < 18; ++i) {
      const char c = '1';
      if (::write(slave, &c, 1) != 1 || readOne(slave) != c) {
        state.SkipWithError("echo lost");
        break;
      }
    }
    int got = 0;
    while (got < 38) {
      pollfd p{slave, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) break;
      const ssize_t n = ::read(slave, buf, sizeof buf);
      if (n > 0) got += static_cast<int>(n);
    }
  }
  stop = true;
  far.join();
  ::close(slave);
  ::close(master);
}

void BM_ExchangeUnpaced(benchmark::State& s) { Exchange(s, false); }
void BM_ExchangePaced9600(benchmark::State& s) { Exchange(s, true); }

BENCHMARK(BM_PseudoTerminalFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExchangeUnpaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExchangePaced9600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The program always has an application object; the port expects one.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
