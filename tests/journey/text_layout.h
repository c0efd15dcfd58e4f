// SPDX-License-Identifier: GPL-3.0-or-later
// What a written text file must hold, built line by line from the layout
// rules (tab to a column, next 14-column zone, CR LF), so the journey can
// compare whole files with what the program wrote.
#pragma once
#include <string>
#include <vector>

#include "common/number_text.h"

namespace kelvaro::journey {

// One text file being built; `line` is the line not yet ended.
struct Layout {
  std::string done, line;

  // The next item starts in column n; past it, in column n of a new line.
  Layout& tab(std::size_t n) {
    if (line.size() > n - 1) endLine();
    line.append(n - 1 - line.size(), ' ');
    return *this;
  }
  // The move of the reports: as tab, but a new line gets n - 1 blanks too.
  Layout& moveTo(std::size_t n) { return tab(n); }
  Layout& zone() {
    std::size_t next = (line.size() / 14 + 1) * 14;
    line.append(next - line.size(), ' ');
    return *this;
  }
  Layout& put(const std::string& s) {
    line += s;
    return *this;
  }
  Layout& endLine() {
    done += line + "\r\n";
    line.clear();
    return *this;
  }
  std::string text() const { return done + line; }
};

// Number as files write it, rounded first to n decimals.
inline std::string Num(double v, int n) { return PrintText(Decimals(v, n)); }

// The lines of a file that ends every line with CR LF; a line that is not
// ended so is reported by `bad`.
inline std::vector<std::string> CrLfLines(const std::string& text, bool& bad) {
  std::vector<std::string> out;
  bad = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t e = text.find("\r\n", at);
    if (e == std::string::npos) {
      bad = true;
      out.push_back(text.substr(at));
      break;
    }
    std::string l = text.substr(at, e - at);
    if (l.find('\n') != std::string::npos || l.find('\r') != std::string::npos) bad = true;
    out.push_back(l);
    at = e + 2;
  }
  return out;
}

}  // namespace kelvaro::journey
