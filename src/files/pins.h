// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the pin window's lists (a note pad of which electrode sits on
// which socket pin): the pin file "pins.kvs" in the working directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/measurement_session.h"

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

// The 15 names of the pin file in the working directory, which is created
// when missing; the default names (after a warning) when it cannot be
// created or read.
std::vector<std::string> ReadPinNames(MeasurementSession& s);

}  // namespace kelvaro
