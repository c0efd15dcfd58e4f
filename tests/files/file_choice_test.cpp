// SPDX-License-Identifier: GPL-3.0-or-later
// The shared file dialog: the filter's extension for a bare name, the folder
// used last, and what each save writes under a name typed without extension.
#include "files/file_choice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "windows/files_window_logic.h"
#include "files/plot_save.h"
#include "windows/setup_file_window_logic.h"
#include "quicktest/quicktest_report.h"
#include "support/fakes.h"
#include "windows/quicktest_window_logic.h"

namespace kelvaro {
namespace {

TEST(FileChoice, FilterExtensionOnlyForANameWithout) {
  const char* setup = kSetupFileFilter;
  struct Case {
    const char* path;
    const char* filter;
    int entry;
    const char* out;
  } cases[] = {
      {"/d/setup1", setup, 0, "/d/setup1.kvs"},
      {"/d/setup1.kvs", setup, 0, "/d/setup1.kvs"},
      {"/d/plot1.png", kBitmapFilter, 0, "/d/plot1.png"},  // a chosen extension is kept
      {"/d/plot1", kBitmapFilter, 0, "/d/plot1.bmp"},
      {"/d.old/report", "Kelvaro datafile (*.txt)|*.txt", 0, "/d.old/report.txt"},  // a dot in the folder
      {"/d/any", "all files|*", 0, "/d/any"},
      {"/d/any", "no pattern", 0, "/d/any"},
      // The entry chosen of a filter of several.
      {"/d/plot2", kPlotFileFilter, 0, "/d/plot2.bmp"},
      {"/d/plot2", kPlotFileFilter, 1, "/d/plot2.png"},
      {"/d/plot2", kPlotFileFilter, 3, "/d/plot2.pdf"},
      {"/d/plot2.svg", kPlotFileFilter, 1, "/d/plot2.svg"},  // a typed extension wins
      {"/d/plot2", kPlotFileFilter, 4, "/d/plot2"},
      {"/d/plot2", kPlotFileFilter, -1, "/d/plot2"},
      {"/d/a", "A (*.a;*.b)|*.a;*.b|C|*.c", 1, "/d/a.c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithFilterExtension(c.path, c.filter, c.entry), c.out) << c.path << " " << c.entry;
}

struct Files : ::testing::Test {
  test::TestApp t;
  App& app = t.app;
  std::filesystem::path sub = t.dir.path() / "runs";
  void SetUp() override { std::filesystem::create_directory(sub); }
};

TEST_F(Files, EverySaveAddsItsExtensionAndTheNextDialogOpensThere) {
  const std::pair<void (*)(App&), const char*> saves[] = {
      {[](App& a) { SaveSetupFile(a); }, "setup1.kvs"},
      {[](App& a) { SaveMeasMX(a); }, "data1.kvd"},
      {[](App& a) { ReportTriode(a); }, "report1.txt"},
  };
  for (auto [save, expected] : saves) {
    SCOPED_TRACE(expected);
    std::string bare = std::filesystem::path(expected).stem().string();
    t.dialog.paths = {(sub / bare).string()};
    save(app);
    EXPECT_TRUE(std::filesystem::exists(sub / expected));
    EXPECT_FALSE(std::filesystem::exists(sub / bare));
  }
  // The first dialog opened in the working directory, every later one in
  // the folder of the file before.
  ASSERT_EQ(t.dialog.dirs.size(), 3u);
  EXPECT_EQ(t.dialog.dirs[0], t.dir.path().string());
  EXPECT_EQ(t.dialog.dirs[1], sub.string());
  EXPECT_EQ(t.dialog.dirs[2], sub.string());
  EXPECT_TRUE(t.msg.shown.empty());
}

TEST_F(Files, AnExtendedNameThatExistsIsReplacedOnlyOnYes) {
  std::ofstream(sub / "setup1.kvs", std::ios::binary) << "old";
  for (bool yes : {false, true}) {
    t.msg.clear();
    t.msg.answers = {yes};
    t.dialog.paths = {(sub / "setup1").string()};
    SaveSetupFile(app);
    ASSERT_EQ(t.msg.shown.size(), 1u);
    EXPECT_EQ(t.msg.shown[0].text, "setup1.kvs already exists. Do you want to replace it?");
    EXPECT_TRUE(t.msg.shown[0].defaultNo);
    EXPECT_EQ(test::ReadFile(sub / "setup1.kvs") == "old", !yes);
  }
}

}  // namespace
}  // namespace kelvaro
