// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt program: owns the App, the Qt services and the windows.
#pragma once
#include <QPointer>
#include <QSettings>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qt/binder.h"
#include "qt/qimage_canvas.h"
#include "qt/qt_services.h"
#include "windows/app.h"
#include "windows/debug_window_logic.h"

namespace kelvaro::sim {
class Instrument;
}

namespace kelvaro::qt {

class MainWindow;
class Program;

// Each secondary window registers itself here (window_registry.cpp).
void RegisterWindows(Program& program);

struct ProgramOptions {
  bool simulator = false;
  std::string tube;  // simulated tube, "" = the simulator's default
  // Tests pass their own services; null members get the Qt ones.
  IClock* clock = nullptr;
  IMessages* messages = nullptr;
  IFileDialog* dialog = nullptr;
  ITone* tone = nullptr;
  ISerialPort* serial = nullptr;
  std::filesystem::path workDir;  // empty = the process's working directory
  // The main window's size and place and the recent set-ups are kept across
  // runs in `settingsFile` (empty = the user's settings of the program).
  // Off in tests unless they ask.
  bool rememberWindow = false;
  std::filesystem::path settingsFile;
};

// The settings kept across runs: `settingsFile`, else the user's settings of
// the program.
std::unique_ptr<QSettings> ProgramSettings(const ProgramOptions& o);

class Program {
 public:
  explicit Program(ProgramOptions options = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs start-up and shows the main window.
  void start();

  App app;
  MainWindow* mainWindow() const { return main_; }
  // The plot surface the main window shows (picScreen).
  QImageCanvas* plotCanvas() const { return canvas_.get(); }

  // Windows register their binder so every pump shows the current data.
  void registerForm(const std::string& name, FormBinder* binder) { binders_[name] = binder; }
  void unregisterForm(const std::string& name) { binders_.erase(name); }
  FormBinder* form(const std::string& name) const;
  // Shows all control data (before processing events, before a message box).
  void pushAll();
  // Shows one window's data and paints it now.
  void repaint(const char* formName);
  // Creates, shows or hides the secondary windows whose state changed.
  void syncWindows();

  const ProgramOptions& options() const { return options_; }
  // The simulated instrument in simulator mode, else nullptr.
  sim::Instrument* simulator() const { return simInstrument_.get(); }
  // The last file the program wrote (the status bar shows it).
  std::string lastFileSaved;
  // Called at the end of every pushAll (the status bar follows the state).
  std::function<void()> afterPush;
  // Also called at the end of every pushAll, in the order added (views that
  // follow the state without control data of their own).
  void onPush(std::function<void()> f) { pushWatchers_.push_back(std::move(f)); }

  // A secondary window: created by `factory` when its state says loaded,
  // deleted when it is unloaded. The factory's window attaches its binder and
  // registers it under `formName`.
  using WindowFactory = std::function<QWidget*(Program&)>;
  void addWindow(const std::string& formName, WindowState* state, WindowFactory factory);
  QWidget* window(const std::string& formName) const;

  // What a main-window button does when another window provides it (for
  // example "cmdCalibration"). Buttons without an action are disabled.
  void setButtonAction(const std::string& control, std::function<void()> action) { actions_[control] = std::move(action); }
  std::function<void()> buttonAction(const std::string& control) const {
    auto it = actions_.find(control);
    return it == actions_.end() ? std::function<void()>() : it->second;
  }

 private:
  ProgramOptions options_;
  QtClock clock_;
  QtMessages messages_;
  QtFileDialog dialog_;
  QtTone tone_;
  std::unique_ptr<QtEventPump> pump_;
  std::unique_ptr<QtView> view_;
  std::unique_ptr<sim::Instrument> simInstrument_;  // simulator mode only
  std::unique_ptr<ISerialPort> serial_;
  std::unique_ptr<QImageCanvas> canvas_;
  DebugWindowTraffic traffic_{app};
  std::map<std::string, FormBinder*> binders_;
  struct WindowEntry {
    WindowState* state;
    WindowFactory factory;
    QPointer<QWidget> widget;
  };
  std::map<std::string, WindowEntry> windows_;
  std::map<std::string, std::function<void()>> actions_;
  QPointer<MainWindow> mainHolder_;
  MainWindow* main_ = nullptr;
  bool pushing_ = false;
  std::vector<std::function<void()>> pushWatchers_;
};

}  // namespace kelvaro::qt
