// SPDX-License-Identifier: GPL-3.0-or-later
// Text files of the program: CR LF after every line, tab-to-column and
// 14-column print zones, the file writer, and the numbered-line reader.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_writer.h"

namespace kelvaro {

class TextWriter {
 public:
  // Appends text to the current line.
  TextWriter& print(const std::string& s);
  // Pads so that the next item starts in column n (columns count from 1); when
  // the line is already past column n the item starts in column n of a new line.
  TextWriter& tab(int n);
  // Pads to the start of the next 14-column zone (columns 1, 15, 29, ...).
  TextWriter& nextZone();
  // Ends the line with CR LF.
  TextWriter& endLine();
  // Column where the next character goes (1-based).
  int column() const { return col_; }
  const std::string& contents() const { return buf_; }

  // Writes the contents through WriteFileAtomically (a failure never leaves
  // a half-written file). On failure returns false with a reason in `error`.
  bool saveAtomically(const std::filesystem::path& path, std::string& error) const;
  // Appends the contents to `path` (created when missing), through
  // AppendToFile.
  bool append(const std::filesystem::path& path, std::string& error) const;

 private:
  std::string buf_;
  int col_ = 1;
};

// The value field of the numbered files: blank or "-", the digits, one blank.
std::string ValueField(std::int64_t v);
// A value line: value field padded with blanks so that `label` starts in column 15.
std::string ValueLine(std::int64_t v, const std::string& label);

// Splits bytes into lines at LF (a CR before it is dropped); a last line
// without LF counts as a line.
std::vector<std::string> SplitLines(const std::string& bytes);

// Reads a text file into lines (CR LF or LF; the line ends are dropped). A
// file longer than `maxBytes` is refused before it is read whole: `error`
// then says how large it may be.
bool ReadLines(const std::filesystem::path& path, std::vector<std::string>& lines, std::string& error,
               std::uintmax_t maxBytes);

// Leading integer of a line after optional blanks: sign and digits, the rest
// ignored. False when the line holds no integer or it does not fit 32 bits.
bool LeadingInt(const std::string& line, std::int32_t& out);

}  // namespace kelvaro
