// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_text.h"

#include <cstdio>

namespace kelvaro::cli {
namespace {

// Length of the valid UTF-8 sequence at s[i] (0 when the bytes there are not
// one, or are cut off at the end of `s`), and its code point.
std::size_t Sequence(const std::string& s, std::size_t i, char32_t& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

std::string Hex(const char* form, unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, form, v);
  return buf;
}

}  // namespace

std::string TerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t n = Sequence(text, i, cp);
    if (n == 0) {
      out += Hex("\\x%02x", static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if ((cp < 0x20 && cp != '\n' && cp != '\t') || (cp >= 0x7F && cp <= 0x9F))
      out += Hex("\\u%04x", static_cast<unsigned>(cp));
    else
      out.append(text, i, n);
    i += n;
  }
  return out;
}

std::string JsonText(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TerminalBuf::~TerminalBuf() { pass(true); }

TerminalBuf::int_type TerminalBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (c == '\n' || pending_.size() >= 4096) pass(false);
  return c;
}

std::streamsize TerminalBuf::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  pass(false);
  return n;
}

int TerminalBuf::sync() {
  // A flush in the middle of a character keeps its first bytes back.
  pass(false);
  return to_->pubsync();
}

void TerminalBuf::pass(bool all) {
  // Up to three bytes at the end may be the start of a sequence that the
  // next write completes; they wait unless everything is to go.
  std::size_t cut = pending_.size();
  if (!all) {
    for (std::size_t k = 1; k <= 3 && k <= pending_.size(); ++k) {
      const auto c = static_cast<unsigned char>(pending_[pending_.size() - k]);
      if (c < 0x80) break;
      if (c >= 0xC0) {
        const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (need > k) cut = pending_.size() - k;
        break;
      }
    }
  }
  if (cut == 0) return;
  const std::string shown = TerminalText(pending_.substr(0, cut));
  to_->sputn(shown.data(), static_cast<std::streamsize>(shown.size()));
  pending_.erase(0, cut);
}

}  // namespace kelvaro::cli
