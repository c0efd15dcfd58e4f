// SPDX-License-Identifier: GPL-3.0-or-later
// The Model window keeps the session's "shown on plot" in step with its
// controls: the plot reads only the session.
#include <gtest/gtest.h>

#include "model/sim_family.h"
#include "support/fakes.h"
#include "windows/model_window_logic.h"

namespace kelvaro {
namespace {

class ModelWindowLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    app.drawPicture = [this](App&) { ++redraws; };
    test::FillSimTriode(app.st.mx, test::GridSteps(0, -4, -0.5));
    app.st.meas.intMeasType = 2;
    ShowModelWindow(app);
    CmdFit_Click(app);
    ASSERT_TRUE(app.model.fitted) << (t.msg.texts().empty() ? "" : t.msg.texts()[0]);
  }
  void Tick(bool on) {
    app.ui.frmModel.chkShowModel.value = on;
    ChkShowModel_Click(app);
  }
  test::TestApp t;
  App& app = t.app;
  int redraws = 0;
};

TEST_F(ModelWindowLogic, ShownOnPlotFollowsTheBoxAndTheWindow) {
  EXPECT_FALSE(ModelShownOnPlot(app.model)) << "the box starts unticked";
  const int before = redraws;
  Tick(true);
  EXPECT_TRUE(ModelShownOnPlot(app.model));
  EXPECT_EQ(redraws, before + 1);
  Tick(false);
  EXPECT_FALSE(ModelShownOnPlot(app.model));

  // Closing the window takes the traces off the plot with it; the fit stays,
  // and the window opened again starts unticked.
  Tick(true);
  UnloadModelWindow(app);
  EXPECT_FALSE(ModelShownOnPlot(app.model));
  EXPECT_TRUE(app.model.fitted);
  ShowModelWindow(app);
  EXPECT_FALSE(app.ui.frmModel.chkShowModel.value);
  EXPECT_FALSE(ModelShownOnPlot(app.model));
}

TEST_F(ModelWindowLogic, AFailedFitLeavesNothingToShow) {
  Tick(true);
  ASSERT_TRUE(ModelShownOnPlot(app.model));
  // Nothing measured: no fit, and the last one is forgotten.
  app.st.mx(0, 0) = -1;
  t.msg.clear();
  CmdFit_Click(app);
  EXPECT_FALSE(app.model.fitted);
  EXPECT_FALSE(t.msg.texts().empty());
  EXPECT_FALSE(ModelShownOnPlot(app.model));
}

}  // namespace
}  // namespace kelvaro
