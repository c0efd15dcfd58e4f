// SPDX-License-Identifier: GPL-3.0-or-later
// Qt implementations of the clock, messages, file dialog, tone, event pump
// and view services.
#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <atomic>
#include <functional>

#include "platform/services.h"

namespace kelvaro::qt {

class QtClock : public IClock {
 public:
  QtClock() { timer_.start(); }
  double seconds() override { return timer_.nsecsElapsed() / 1e9; }
  void sleepMs(int ms) override;

 private:
  QElapsedTimer timer_;
};

class QtMessages : public IMessages {
 public:
  void show(const std::string& text, MsgIcon icon) override;
  bool askYesNo(const std::string& text) override { return ask(text, false); }
  bool askYesNoDefaultNo(const std::string& text) override { return ask(text, true); }
  // Called before every box so the windows show the current state behind it.
  std::function<void()> beforeShow;

 private:
  bool ask(const std::string& text, bool defaultNo);
};

class QtFileDialog : public IFileDialog {
 public:
  std::string open(const std::string& filter, const std::string& initialDir) override;
  std::string save(const std::string& filter, const std::string& initialDir) override;
};

// A sine tone from the sound module (kelvaro_tone, Qt Multimedia) when it is
// there and an audio output takes the tone, else the system beep. Blocks for
// the tone's duration, as the sweep's end expects. The module is loaded at
// the first beep, not at start-up.
class QtTone : public ITone {
 public:
  // `module`: the sound module's file, empty = ToneModulePath(). `clock`
  // waits out the system beep (null = the real time).
  explicit QtTone(std::filesystem::path module = {}, IClock* clock = nullptr)
      : module_(std::move(module)), clock_(clock) {}
  void beep(int hz, int ms) override;
  void setClock(IClock* clock) { clock_ = clock; }
  // After the first beep: whether the module was loaded.
  bool moduleLoaded() const { return play_ != nullptr; }

 private:
  void load();
  std::filesystem::path module_;
  IClock* clock_;
  bool tried_ = false;
  int (*play_)(int hz, int ms) = nullptr;
};

// Where the sound module is for the program file `program`: beside it in the
// build folder, else in the installed package's library folder.
std::filesystem::path ToneModulePath(const std::filesystem::path& program);
// The same for this process's own file (never a search path or the working
// directory); empty when the file cannot be told.
std::filesystem::path ToneModulePath();

// Shows the current control data, then processes pending window events.
class QtEventPump : public IEventPump {
 public:
  // `realTime`: the clock the loops wait on is the real one, so waiting on
  // the event loop with a time-out stands in for sleeping.
  explicit QtEventPump(std::function<void()> pushAll, bool realTime = false)
      : pushAll_(std::move(pushAll)), realTime_(realTime) {}
  void processEvents() override;
  void serveEventsFor(IClock& clock, int ms) override;
  // With the real clock: the work on a thread of its own while this one
  // serves the windows.
  void runServing(const std::function<void()>& work) override;
  bool servesWhileWorking() const override { return realTime_; }

 private:
  std::function<void()> pushAll_;
  bool realTime_;
  std::atomic<bool> busy_{false};
};

class QtView : public IView {
 public:
  explicit QtView(std::function<void(const char*)> repaint) : repaint_(std::move(repaint)) {}
  void repaint(const char* formName) override { repaint_(formName); }

 private:
  std::function<void(const char*)> repaint_;
};

}  // namespace kelvaro::qt
