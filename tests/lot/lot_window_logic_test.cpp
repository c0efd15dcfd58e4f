// SPDX-License-Identifier: GPL-3.0-or-later
// The Lot window's choices: what is refused before anything starts.
#include "lot/lot_window_logic.h"

#include <gtest/gtest.h>

#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

struct ChoiceCase {
  const char* what;
  const char *count, *tolerance, *spread;
  bool heaterOn;
  bool starts;
};

TEST(LotWindowLogic, UnusableChoicesAreRefusedWithAMessage) {
  const ChoiceCase cases[] = {
      {"usable", "3", "", "5", false, true},
      {"count not a number", "many", "", "5", false, false},
      {"tolerance beyond 100 %", "3", "150", "5", false, false},
      {"negative spread", "3", "", "-1", false, false},
      {"heater already on", "3", "", "5", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SimApp t;
    t.app.st.blnFormReady = true;
    FillMeasTypeList(t.app);
    t.app.ui.Form1.cboMeasType.select(kTypeVaVg);
    CboMeasType_Click(t.app);
    t.msg.clear();
    LotWindowState s;
    LotWindow_Load(t.app, s);
    ASSERT_FALSE(s.w.cboType.items.empty());
    EXPECT_FALSE(s.w.cmdNext.enabled);
    s.w.txtCount.text = c.count;
    s.w.txtTolerance.text = c.tolerance;
    s.w.txtMatchTolerance.text = c.spread;
    if (c.heaterOn) t.app.st.intMeasStat = kReady;
    EXPECT_EQ(LotCmdStart_Click(t.app, s), c.starts);
    EXPECT_EQ(s.run != nullptr, c.starts);
    EXPECT_EQ(t.msg.shown.size(), c.starts ? 0u : 1u);
    EXPECT_EQ(s.w.cmdNext.enabled, c.starts);
    EXPECT_EQ(s.w.cmdStart.enabled, !c.starts);
  }
}

}  // namespace
}  // namespace kelvaro
