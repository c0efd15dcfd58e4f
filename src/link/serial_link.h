// SPDX-License-Identifier: GPL-3.0-or-later
// The serial link to the instrument: 18-character commands sent one character
// at a time, each echoed back before the next goes out, and 38-character
// results. Every operation takes the caller's fault flag: when it is true on
// entry nothing is sent or read; a failure shows its message and sets it.
#pragma once
#include <string>

#include "link/link_observer.h"
#include "platform/services.h"

namespace kelvaro {

// The two link time limits, measured from the start of each wait.
inline constexpr double kEchoTimeoutSeconds = 2.0;
inline constexpr double kResultTimeoutSeconds = 10.0;
inline constexpr int kCommandLength = 18;
inline constexpr int kResultLength = 38;
// The instrument's abort character: the apostrophe, not ASCII ESC.
inline constexpr char kEscapeChar = '\x27';

// The result of a command read together with it, while the characters
// travel on another thread: the command and its result are one piece, so an
// event served meanwhile (a click that switches the heater off) never puts
// its characters between them. RecString hands it over.
struct LinkAhead {
  bool held = false;
  std::string result;
  std::string error;
};

// The commands the instrument answers with a result: a point and the ping.
bool ExpectsResult(const std::string& cmd);

// What the echo protocol works with: the port, the clock its time limits run
// on, where its warnings go, the port number to open and the traffic view
// (none: nothing is drawn).
struct LinkPort {
  ISerialPort* serial = nullptr;
  IClock* clock = nullptr;
  IMessages* msg = nullptr;
  int intCOMport = 1;
  ILinkObserver* observer = nullptr;
  // Serves the windows while the characters travel (none: the exchange
  // blocks the caller, as in the tests and the command line).
  IEventPump* pump = nullptr;
  // Where a result read ahead waits for RecString (none: nothing is read ahead).
  LinkAhead* ahead = nullptr;
  // True when the characters travel on another thread while the windows
  // are served.
  bool elsewhere() const { return pump && pump->servesWhileWorking() && serial && serial->ioFromAnyThread(); }
};

// Sends the first 18 characters of `cmd` with the per-character echo check.
// Opens the port first if it is closed.
void SndString(const LinkPort& link, const std::string& cmd, bool& blnFault);
// Receives the 38-character result of the exchange just sent. Does not open
// the port. On a time-out `result` holds what arrived so far.
void RecString(const LinkPort& link, std::string& result, bool& blnFault);
// Opens the port if needed and writes the escape character; waits for no echo.
void SndEsc(const LinkPort& link);

// Opens "Com Port intCOMport" if it is closed. When it cannot be opened, one
// warning names the device and the reason, and blnFault is set.
bool OpenLink(const LinkPort& link, bool& blnFault);
// Closes the port if it is open (sends nothing).
void CloseLink(const LinkPort& link);

}  // namespace kelvaro
