// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/files_window_logic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "support/fakes.h"

namespace kelvaro {
namespace {

struct PinFixture : ::testing::Test {
  test::TestApp t;
  App& app = t.app;
  std::filesystem::path PinFile() const { return t.dir.path() / "pins.kvs"; }
  void WritePinFile(const std::string& bytes) { std::ofstream(PinFile(), std::ios::binary) << bytes; }
  void Reopen() {
    UnloadPinWindow(app);
    ShowPinWindow(app);
  }
};

TEST_F(PinFixture, FirstOpeningCreatesTheDefaultFileOnce) {
  ShowPinWindow(app);
  EXPECT_EQ(test::ReadFile(PinFile()),
            "\r\nanode\r\nscreen\r\ngrid\r\ncathode\r\nH1 (int)\r\nH2 (int)\r\nH1 (ext)\r\nH2 (ext)\r\n"
            "H1 (bat)\r\nH2 (bat)\r\naux 1\r\naux 2\r\naux 3\r\nn.c.\r\n");
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_EQ(t.msg.shown[0].text, "A new pinning file has been created");
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::None);
  EXPECT_TRUE(app.st.blnPinsForm);
  EXPECT_TRUE(app.ui.frmPin.window.visible);
  for (auto& list : app.ui.frmPin.cboPin) {
    EXPECT_EQ(list.items, DefaultPinNames());
    EXPECT_EQ(list.listIndex, 0);
  }
  Reopen();
  EXPECT_EQ(t.msg.shown.size(), 1u) << "an existing file is not replaced";
}

TEST_F(PinFixture, NamesAreTrimmedAndCutAndAShortFileIsPadded) {
  WritePinFile("\r\n   Anode-cap-lead\r\ngrid, g1\nH\xC3\xA9izfaden-A1\r\n");
  ShowPinWindow(app);
  EXPECT_TRUE(t.msg.shown.empty());
  const auto& items = app.ui.frmPin.cboPin[5].items;
  ASSERT_EQ(items.size(), 15u);
  EXPECT_EQ(items[1], "Anode-cap-");
  EXPECT_EQ(items[2], "grid, g1");
  EXPECT_EQ(items[3], "H\xC3\xA9izfaden-");  // ten characters, not ten bytes
  for (int i = 4; i < 15; ++i) EXPECT_EQ(items[i], "");
}

TEST_F(PinFixture, ChoicesAreStoredAndShownAgain) {
  app.st.intPin[15] = 7;
  StorePins(app);  // window closed: nothing happens
  EXPECT_EQ(app.st.intPin[0], 0);
  ShowPinWindow(app);
  app.ui.frmPin.cboPin[2].select(3);
  StorePins(app);
  EXPECT_EQ(app.st.intPin[2], 3);
  Reopen();
  EXPECT_EQ(app.ui.frmPin.cboPin[2].text(), "grid");
  app.ui.frmPin.cboPin[12].select(14);
  StorePins(app);
  ClearPins(app);
  for (int i = 0; i <= 12; ++i) {
    EXPECT_EQ(app.st.intPin[i], 0) << i;
    EXPECT_EQ(app.ui.frmPin.cboPin[i].listIndex, 0) << i;
  }
  EXPECT_EQ(app.st.intPin[15], 7) << "entries 13 to 20 are not shown and keep their values";
  UnloadPinWindow(app);
  EXPECT_FALSE(app.st.blnPinsForm);
  app.st.intPin[3] = 2;
  ClearPins(app);
  EXPECT_EQ(app.st.intPin[3], 2);
}

TEST_F(PinFixture, AnEntryBeyondTheListIsKept) {
  app.st.intPin[1] = 40;
  app.st.intPin[2] = -3;
  ShowPinWindow(app);
  EXPECT_EQ(app.ui.frmPin.cboPin[1].listIndex, -1);
  app.ui.frmPin.cboPin[4].select(1);
  StorePins(app);
  EXPECT_EQ(app.st.intPin[4], 1);
  EXPECT_EQ(app.st.intPin[1], 40);
  EXPECT_EQ(app.st.intPin[2], -3);
}

TEST_F(PinFixture, UnreadablePinFileFallsBackToTheDefaultNames) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* says;
  };
  const Case cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(PinFile()); }, "pins.kvs"},
      // Far larger than 15 names can be: refused before it is read.
      {"an oversized file", [&] { WritePinFile("\r\nplate\r\n" + std::string(kPinFileMaxBytes, 'x')); },
       "larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(PinFile());
    t.msg.clear();
    UnloadPinWindow(app);
    c.make();
    ShowPinWindow(app);
    ASSERT_EQ(t.msg.shown.size(), 1u);
    EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_NE(t.msg.shown[0].text.find("pins.kvs"), std::string::npos);
    EXPECT_NE(t.msg.shown[0].text.find(c.says), std::string::npos) << t.msg.shown[0].text;
    EXPECT_EQ(app.ui.frmPin.cboPin[0].items, DefaultPinNames());
  }
}

}  // namespace
}  // namespace kelvaro
