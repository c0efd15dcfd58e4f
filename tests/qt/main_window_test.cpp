// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>

#include "qt/main_window.h"
#include "qt/program.h"
#include "support/fakes.h"

namespace kelvaro::qt {
namespace {

QApplication& Qapp() {
  static int argc = 1;
  static char arg0[] = "test_qt";
  static char* argv[] = {arg0, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

TEST(MainWindow, OpensWithListsAndClosesCleanly) {
  Qapp();
  test::TempDir dir;
  test::MessageRecorder msg;
  ProgramOptions opt;
  opt.messages = &msg;
  opt.workDir = dir.path();
  Program p(opt);
  p.start();
  auto* w = p.mainWindow();
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Kelvaro (v6.1)");
  for (const char* frame : {"Measurement Set-Up", "Miscellaneous", "Curve Output"}) {
    bool found = false;
    for (auto* g : w->findChildren<QGroupBox*>()) found |= g->title() == frame;
    EXPECT_TRUE(found) << frame;
  }
  auto* ia = w->findChild<QComboBox*>("cboIaRange");
  ASSERT_NE(ia, nullptr);
  EXPECT_EQ(ia->count(), 9);
  EXPECT_EQ(ia->itemText(0), "0 - 766 mA");
  EXPECT_EQ(ia->currentText(), "Automatic");
  EXPECT_EQ(msg.texts(), std::vector<std::string>{"A new calibration file has been created"});
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace kelvaro::qt
