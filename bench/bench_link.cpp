// SPDX-License-Identifier: GPL-3.0-or-later
// One full "10" exchange (18 echoed characters, 38-character result) through
// the real serial-port code against the simulated instrument on a
// pseudo-terminal, unpaced and paced at 9600 baud (the wire alone needs
// (18 x 2 + 38) x 1.04 ms = 77.1 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>
#include <memory>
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

void BM_ExchangeUnpaced(benchmark::State& s) { Exchange(s, false); }
void BM_ExchangePaced9600(benchmark::State& s) { Exchange(s, true); }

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
