// SPDX-License-Identifier: GPL-3.0-or-later
// What every command of kelvaro-cli runs in: the program's App with services
// for a terminal (messages on stderr, questions answered with their default,
// file names from the command line instead of a dialog), the instrument the
// global options chose, and the exit codes a script can rely on.
#pragma once
#include <csignal>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "link/result_decoding.h"
#include "windows/app.h"

namespace kelvaro::sim {
class Instrument;
}

namespace CLI {
class App;
}
namespace kelvaro {
struct LotReport;
}

namespace kelvaro::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitUsage = 1,
  kExitLink = 2,
  kExitFile = 3,
  kExitRefused = 4,
  kExitProtect = 5,
  kExitInterrupted = 130,
};

// The options before the command.
struct GlobalOptions {
  bool simulator = false;
  std::string simTube;
  int port = 0;        // 0: the port of the calibration file
  std::string device;  // a device path or tcp:HOST:PORT
  std::string workdir;
  bool quiet = false;
};

// What the front end's platform layer provides (Qt's serial port, the plot
// drawn with Qt). Members left empty make the feature unavailable.
struct Frontend {
  // The serial port: "Com Port n" mapped as the program maps it when `device`
  // is empty, else that device (a path or tcp:HOST:PORT) whatever port
  // number is opened.
  std::function<std::unique_ptr<ISerialPort>(const std::string& device)> serialPort;
  // Draws the plot of the current state at width x height pixels and writes
  // it to `path` (the format follows its extension). False with a reason.
  std::function<bool(App&, const std::string& path, int width, int height, std::string& error)> savePlot;
  // Extensions savePlot can write (".png", ...), and the plot's window size.
  std::vector<std::string> plotFormats;
  int plotWidth = 0, plotHeight = 0;
  // Called once the command line is read, before anything else runs:
  // `painting` tells whether a plot will be drawn.
  std::function<void(bool painting)> prepare;
  // Writes a lot's report as PDF: with `table` the lot's pages and the page
  // of labels, without it the labels alone. False with a reason.
  std::function<bool(const LotReport&, const std::string& path, bool table, std::string& error)> writeLotPdf;
  // Where answers to prompts come from (nullptr: standard input).
  std::istream* input = nullptr;
  // The clock of every wait (nullptr: the steady clock); a test's virtual
  // clock makes a heater ramp cost nothing.
  IClock* clock = nullptr;
};

// Set by SIGINT; the event pump turns it into the Abort button.
extern volatile std::sig_atomic_t gInterrupted;
void InstallInterruptHandler();

// Messages of the windows on stderr as "kelvaro-cli: <text>"; a question
// takes its default answer (Yes, or No where the window's default button is
// No) and says so. Every text is kept for the JSON outputs.
class CliMessages : public IMessages {
 public:
  explicit CliMessages(std::ostream& err) : err_(err) {}
  void show(const std::string& text, MsgIcon icon) override;
  bool askYesNo(const std::string& text) override;
  bool askYesNoDefaultNo(const std::string& text) override;
  // Everything shown since the last clear.
  const std::vector<std::string>& texts() const { return texts_; }
  void clear() { texts_.clear(); }
  // Writes a line of the program's own ("kelvaro-cli: ...").
  void note(const std::string& text);

 private:
  std::ostream& err_;
  std::vector<std::string> texts_;
};

// File names come from the command line: each open or save takes the next
// queued name ("" - cancelled - when none is queued).
class CliFileDialog : public IFileDialog {
 public:
  std::string open(const std::string&, const std::string&) override { return next(); }
  std::string save(const std::string&, const std::string&) override { return next(); }
  void queue(const std::string& path) { paths_.push_back(path); }

 private:
  std::string next();
  std::deque<std::string> paths_;
};

class SteadyClock : public IClock {
 public:
  SteadyClock();
  double seconds() override;
  void sleepMs(int ms) override;

 private:
  double origin_;
};

