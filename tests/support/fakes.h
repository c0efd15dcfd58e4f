// SPDX-License-Identifier: GPL-3.0-or-later
// Fakes of the platform services for tests.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services.h"
#include "windows/app.h"
#include "windows/debug_window_logic.h"

namespace kelvaro::test {

// Time that only moves when someone sleeps or waits.
class VirtualClock : public IClock {
 public:
  double seconds() override { return now_; }
  void sleepMs(int ms) override { now_ += ms / 1000.0; }
  void advance(double s) { now_ += s; }
  double now_ = 0;
};

struct ShownMessage {
  std::string caption;
  std::string text;
  MsgIcon icon;
  bool question;
  bool defaultNo;
};

// Records every message; questions take the next scripted answer (Yes when
// none is left).
class MessageRecorder : public IMessages {
 public:
  void show(const std::string& text, MsgIcon icon) override {
    shown.push_back({kMessageCaption, text, icon, false, false});
  }
  bool askYesNo(const std::string& text) override { return answer(text, false); }
  bool askYesNoDefaultNo(const std::string& text) override { return answer(text, true); }
  bool answer(const std::string& text, bool defaultNo) {
    shown.push_back({kMessageCaption, text, MsgIcon::Question, true, defaultNo});
    if (answers.empty()) return true;
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (auto& m : shown) t.push_back(m.text);
    return t;
  }
  void clear() { shown.clear(); }
  std::vector<ShownMessage> shown;
  std::deque<bool> answers;
};

// Runs scripted actions at given pump counts ("click Abort at the 3rd pump").
class ScriptedPump : public IEventPump {
 public:
  void processEvents() override {
    ++count;
    auto it = actions.find(count);
    if (it != actions.end()) it->second();
    if (every) every(count);
  }
  int count = 0;
  std::map<int, std::function<void()>> actions;
  std::function<void(int)> every;
};

// Returns the scripted paths in order ("" = cancelled when none is left).
class ScriptedFileDialog : public IFileDialog {
 public:
  std::string open(const std::string& filter, const std::string& dir) override { return next(filter, dir); }
  std::string save(const std::string& filter, const std::string& dir) override { return next(filter, dir); }
  std::deque<std::string> paths;
  std::vector<std::string> filters, dirs;

 private:
  std::string next(const std::string& filter, const std::string& dir) {
    filters.push_back(filter);
    dirs.push_back(dir);
    if (paths.empty()) return {};
    std::string p = paths.front();
    paths.pop_front();
    return p;
  }
};

class ToneRecorder : public ITone {
 public:
  struct Beep {
    int hz, ms;
    double at;
  };
  explicit ToneRecorder(IClock* clock = nullptr) : clock_(clock) {}
  void beep(int hz, int ms) override {
    beeps.push_back({hz, ms, clock_ ? clock_->seconds() : 0});
    if (clock_) clock_->sleepMs(ms);
  }
  std::vector<Beep> beeps;

 private:
  IClock* clock_;
};

// Records every drawing primitive in user coordinates.
class RecordingCanvas : public PlotCanvas {
 public:
  enum class Kind { Clear, Scale, Line, Circle, Text };
  struct Op {
    Kind kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = 0;
    std::uint32_t rgb = 0, fill = 0;
    LineStyle style = LineStyle::Solid;
    std::string text;
    PlotFont font;
  };
  void clear(std::uint32_t rgb) override { ops.push_back({Kind::Clear, 0, 0, 0, 0, 0, rgb}); }
  void setScale(double l, double t, double r, double b) override { ops.push_back({Kind::Scale, l, t, r, b}); }
  void line(double x1, double y1, double x2, double y2, std::uint32_t rgb, LineStyle s) override {
    Op o{Kind::Line, x1, y1, x2, y2, 0, rgb};
    o.style = s;
    ops.push_back(o);
  }
  void circle(double x, double y, double r, std::uint32_t outline, std::uint32_t fill) override {
    Op o{Kind::Circle, x, y, 0, 0, r, outline, fill};
    ops.push_back(o);
  }
  void text(double x, double y, const std::string& s, const PlotFont& f, std::uint32_t rgb) override {
    Op o{Kind::Text, x, y, 0, 0, 0, rgb};
    o.text = s;
    o.font = f;
    ops.push_back(o);
  }
  bool saveBitmap(const std::string&, std::string& error) override {
    error = "the recording canvas holds no image";
    return false;
  }
  std::vector<Op> of(Kind k) const {
    std::vector<Op> r;
    for (auto& o : ops)
      if (o.kind == k) r.push_back(o);
    return r;
  }
  std::vector<Op> ops;
};

class CountingView : public IView {
 public:
  void repaint(const char* form) override { ++repaints[form]; }
  std::map<std::string, int> repaints;
};

// A fresh, empty working directory that is removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An App wired to the fakes, with its own working directory. The serial port
// is left to the test (for example the in-process simulated instrument).
struct TestApp {
  TestApp();
  TempDir dir;
  VirtualClock clock;
  MessageRecorder msg;
  ScriptedPump pump;
  ScriptedFileDialog dialog;
  ToneRecorder tone{&clock};
  RecordingCanvas canvas;
  CountingView view;
  App app;
  // The debug window follows the traffic, as in the program; a test of the
  // engine alone sets app.sv.traffic to nullptr.
  DebugWindowTraffic traffic{app};
};

// Reads a whole file as bytes ("" when missing).
std::string ReadFile(const std::filesystem::path& p);

}  // namespace kelvaro::test
