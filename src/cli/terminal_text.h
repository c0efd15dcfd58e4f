// SPDX-License-Identifier: GPL-3.0-or-later
// Text from files and the library reaches a terminal or a JSON reader only
// in a form it cannot be fooled by: control characters shown escaped, JSON
// always valid UTF-8.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <streambuf>
#include <string>

namespace kelvaro::cli {

// `text` with every control character (C0 but line feed and tab, DEL, C1)
// shown as \u00XX and every byte that is not part of valid UTF-8 as \xNN.
std::string TerminalText(const std::string& text);

// One line of JSON; bytes of a string that are not valid UTF-8 become
// U+FFFD, so the output always parses.
std::string JsonText(const nlohmann::json& j);

// A stream buffer that passes everything on through TerminalText, for
// standard output when it is a terminal. Characters of one UTF-8 sequence
// may come in separate writes.
class TerminalBuf : public std::streambuf {
 public:
  explicit TerminalBuf(std::streambuf* to) : to_(to) {}
  ~TerminalBuf() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void pass(bool all);
  std::streambuf* to_;
  std::string pending_;
};

}  // namespace kelvaro::cli
