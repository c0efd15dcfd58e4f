// SPDX-License-Identifier: GPL-3.0-or-later
// Steps shared by the fault journeys: a small anode family set up through
// the main window, the heater switched on, and a quick test made ready.
#pragma once
#include "journey_rig.h"

namespace kelvaro::journey {

// Two curves of a few points: quick on the virtual clock.
inline void SmallFamily(Rig& j, int intervals) {
  j.choose("cboMeasType", "I (Va , Vg) with Vs, Vh constant");
  j.type("txtMeasStart", "10");
  j.type("txtMeasStop", "310");
  j.type("txtMeasNintv", std::to_string(intervals));
  j.type("txtVar2", "-1 -2");
}

inline void HeaterOn(Rig& j) {
  j.click("cmdMeasStart");
  EXPECT_EQ(j.app().st.intMeasStat, kReady) << (j.msg.shown.empty() ? "" : j.msg.shown[0].text);
}

// The triode window, open, with a grid voltage at which the simulated tube
// conducts.
inline QWidget* TriodeReady(Rig& j) {
  if (!j.form("frmQTtriode")) j.click("cmdQT");
  QWidget* w = j.form("frmQTtriode");
  EXPECT_TRUE(w);
  if (w) j.type(w, "txtVg", "-1.5");
  return w;
}

}  // namespace kelvaro::journey
