// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/csv_text.h"

#include <charconv>

namespace kelvaro {

// Decides by the first character alone, then spares a signed cell only if from_chars consumes all
// of it: "-2.5" passes, "-2+3" stops at the plus and is quoted.
std::string SpreadsheetText(const std::string& cell) {
  if (cell.empty()) return cell;
  const char c = cell[0];
  if (c != '=' && c != '+' && c != '-' && c != '@' && c != '\t' && c != '\r') return cell;
  if (c == '+' || c == '-') {
    // from_chars takes a leading minus but no plus, so a plus is skipped.
    const char* first = cell.data() + (c == '+' ? 1 : 0);
    const char* last = cell.data() + cell.size();
    double v = 0;
    // Without the sign checks "+-5" would parse as -5 and stay unquoted.
    if (first != last && *first != '+' && (c == '-' || *first != '-')) {
      auto [end, ec] = std::from_chars(first, last, v);
      if (ec == std::errc() && end == last) return cell;
    }
  }
  return "'" + cell;
}

}  // namespace kelvaro
