// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace kelvaro {

// Builds text in memory and reads it back as lines. Every TextWriter step adds to one buffer while
// a 1-based column count keeps pace, so padding depends on the calls before it; only endLine
// resets the count, so printed text should hold no line breaks. Saving or appending hands over the
// whole buffer without clearing it. On the reading side, ReadLines collects bytes under a cap and
// passes them to SplitLines.
TextWriter& TextWriter::print(const std::string& s) {
  buf_ += s;
  col_ += static_cast<int>(s.size());
  return *this;
}

TextWriter& TextWriter::tab(int n) {
  if (n < 1) n = 1;
  if (col_ > n) endLine();
  if (col_ < n) {
    buf_.append(static_cast<std::size_t>(n - col_), ' ');
    col_ = n;
  }
  return *this;
}

TextWriter& TextWriter::nextZone() {
  // Always moves on by at least one blank: column 14 goes to 15, but column 15 goes to 29.
  int target = ((col_ - 1) / 14 + 1) * 14 + 1;
  buf_.append(static_cast<std::size_t>(target - col_), ' ');
  col_ = target;
  return *this;
}

TextWriter& TextWriter::endLine() {
  buf_ += "\r\n";
  col_ = 1;
  return *this;
}

bool TextWriter::saveAtomically(const std::filesystem::path& path, std::string& error) const {
  return WriteFileAtomically(path, buf_, error);
}

bool TextWriter::append(const std::filesystem::path& path, std::string& error) const {
  return AppendToFile(path, buf_, error);
}

std::string ValueField(std::int64_t v) {
  return (v < 0 ? "" : " ") + std::to_string(v) + " ";
}

std::string ValueLine(std::int64_t v, const std::string& label) {
  std::string s = ValueField(v);
  // A field of 14 or more characters is not cut; the label then follows it directly.
  if (s.size() < 14) s.append(14 - s.size(), ' ');
  return s + label;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Bytes ending in LF give no extra empty line, and empty input gives no lines.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    std::size_t stop = end == std::string::npos ? bytes.size() : end;
    std::size_t len = stop - start;
    if (len > 0 && bytes[stop - 1] == '\r') --len;
    lines.push_back(bytes.substr(start, len));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

namespace {

std::string SizeText(std::uintmax_t bytes) {
  // Only exact multiples use the larger unit: 1536 stays "1536 bytes".
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " kB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadLines(const std::filesystem::path& path, std::vector<std::string>& lines, std::string& error,
               std::uintmax_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  const std::string tooLarge = "it is larger than " + SizeText(maxBytes) + ", far larger than any file of its kind";
  // The size is looked at first, and the reading itself stops at the cap, so
  // a huge file (or a device that never ends) is never taken into memory.
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > maxBytes) {
    error = tooLarge;
    return false;
  }
  std::string bytes;
  char buf[16384];
  while (in) {
    in.read(buf, sizeof buf);
    // The last, short read sets the fail state, yet gcount still counts its bytes, so they are
    // appended before the loop ends.
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxBytes) {
      error = tooLarge;
      return false;
    }
  }
  // Reaching the end sets eof and fail but not bad.
  if (in.bad()) {
    error = "read error";
    return false;
  }
  lines = SplitLines(bytes);
  return true;
}

bool LeadingInt(const std::string& line, std::int32_t& out) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool neg = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) neg = line[i++] == '-';
  std::size_t start = i;
  std::int64_t v = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    v = v * 10 + (line[i] - '0');
    // Checked at each digit, so the 64-bit value cannot overflow; 2147483648 passes here because
    // "-2147483648" is valid, and the signed check below refuses it without the minus.
    if (v > 2147483648LL) return false;
    ++i;
  }
  if (i == start) return false;
  if (neg) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace kelvaro
