// SPDX-License-Identifier: GPL-3.0-or-later
// The platform services the logic calls. Real implementations live in qt/,
// fakes for the tests in tests/support/, the simulated instrument in sim/.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace kelvaro {

// Caption of every message box of the program.
inline constexpr const char* kMessageCaption = "Kelvaro_3r11";

// Serial port. open() applies 9600,N,8,1, DTR off, no handshaking; reads are
// polled, one character at a time. The program never flushes the input queue.
class ISerialPort {
 public:
  virtual ~ISerialPort() = default;
  // Opens "Com Port n". False when it cannot be opened; errorText() then says
  // which device and why.
  virtual bool open(int portNumber) = 0;
  virtual std::string errorText() const = 0;
  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  virtual void writeChar(char c) = 0;
  // Characters waiting in the input queue.
  virtual int waiting() = 0;
  // One character from the input queue, or -1 when none is waiting.
  virtual int readChar() = 0;
  // Blocks (without servicing the user interface) until a character is waiting
  // or ms milliseconds have passed. True when a character is waiting.
  virtual bool waitForInput(int ms) = 0;
  // What the last open() could not arrange though the port works (a driver
  // that refuses low-latency mode), with what the user can do about it; ""
  // when everything went as asked.
  virtual std::string openNote() const { return {}; }
  // True when the character calls (writeChar, waiting, readChar,
  // waitForInput) may run on another thread while the one that opened the
  // port serves window events; the port then reads nothing behind their back.
  virtual bool ioFromAnyThread() const { return false; }
};

// Elapsed time and sleeping. The tests use a virtual clock that advances on
// sleep and on waits of the simulated port.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual double seconds() = 0;
  virtual void sleepMs(int ms) = 0;
};

// Processes pending window events (the buttons of a running loop).
class IEventPump {
 public:
  virtual ~IEventPump() = default;
  virtual void processEvents() = 0;
  // Serves events while up to `ms` milliseconds of `clock` pass, returning
  // as soon as one has been served, so a click or an assistive tool's query
  // is answered at once. The caller keeps its own deadline. Without a way to
  // wait on events: sleep, then serve what is pending.
  virtual void serveEventsFor(IClock& clock, int ms) {
    clock.sleepMs(ms);
    processEvents();
  }
  // Runs `work`, port I/O that blocks for as long as the instrument takes,
  // while the windows stay served: on another thread where the front end
  // can, so a click or an assistive tool's query is answered within
  // milliseconds, else right here. `work` touches nothing but the port and
  // the clock. One piece of work runs at a time: a call made from an event
  // served meanwhile waits for the running one first. An empty `work` only
  // waits, for a caller about to close the port.
  virtual void runServing(const std::function<void()>& work) {
    if (work) work();
  }
  // True when runServing really serves the windows while the work runs.
  virtual bool servesWhileWorking() const { return false; }
};

enum class MsgIcon { None, Exclamation, Question };

// Modal message boxes with the caption kMessageCaption.
class IMessages {
 public:
  virtual ~IMessages() = default;
  // A message with an OK button (warnings: Exclamation, informations: None).
  virtual void show(const std::string& text, MsgIcon icon) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool askYesNo(const std::string& text) = 0;
  // A question whose safe answer is No (something would be lost on Yes): No
  // is the default button.
  virtual bool askYesNoDefaultNo(const std::string& text) { return askYesNo(text); }
};

// The shared open/save dialog. `filter` is "description|pattern". Returns the
// chosen path, or "" when cancelled. save() confirms overwriting itself.
class IFileDialog {
 public:
  virtual ~IFileDialog() = default;
  virtual std::string open(const std::string& filter, const std::string& initialDir) = 0;
  virtual std::string save(const std::string& filter, const std::string& initialDir) = 0;
};

class ITone {
 public:
  virtual ~ITone() = default;
  virtual void beep(int hz, int ms) = 0;
};

enum class LineStyle { Solid, Dot, Dash, DashDot };

struct PlotFont {
  std::string name = "MS Sans Serif";
  double size = 8.25;
  bool bold = false;
};

inline constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000,
                               kGreen = 0x00FF00, kBlue = 0x0000FF, kCyan = 0x00FFFF,
                               kMagenta = 0xFF00FF;

// The persistent plot image with a user coordinate system (colours are RGB).
class PlotCanvas {
 public:
  virtual ~PlotCanvas() = default;
  virtual void clear(std::uint32_t rgb) = 0;
  // x = left at the left edge, x = right at the right edge, y = top at the
  // upper edge, y = bottom at the lower edge.
  virtual void setScale(double left, double top, double right, double bottom) = 0;
  virtual void line(double x1, double y1, double x2, double y2, std::uint32_t rgb, LineStyle style) = 0;
  // Radius in x units, filled solid.
  virtual void circle(double x, double y, double r, std::uint32_t outline, std::uint32_t fill) = 0;
  // Upper-left corner of the first character cell at (x, y); transparent.
  virtual void text(double x, double y, const std::string& s, const PlotFont& font, std::uint32_t rgb) = 0;
  // Saves the image as a Windows bitmap, or as PNG when the path ends in
  // ".png", through WriteFileAtomically; false with a reason on failure.
  virtual bool saveBitmap(const std::string& path, std::string& error) = 0;
  // Markers keep their size on screen whatever the surface's size: a
  // marker's extent in user units is multiplied by these (1 on a surface of
  // the window's default size).
  struct FigureScale {
    double x = 1, y = 1;
  };
  virtual FigureScale figureScale() const { return {}; }
  // Width of `s` in x units as text() draws it; negative on a surface that
  // cannot measure text.
  virtual double textWidth(const std::string& s, const PlotFont& font) {
    (void)s;
    (void)font;
    return -1;
  }
};

// Tells the window layer that a window's controls changed and should be shown
// now (the debug window follows the traffic character by character).
class IView {
 public:
  virtual ~IView() = default;
  virtual void repaint(const char* formName) = 0;
};

}  // namespace kelvaro