// Drawing goes nowhere unless a plot is asked for.
class NullCanvas : public PlotCanvas {
 public:
  void clear(std::uint32_t) override {}
  void setScale(double, double, double, double) override {}
  void line(double, double, double, double, std::uint32_t, LineStyle) override {}
  void circle(double, double, double, std::uint32_t, std::uint32_t) override {}
  void text(double, double, const std::string&, const PlotFont&, std::uint32_t) override {}
  bool saveBitmap(const std::string&, std::string& error) override {
    error = "no plot surface";
    return false;
  }
};

class NoTone : public ITone {
 public:
  void beep(int, int) override {}
};

// The link's traffic, kept only as far as a command reports it: the last
// result decoded (the ping's readings).
class LastResult : public ILinkObserver {
 public:
  void commandStarted() override {}
  void charSent(char) override {}
  void charEchoed(char) override {}
  void setpointsEncoded(const Setpoints&, const SetpointCodes&) override {}
  void settingsEncoded(const SettingsFields&) override {}
  void resultDecoded(const std::string&, const DecodedResult& decoded) override {
    last = decoded;
  }
  DecodedResult last;
};

class Session;

// Protection of the tube on a measuring command: the limits typed
// (--pa-max, --pg2-max, --ik-max, --heater-max) over the ratings of --tube,
// or none at all with --no-protect.
struct ProtectOptions {
  double paMax = 0, pg2Max = 0, ikMax = 0, heaterMax = 0;
  bool off = false;

  void define(CLI::App& sub);
  // Into the session's state before the run, with the type of --tube; says
  // on stderr when the guard is off or has no limit to guard.
  void apply(Session& s, const std::string& tube) const;
};

// Between the steps of a running loop: Ctrl-C acts as the Abort button once,
// and the progress display follows the heater.
class CliPump : public IEventPump {
 public:
  explicit CliPump(Session& s) : session_(s) {}
  void processEvents() override;

 private:
  Session& session_;
};

class Session {
 public:
  Session(const GlobalOptions& options, const Frontend& frontend, std::ostream& out, std::ostream& err);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Start-up as the program's (the calibration file read or created in the
  // working folder). kExitFile when the folder is unusable.
  int start();
  // "Open Setup" with this file. kExitFile after the load's message.
  int openSetup(const std::string& path);
  // The instrument of the global options; kExitUsage when the front end has
  // no serial port for it.
  int connect();
  // Ping and supply check, then the heater ramp (or, when the heater is
  // already on, straight to "Measure Curve"). kExitLink after a link fault,
  // kExitInterrupted after Ctrl-C (the heater is then switched off).
  int heatUp(bool heaterAlreadyOn);
  // Ping alone (the debug window's "ping").
  int ping();
  // "Measure Curve" through to the end command. kExitLink after a link fault,
  // kExitInterrupted after Ctrl-C (the end command is sent).
  int sweep();
  // Closes the port (as closing the main window does).
  void shutDown();

  // Saves through the program's own operation with `path` as the name the
  // dialog would return; kExitFile when it was not written.
  int saveThrough(bool (*operation)(App&), const std::string& path);

  // Draws the plot into `path` at the size given (0: the window's size).
  int savePlot(const std::string& path, int width, int height);

  bool interrupted() const { return interrupted_; }
  // The simulated instrument, when --simulator chose it (after connect()).
  sim::Instrument* simulator() { return instrument_.get(); }
  void onInterrupt();

  App app;
  CliMessages messages;
  CliFileDialog dialog;
  LastResult traffic;
  Progress progress;
  const GlobalOptions& options;
  const Frontend& frontend;
  std::ostream& out;
  std::ostream& err;

 private:
  int afterLoop(int stateAfterSuccess);

  SteadyClock clock_;
  CliPump pump_{*this};
  NoTone tone_;
  NullCanvas canvas_;
  std::unique_ptr<sim::Instrument> instrument_;
  std::unique_ptr<ISerialPort> serial_;
  bool interrupted_ = false;
  bool started_ = false;
};

}  // namespace kelvaro::cli
