// SPDX-License-Identifier: GPL-3.0-or-later
// The library table exported as CSV: the user's text never turns into a
// spreadsheet formula.
#include <gtest/gtest.h>

#include "library/library.h"
#include "support/fakes.h"
#include "windows/library_window_logic.h"

namespace kelvaro {
namespace {

TEST(LibraryCsvCells, LabelsAndNotesThatLookLikeFormulasAreQuoted) {
  test::TestApp t;
  library::QuickTest q;
  q.figures = {{1, "Ia", "1.2", "(mA)", "100", 1.2}};
  WithLibrary(t.app, [&](library::Library& lib) {
    lib.SaveQuickTest("=HYPERLINK(\"http://x\")", "@SUM(A1)", 1, q);
    lib.SaveQuickTest("12AX7", "-5", 1, q);
  });
  LibraryWindowState s;
  LibraryRefresh(t.app, s);
  ASSERT_EQ(s.shown.size(), 2u);
  const auto path = t.dir.path() / "table.csv";
  t.dialog.paths = {path.string()};
  ASSERT_TRUE(LibraryExportCsv(t.app, s));
  const std::string csv = test::ReadFile(path);
  EXPECT_NE(csv.find("\"'=HYPERLINK(\"\"http://x\"\")\",'@SUM(A1),"), std::string::npos) << csv;
  EXPECT_NE(csv.find("12AX7,-5,"), std::string::npos) << "a number stays a number: " << csv;
  // The window's own rows keep the labels as they are.
  bool kept = false;
  for (const auto& e : s.entries) kept = kept || e.tube.label == "@SUM(A1)";
  EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace kelvaro
