// SPDX-License-Identifier: GPL-3.0-or-later
// The pin window: a note pad of which electrode sits on which socket pin.
// The names come from the pin file "pins.kvs" in the working directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/app.h"

namespace kelvaro {

inline constexpr const char* kPinFileName = "pins.kvs";
inline constexpr int kPinNames = 15;  // the empty item and 14 names
// The pin file is 15 short names; one far larger is refused unread.
inline constexpr std::uintmax_t kPinFileMaxBytes = 64 * 1024;

// The 15 lines of the pin file the program creates.
const std::vector<std::string>& DefaultPinNames();
// Contents of that file (CR LF line ends).
std::string DefaultPinFileText();
// A pin-file line as offered in the lists: leading blanks dropped, cut to 10
// characters (whole UTF-8 characters).
std::string PinName(const std::string& line);

// The 15 names the lists offer for the lines of a pin file: a short file
// leaves the remaining names empty, lines beyond the 15th are not used.
std::vector<std::string> PinNamesOf(const std::vector<std::string>& lines);

// Window load: creates the pin file when missing, fills the 13 lists with its
// 15 names and shows the stored assignment.
void LoadPins2(App& app);
// Click of a cboPin list: the lists' positions into intPin(0..12).
void StorePins(App& app);
// Click of cmdPinsClear: entries 0 to 12 and the lists back to the empty item.
void ClearPins(App& app);

void ShowPinWindow(App& app);    // Click of Form1's cmdPinsOn
void UnloadPinWindow(App& app);  // closing the window

}  // namespace kelvaro
