// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

#include "cli/terminal_text.h"
#include "windows/setup_file_window_logic.h"
#include "graph/draw_picture.h"
#include "measure/compose_matrix.h"
#include "windows/measure_controls.h"
#include "measure/tube_guard.h"
#include "windows/startup.h"
#include "sim/instrument.h"
#include "sim/sim_serial_port.h"
#include "windows/setup_file_window_logic.h"

namespace kelvaro::cli {

volatile std::sig_atomic_t gInterrupted = 0;

namespace {

void OnInterrupt(int) { gInterrupted = 1; }

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

void InstallInterruptHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a wait on the line returns at once and the loop notices.
  // A second Ctrl-C ends the program the ordinary way.
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &sa, nullptr);
}

void CliMessages::show(const std::string& text, MsgIcon) {
  texts_.push_back(text);
  note(text);
}

bool CliMessages::askYesNo(const std::string& text) {
  texts_.push_back(text);
  note(text + " -- answered Yes (the default)");
  return true;
}

bool CliMessages::askYesNoDefaultNo(const std::string& text) {
  texts_.push_back(text);
  note(text + " -- answered No (the default)");
  return false;
}

// Names and labels from files reach the terminal with their control
// characters shown, never acted on.
void CliMessages::note(const std::string& text) { err_ << "kelvaro-cli: " << TerminalText(text) << "\n" << std::flush; }

std::string CliFileDialog::next() {
  if (paths_.empty()) return {};
  std::string p = paths_.front();
  paths_.pop_front();
  return p;
}

SteadyClock::SteadyClock() : origin_(Now()) {}
double SteadyClock::seconds() { return Now() - origin_; }
void SteadyClock::sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void CliPump::processEvents() {
  if (gInterrupted) session_.onInterrupt();
  // A ramp started without a display of its own (the lot's) shows its level
  // here; the display's levels are not shown twice.
  const auto& p = session_.app.st.progress;
  if (p.phase == SweepProgress::Phase::Heating) session_.progress.heater(p);
}

Session::Session(const GlobalOptions& o, const Frontend& f, std::ostream& o_out, std::ostream& o_err)
    : messages(o_err), progress(o_err, ::isatty(STDERR_FILENO) == 1), options(o), frontend(f), out(o_out),
      err(o_err) {
  progress.setQuiet(o.quiet);
  if (!o.workdir.empty()) app.workDir = o.workdir;
  app.sv.clock = f.clock ? f.clock : &clock_;
  app.sv.msg = &messages;
  app.sv.dialog = &dialog;
  app.sv.pump = &pump_;
  app.sv.tone = &tone_;
  app.sv.canvas = &canvas_;
  app.sv.traffic = &traffic;
}

Session::~Session() { shutDown(); }

void Session::onInterrupt() {
  if (interrupted_) return;
  interrupted_ = true;
  messages.note("interrupted; stopping after the current step");
  // What the Abort button does: a sweep stops after its point and sends the
  // end command; a heater ramp switches the heater off.
  StopMeasurement(app);
}

void ProtectOptions::define(CLI::App& sub) {
  auto positive = CLI::PositiveNumber;
  sub.add_option("--pa-max", paMax, "anode dissipation limit in W (over the rating of --tube)")->check(positive);
  sub.add_option("--pg2-max", pg2Max, "screen dissipation limit in W (section 2's anode of a double triode)")
      ->check(positive);
  sub.add_option("--ik-max", ikMax, "cathode current limit in mA")->check(positive);
  sub.add_option("--heater-max", heaterMax, "highest heater voltage in V (default 110 % of the rated one)")
      ->check(positive);
  sub.add_flag("--no-protect", off, "measure without the tube guard (after a warning)");
  sub.footer(
      "Protection: with --tube TYPE of the built-in presets (or a typed limit), points whose anode or screen\n"
      "dissipation or cathode current would pass the limit are not measured; the rest of such a curve is left\n"
      "out and a notice says how many points. A heater over its limit is refused with exit status 5.");
}

void ProtectOptions::apply(Session& s, const std::string& tube) const {
  auto& p = s.app.st.protect;
  p.enabled = !off;
  p.tubeType = tube;
  p.paMax = paMax;
  p.pg2Max = pg2Max;
  p.ikMax = ikMax;
  p.heaterMax = heaterMax;
  p.pmaxIsLimit = false;
  if (off) {
    s.messages.note("warning: the tube guard is off (--no-protect); nothing keeps the tube within its ratings");
    return;
  }
  const std::string unprotected =
      UnprotectedNotice(LimitsInForce(p, s.app.st.meas.intMeasType, 0), p);
  if (!unprotected.empty()) s.messages.note(unprotected);
}

