// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"

namespace kelvaro {
namespace {

// Checks the text layer of the data files: TextWriter places text by column, ValueLine builds a
// value with its label, LeadingInt reads such a value back, and WriteFileAtomically stores the
// result. Columns count from 1 and zones are 14 wide, so nextZone() after "abc" continues in
// column 15. A tab to a column already passed starts a new line: after ten digits, tab(5) puts the
// z on the next one.
TEST(TextWriter, TabZoneAndLineEnds) {
  TextWriter w;
  w.print(" Va (V)  ").tab(16).print("Ia (mA)").endLine();
  w.print("abc").nextZone().print("x").nextZone().print("y").endLine();
  w.print("0123456789").tab(5).print("z").endLine();
  EXPECT_EQ(w.contents(),
            " Va (V)        Ia (mA)\r\n"
            "abc           x             y\r\n"
            "0123456789\r\n    z\r\n");
}

TEST(TextWriter, ValueLinesPutTheLabelInColumn15) {
  EXPECT_EQ(ValueLine(1000, "'Va Gain"), " 1000         'Va Gain");
  EXPECT_EQ(ValueLine(-1, "'x"), "-1            'x");
  EXPECT_EQ(ValueLine(2, "'v"), " 2            'v");
}

TEST(TextReader, LeadingInteger) {
  std::int32_t v = 0;
  EXPECT_TRUE(LeadingInt(" 1000         'Va Gain", v));
  EXPECT_EQ(v, 1000);
  EXPECT_TRUE(LeadingInt("-3 anything", v));
  EXPECT_EQ(v, -3);
  // The largest 32-bit value; one more must be refused and not wrap round.
  EXPECT_TRUE(LeadingInt("2147483647", v));
  EXPECT_FALSE(LeadingInt("2147483648", v));
  EXPECT_FALSE(LeadingInt("   'comment only", v));
  EXPECT_FALSE(LeadingInt("", v));
}

TEST(TextFile, AtomicWriteReplacesOrLeavesTheOldFile) {
  test::TempDir dir;
  auto p = dir.path() / "f.txt";
  std::string err;
  ASSERT_TRUE(WriteFileAtomically(p, "one\r\n", err));
  ASSERT_TRUE(WriteFileAtomically(p, "two\r\n", err));
  EXPECT_EQ(test::ReadFile(p), "two\r\n");
  // A target in a missing folder fails with a reason and creates nothing.
  EXPECT_FALSE(WriteFileAtomically(dir.path() / "missing" / "f.txt", "x", err));
  EXPECT_FALSE(err.empty());
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace kelvaro
