// SPDX-License-Identifier: GPL-3.0-or-later
// The communication debug window's own events: the port list, closing the
// port, the escape character and the ping. Its display fields are written by
// the link, the command builders and the result decoder.
#pragma once
#include <string>

#include "link/command_strings.h"
#include "link/link_observer.h"
#include "link/result_decoding.h"
#include "windows/app.h"

namespace kelvaro {

inline constexpr int kComPortCount = 10;

// The debug window as the link's traffic view: it follows every command and
// result whether it is shown or not (writing to it loads it, hidden).
class DebugWindowTraffic : public ILinkObserver {
 public:
  explicit DebugWindowTraffic(App& app) : app_(app) {}
  void commandStarted() override;
  void charSent(char c) override;
  void charEchoed(char c) override;
  void setpointsEncoded(const Setpoints& volts, const SetpointCodes& codes) override;
  void settingsEncoded(const SettingsFields& fields) override;
  void resultDecoded(const std::string& result, const DecodedResult& decoded) override;
  // Said once, where the traffic's timing is watched.
  void portNote(const std::string& note) override;

 private:
  FrmComControls& form();
  App& app_;
};

// Loads the window (hidden) if it is not loaded: fills the port list with
// "Com Port 1" .. "Com Port 10" and selects the port in use.
void LoadDebugWindow(App& app);
// Selects the entry of intCOMport in the port list (none for a port outside
// 1 .. 10).
void SelectComPortEntry(App& app);

// "Debug" in the main window: loads the window if needed, shows it and keeps
// it in front of all other windows.
void ShowDebugWindow(App& app);
// Closing the window with its title bar only hides it: its fields go on
// following the traffic and are there when it is shown again.
void FrmCom_Hide(App& app);

// An entry picked in the port list: intCOMport follows, taking effect at the
// next opening of the port. No entry selected keeps the port in use and shows
// its entry again.
void CboComNumber_Click(App& app);
// "Close Comport": closes the port if it is open.
void CmdCloseCom_Click(App& app);
// "Send esc": the escape character, then back to idle.
void CmdEsc_Click(App& app);
// "ping": settings, ping and supply check. Refused while a heater ramp, sweep
// or quick test is running, which owns the line.
void CmdPing_Click(App& app);

}  // namespace kelvaro