int Session::start() {
  std::error_code ec;
  if (!std::filesystem::is_directory(app.workDir, ec)) {
    messages.note("the working folder " + app.workDir.string() + " does not exist");
    return kExitFile;
  }
  StartUp(app);
  started_ = true;
  // Progress follows every redraw of the sweep: one redraw per measured point.
  auto draw = app.drawPicture;
  app.drawPicture = [this, draw](App& a) {
    if (draw) draw(a);
    if (!a.st.progress.measuring()) return;
    int last = -1;
    for (int r = 0; r < kLiveRows && a.st.mx.marker(r) > 0; ++r) last = r;
    if (last >= 0) progress.sweepPoint(a.st.progress, a.st.mx, last);
  };
  return kExitOk;
}

int Session::openSetup(const std::string& path) {
  dialog.queue(path);
  return LoadSetupFile(app) ? kExitOk : kExitFile;
}

int Session::connect() {
  auto& cal = app.st.cal;
  if (options.simulator) {
    instrument_ = std::make_unique<sim::Instrument>();
    if (!options.simTube.empty() && !instrument_->setTube(options.simTube)) {
      messages.note("unknown simulated tube \"" + options.simTube + "\"");
      return kExitUsage;
    }
    sim::MatchCalibration(*instrument_, cal.intVersion, cal.activeRa(), cal.activeRs());
    // Unpaced: the simulated instrument answers at once.
    serial_ = std::make_unique<sim::SimSerialPort>(*instrument_, *app.sv.clock);
  } else {
    if (!frontend.serialPort) {
      messages.note("this build has no serial port");
      return kExitUsage;
    }
    if (options.port > 0) cal.intCOMport = options.port;
    serial_ = frontend.serialPort(options.device);
  }
  app.sv.serial = serial_.get();
  return kExitOk;
}

int Session::ping() {
  auto& st = app.st;
  st.intMeasStat = kHeating;
  DoPing(app);
  // A link fault has returned the program to the ground state.
  if (st.intMeasStat == kIdle) return kExitLink;
  st.intMeasStat = kIdle;
  CommandUpdate(app);
  return interrupted_ || gInterrupted ? kExitInterrupted : kExitOk;
}

int Session::heatUp(bool heaterAlreadyOn) {
  auto& st = app.st;
  if (heaterAlreadyOn) {
    st.intMeasStat = kHeating;
    DoPing(app);
    if (st.intMeasStat == kIdle) return kExitLink;
    // As if the ramp had run: the heater is at its full level.
    st.intMeasStat = kReady;
    SetHeaterLevel(app, 100);
    CommandUpdate(app);
  } else {
    // "Heater on!": ping, then the ramp, its levels on the progress display.
    struct HeaterDisplay : SweepEvents {
      explicit HeaterDisplay(Progress& p) : progress(p) {}
      void heaterLevel(MeasurementSession&, const SweepProgress& p) override { progress.heater(p); }
      Progress& progress;
    } display(progress);
    HeaterOn(app, display);
    if (st.protect.heaterRefused) return kExitProtect;
    progress.heaterDone();
  }
  if (gInterrupted && !interrupted_) onInterrupt();
  if (interrupted_) {
    if (st.intMeasStat == kReady) {
      // Interrupted after the ramp: switch the heater off as Abort does.
      StopMeasurement(app);
    }
    return kExitInterrupted;
  }
  return st.intMeasStat == kReady ? kExitOk : kExitLink;
}

int Session::sweep() {
  auto& st = app.st;
  // "Measure Curve".
  StartSweep(app);
  progress.sweepDone();
  if (st.protect.heaterRefused) return kExitProtect;
  if (st.intMeasStat == kIdle) return kExitLink;
  if (interrupted_ || gInterrupted) return kExitInterrupted;
  return kExitOk;
}

void Session::shutDown() {
  if (started_) ShutDown(app);
  else if (app.sv.serial && app.sv.serial->isOpen())
    app.sv.serial->close();
}

int Session::saveThrough(bool (*operation)(App&), const std::string& path) {
  dialog.queue(path);
  return operation(app) ? kExitOk : kExitFile;
}

int Session::savePlot(const std::string& path, int width, int height) {
  if (!frontend.savePlot) {
    messages.note("this build cannot draw plots");
    return kExitUsage;
  }
  std::string error;
  if (width <= 0 || height <= 0) {
    width = frontend.plotWidth;
    height = frontend.plotHeight;
  }
  if (!frontend.savePlot(app, path, width, height, error)) {
    messages.note("the plot could not be written to " + path + ": " + error);
    return kExitFile;
  }
  return kExitOk;
}

}  // namespace kelvaro::cli
