// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/files_window_logic.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/file_writer.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// A canvas whose image is a few fixed bytes, written as a real canvas
// writes them; it can be told to fail.
class FileCanvas : public test::RecordingCanvas {
 public:
  bool saveBitmap(const std::string& path, std::string& error) override {
    saved.push_back(path);
    if (fail) {
      error = "disk full";
      return false;
    }
    return WriteFileAtomically(path, "BM-image", error);
  }
  bool fail = false;
  std::vector<std::string> saved;
};

struct PlotSaveFixture : ::testing::Test {
  test::TestApp t;
  App& app = t.app;
  FileCanvas canvas;
  void SetUp() override { app.sv.canvas = &canvas; }
  std::size_t FilesInDir() const {
    std::size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(t.dir.path())) n += e.is_regular_file();
    return n;
  }
};

TEST_F(PlotSaveFixture, SaveWritesTheTitleNameInTheWorkingDirectory) {
  struct Case {
    const char* title;
    const char* file;
  } cases[] = {{"Title", "Title.bmp"}, {"", ".bmp"}, {"ECC83 curves", "ECC83 curves.bmp"},
               // The title must not lead the file elsewhere.
               {"../../etc/x", ".._.._etc_x.bmp"}, {"a\\b:c*?\"<>|", "a_b_c______.bmp"}};
  for (auto& c : cases) {
    app.ui.Form1.txtTitle.text = c.title;
    ShowSavePlotWindow(app);
    EXPECT_EQ(app.ui.frmSavePlot.strPlotFileName, c.file);
    EXPECT_EQ(app.ui.frmSavePlot.lblFileName.caption, std::string("Save As:  ") + c.file);
    CmdSavePlot2_Click(app);
    EXPECT_EQ(test::ReadFile(t.dir.path() / c.file), "BM-image") << c.title;
    EXPECT_FALSE(app.ui.frmSavePlot.window.loaded) << c.title;
  }
  EXPECT_EQ(FilesInDir(), std::size(cases)) << "no temporary file is left";
  EXPECT_TRUE(t.msg.shown.empty());
}

TEST_F(PlotSaveFixture, SaveAsUsesTheDialogAndCancelKeepsTheWindowOpen) {
  ShowSavePlotWindow(app);
  CmdSavePlot1_Click(app);  // cancelled
  EXPECT_TRUE(app.ui.frmSavePlot.window.visible);
  EXPECT_TRUE(canvas.saved.empty());
  EXPECT_EQ(t.dialog.filters.back(), "bitmap (*.bmp)|*.bmp");
  EXPECT_EQ(t.dialog.dirs.back(), t.dir.path().string());
  auto chosen = t.dir.path() / "chosen.bmp";
  t.dialog.paths.push_back(chosen.string());
  CmdSavePlot1_Click(app);
  EXPECT_EQ(test::ReadFile(chosen), "BM-image");
  EXPECT_FALSE(app.ui.frmSavePlot.window.loaded);
  // The canvas is given the file's own name, which tells it the format:
  // ".png" for a PNG name, ".bmp" for a bare one.
  const std::pair<const char*, const char*> cases[] = {{"plot1.png", "plot1.png"}, {"plot2", "plot2.bmp"}};
  for (auto [typed, written] : cases) {
    ShowSavePlotWindow(app);
    t.dialog.paths.push_back((t.dir.path() / typed).string());
    CmdSavePlot1_Click(app);
    EXPECT_TRUE(std::filesystem::exists(t.dir.path() / written)) << typed;
    // The canvas writes the file itself, not a temporary name of its own.
    EXPECT_EQ(canvas.saved.back(), (t.dir.path() / written).string()) << typed;
  }
}

TEST_F(PlotSaveFixture, AFailedSaveKeepsTheOldFileAndTheWindow) {
  std::ofstream(t.dir.path() / "Title.bmp", std::ios::binary) << "old";
  canvas.fail = true;
  ShowSavePlotWindow(app);
  CmdSavePlot2_Click(app);
  EXPECT_EQ(test::ReadFile(t.dir.path() / "Title.bmp"), "old");
  EXPECT_EQ(FilesInDir(), 1u);
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
  EXPECT_NE(t.msg.shown[0].text.find("Title.bmp"), std::string::npos);
  EXPECT_NE(t.msg.shown[0].text.find("disk full"), std::string::npos);
  EXPECT_TRUE(app.ui.frmSavePlot.window.loaded);
}

}  // namespace
}  // namespace kelvaro
