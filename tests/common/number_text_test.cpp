// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/number_text.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// Checks number texts in both directions: FieldText and PrintText write a double, ParseNumber
// reads one, and the rounding helpers are tried on ties. All the text functions follow the
// separator given to SetDecimalSeparator.
struct TextCase {
  double v;
  const char* field;
  // A blank takes the place of a plus sign, the zero before the point is dropped and a blank
  // follows: 0.5 gives " .5 " and -0.25 gives "-.25 ".
  const char* print;
};

TEST(NumberText, FieldAndPrintForms) {
  const TextCase cases[] = {
      {4.7, "4.7", " 4.7 "},      {0.5, "0.5", " .5 "},        {200, "200", " 200 "},
      {-1, "-1", "-1 "},          {1000, "1000", " 1000 "},    {-0.25, "-0.25", "-.25 "},
      {0, "0", " 0 "},            {6.3, "6.3", " 6.3 "},       {0.1 + 0.2, "0.3", " .3 "},
      {1.0 / 3, "0.333333333333333", " .333333333333333 "},    {123456789012345.0, "123456789012345", " 123456789012345 "},
      {-1234.5678, "-1234.5678", "-1234.5678 "},  {0.000001, "0.000001", " .000001 "},
      {-0.0000125, "-0.0000125", "-.0000125 "},   {1e-12, "1E-12", " 1E-12 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldText(c.v), c.field) << c.v;
    EXPECT_EQ(PrintText(c.v), c.print) << c.v;
  }
}

TEST(NumberText, LocaleSeparator) {
  SetDecimalSeparator(',');
  EXPECT_EQ(FieldText(4.7), "4,7");
  EXPECT_EQ(PrintText(-0.25), "-,25 ");
  double v = 0;
  EXPECT_TRUE(ParseNumber("2,5", v));
  EXPECT_DOUBLE_EQ(v, 2.5);
  // The separator outlives the test, so it is put back for the tests that run after it.
  SetDecimalSeparator('.');
}

TEST(NumberText, RoundingTiesToEven) {
  EXPECT_EQ(RoundToInt(2.5), 2);
  EXPECT_EQ(RoundToInt(3.5), 4);
  EXPECT_EQ(RoundToInt(-2.5), -2);
  EXPECT_EQ(IntFloor(-0.5), -1);
  EXPECT_EQ(IntFloor(114.009), 114);
  // 2.25 is exact in binary and so a true tie, which goes to the even digit.
  EXPECT_DOUBLE_EQ(Decimals(2.25, 1), 2.2);
  EXPECT_DOUBLE_EQ(Decimals(-1.237, 2), -1.24);
  EXPECT_DOUBLE_EQ(Decimals(62.5, 0), 62);
  EXPECT_DOUBLE_EQ(Decimals(12.3456, 4), 0);
  EXPECT_DOUBLE_EQ(Decimals(12.3456, -1), 0);
}

TEST(NumberText, ParseAcceptsNumbersOnly) {
  double v = 7;
  EXPECT_TRUE(ParseNumber("  -12.5 ", v));
  EXPECT_DOUBLE_EQ(v, -12.5);
  EXPECT_TRUE(ParseNumber(".5", v));
  EXPECT_DOUBLE_EQ(v, 0.5);
  EXPECT_TRUE(ParseNumber("1e3", v));
  EXPECT_DOUBLE_EQ(v, 1000);
  // A marker: a refused text must leave the caller's value alone.
  v = 7;
  for (const char* bad : {"", "  ", "abc", "1.2.3", "12a", "-", ".", "1e", "1e+", "--1"}) {
    EXPECT_FALSE(ParseNumber(bad, v)) << bad;
    EXPECT_DOUBLE_EQ(v, 7) << bad;
  }
}

}  // namespace
}  // namespace kelvaro
