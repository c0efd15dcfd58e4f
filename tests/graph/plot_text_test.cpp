// SPDX-License-Identifier: GPL-3.0-or-later
// The plot in words and as a table: after a real sweep on the simulated
// instrument, every measured point is in the table in the plotted variables,
// and the description names the axes, the curves and what is stored.
#include <gtest/gtest.h>

#include "graph/draw_picture.h"
#include "graph/plot_text.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "support/sim_app.h"
#include "windows/graph_window_logic.h"

namespace kelvaro {
namespace {

struct Swept : test::SimApp {
  Swept() {
    app.st.blnFormReady = true;
    FillMeasTypeList(app);
    app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(app);
    app.st.meas.dblVar1Start = 0;
    app.st.meas.dblVar1Stop = 200;
    app.st.meas.intVar1Nintv = 4;
    app.ui.Form1.txtVar2.text = "-1 -2 -3";
    ProcessVar2String(app);
    CmdMeasStart_Click(app);
    CmdMeasStart_Click(app);
    // The names as the main window shows them, as the table window takes them.
    TakePlotContext(app);
  }
};

TEST(PlotText, TheTableHoldsEveryMeasuredPointInThePlottedVariables) {
  Swept s;
  ASSERT_EQ(s.app.st.intMeasStat, kReady);
  const auto& g = s.app.st.graph;
  const CurveTable t = CurvesAsTable(s.app);
  EXPECT_EQ(t.curves, 3);
  ASSERT_EQ(t.rows.size(), 15u);
  EXPECT_EQ(t.xTitle, g.strXname);
  EXPECT_EQ(t.y1Title, "Ia (mA)");
  const auto& mx = s.app.st.mx;
  for (int r = 0; r < 15; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(t.rows[r].curve, r / 5 + 1);
    EXPECT_DOUBLE_EQ(t.rows[r].x, mx(r, g.intXcol));
    EXPECT_DOUBLE_EQ(t.rows[r].y1, mx(r, 1));
  }
  EXPECT_EQ(t.rows[0].curveName, "Vg -1 V");
  EXPECT_EQ(t.rows[14].curveName, "Vg -3 V");
  // Tab-separated with a heading, one line per point, numbers at full precision.
  const std::string text = CurveTableText(t);
  EXPECT_EQ(text.substr(0, text.find('\n')), "curve\t" + g.strXname + "\tIa (mA)" +
                                                   (t.y2Title.empty() ? "" : "\t" + t.y2Title));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);
}

TEST(PlotText, TheDescriptionNamesAxesCurvesAndWhatIsStored) {
  Swept s;
  std::string d = PlotDescription(s.app);
  EXPECT_NE(d.find("I (Va , Vg)"), std::string::npos) << d;
  EXPECT_NE(d.find("X axis: " + s.app.st.graph.strXname), std::string::npos) << d;
  EXPECT_NE(d.find("Y1 axis: Ia (mA)"), std::string::npos) << d;
  EXPECT_NE(d.find("3 curves, 15 points (Vg -1, -2, -3 V)"), std::string::npos) << d;
  EXPECT_NE(d.find("Nothing stored."), std::string::npos) << d;
  test::SimApp empty;
  EXPECT_NE(PlotDescription(empty.app).find("No curves measured."), std::string::npos);
}

}  // namespace
}  // namespace kelvaro
