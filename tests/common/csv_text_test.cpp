// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/csv_text.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// Pins which cells get a leading apostrophe: text opening with =, +, -, @ or a tab, unless the
// whole text is a number. So "-2.5" stays as it is while "-2+3" becomes "'-2+3".
TEST(SpreadsheetText, FormulasGetAnApostropheNumbersDoNot) {
  const std::pair<const char*, const char*> cases[] = {
      {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
      {"+cmd", "'+cmd"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"-", "'-"},
      {"+-1", "'+-1"},
      {"-2.5", "-2.5"},
      {"+1e3", "+1e3"},
      {"-0.001", "-0.001"},
      {"12AX7", "12AX7"},
      {"box 3", "box 3"},
      {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(SpreadsheetText(in), out) << in;
}

}  // namespace
}  // namespace kelvaro
