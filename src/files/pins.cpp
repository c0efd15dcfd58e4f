// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/pins.h"

#include <system_error>

#include "common/text_file.h"

namespace kelvaro {

const std::vector<std::string>& DefaultPinNames() {
  static const std::vector<std::string> kNames = {
      "",         "anode",    "screen",   "grid",     "cathode", "H1 (int)", "H2 (int)", "H1 (ext)",
      "H2 (ext)", "H1 (bat)", "H2 (bat)", "aux 1",    "aux 2",   "aux 3",    "n.c."};
  return kNames;
}

std::string DefaultPinFileText() {
  std::string s;
  for (auto& n : DefaultPinNames()) s += n + "\r\n";
  return s;
}

std::string PinName(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  // Counts characters, not bytes, so a name with accents is not cut in the
  // middle of a character.
  std::size_t end = i;
  int chars = 0;
  while (end < line.size() && chars < 10) {
    ++end;
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  return line.substr(i, end - i);
}

std::vector<std::string> PinNamesOf(const std::vector<std::string>& lines) {
  // A short file leaves the remaining positions empty, so every stored entry
  // keeps its meaning.
  std::vector<std::string> names;
  for (int i = 0; i < kPinNames; ++i) names.push_back(i < static_cast<int>(lines.size()) ? PinName(lines[i]) : "");
  return names;
}

std::vector<std::string> ReadPinNames(MeasurementSession& s) {
  auto path = s.workPath(kPinFileName);
  std::vector<std::string> lines;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::string error;
    if (WriteFileAtomically(path, DefaultPinFileText(), error))
      s.inform("A new pinning file has been created");
    else
      s.warn("The pinning file " + path.string() + " could not be created: " + error +
             ". The lists offer the default names.");
    lines = DefaultPinNames();
  } else {
    std::string error;
    bool ok = std::filesystem::is_regular_file(path, ec);
    if (!ok) error = "it is not a file";
    if (ok && !ReadLines(path, lines, error, kPinFileMaxBytes)) ok = false;
    if (!ok) {
      s.warn("The pinning file " + path.string() + " could not be read: " + error +
             ". The lists offer the default names.");
      lines = DefaultPinNames();
    }
  }
  return PinNamesOf(lines);
}

}  // namespace kelvaro
