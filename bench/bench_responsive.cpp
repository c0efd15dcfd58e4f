// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the program's thread answers an event (a click, an assistive
// tool's query) while a sweep's exchanges run: ten paced "10" exchanges
// (about 80 ms each at 9600 baud) through the real serial-port code against
// the simulated instrument on a pseudo-terminal, while another thread posts
// an event every 7 ms. Counters: the median and the worst time from posting
// to serving, in milliseconds (target: within 20 ms). "Blocking" is the
// exchange on the program's thread, as it was, for comparison.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "link/serial_link.h"
#include "qt/qt_services.h"
#include "qt/serial_port.h"
#include "sim/pty_server.h"
#include "support/fakes.h"

namespace {

using namespace kelvaro;
using Clock = std::chrono::steady_clock;

class Stamped : public QEvent {
 public:
  static QEvent::Type kind() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
  }
  Stamped() : QEvent(kind()), posted(Clock::now()) {}
  Clock::time_point posted;
};

class Receiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != Stamped::kind()) return QObject::event(e);
    const auto waited = Clock::now() - static_cast<Stamped*>(e)->posted;
    std::lock_guard lock(mutex);
    ms.push_back(std::chrono::duration<double, std::milli>(waited).count());
    return true;
  }
  std::mutex mutex;
  std::vector<double> ms;
};

void Sweep(benchmark::State& state, bool served) {
  sim::Instrument instrument;
  sim::PtyServer server(instrument);
  std::string error;
  if (!server.open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  server.setPaced(true);
  const int portNumber = served ? 8 : 9;
  ::setenv(("KELVARO_PORT_" + std::to_string(portNumber)).c_str(), server.devicePath().c_str(), 1);
  std::atomic<bool> stop{false};
  std::thread line([&] { server.serve(stop); });
  qt::QtSerialPort port;
  qt::QtClock clock;
  test::MessageRecorder msg;
  qt::QtEventPump pump(nullptr, true);
  LinkAhead ahead;
  const LinkPort link{&port, &clock, &msg, portNumber, nullptr, served ? &pump : nullptr, &ahead};

  Receiver receiver;
  std::atomic<bool> posting{true};
  std::thread poster([&] {
    while (posting) {
      QCoreApplication::postEvent(&receiver, new Stamped);
      std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
  });
  const std::string cmd = "10" "0122" "0072" "0051" "0070";
  bool failed = false;
  for (auto _ : state) {
    for (int point = 0; point < 10 && !failed; ++point) {
      bool fault = false;
      std::string result;
      SndString(link, cmd, fault);
      RecString(link, result, fault);
      // Between points the loop serves what is pending, as the sweep does.
      pump.processEvents();
      failed = fault || result.size() != 38;
    }
  }
  posting = false;
  poster.join();
  QCoreApplication::processEvents();
  port.close();
  stop = true;
  line.join();
  if (failed) {
    state.SkipWithError("an exchange failed");
    return;
  }
  std::vector<double> ms;
  {
    std::lock_guard lock(receiver.mutex);
    ms = receiver.ms;
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
  state.counters["worst_ms"] = ms.back();
  state.counters["events"] = static_cast<double>(ms.size());
}

void BM_EventDuringSweepServed(benchmark::State& s) { Sweep(s, true); }
void BM_EventDuringSweepBlocking(benchmark::State& s) { Sweep(s, false); }

BENCHMARK(BM_EventDuringSweepServed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EventDuringSweepBlocking)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
