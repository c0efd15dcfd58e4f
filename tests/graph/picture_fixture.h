// SPDX-License-Identifier: GPL-3.0-or-later
// A started program with a measured family in the live block, drawing on the
// recording canvas.
#pragma once
#include <gtest/gtest.h>

#include "windows/startup.h"
#include "support/family_fixture.h"
#include "support/fakes.h"

namespace kelvaro::test {

struct PictureFixtureBase : ::testing::Test {
  TestApp t;
  App& app = t.app;
  GraphSettings& g = app.st.graph;
  Form1Controls& f = app.ui.Form1;
  void SetUp() override {
    StartUp(app);
    FillFamily(app, Family{});
    // The colours these tests name are the classic ones.
    g.blnClassicColors = true;
    t.canvas.ops.clear();
    t.msg.clear();
  }
};

}  // namespace kelvaro::test
