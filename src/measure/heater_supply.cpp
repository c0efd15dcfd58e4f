// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/heater_supply.h"

#include "measure/measurement_setup.h"

namespace kelvaro {

void SetExtVheatBox(App& app, bool ticked) {
  auto& box = app.ui.Form1.chkExtVheat;
  if (box.value == ticked) return;
  box.value = ticked;
  // A change made by the program raises the box's Click like a user's would;
  // the guard makes that Click do nothing.
  app.st.blnExtVheatGuard = true;
  ChkExtVheat_Click(app);
}

void ChkExtVheat_Click(App& app) {
  auto& f = app.ui.Form1;
  if (app.st.blnExtVheatGuard) {
    app.st.blnExtVheatGuard = false;
    return;
  }
  if (app.st.intMeasStat != kIdle) {
    app.warn("switch of heater first!");
    SetExtVheatBox(app, !f.chkExtVheat.value);
    return;
  }
  if (app.ask("Changing the heater supply source will force a restart of the GUI. Do you want to continue?")) {
    f.txtVheat.visible = f.chkExtVheat.value;
    SelectMeas(app);
  } else {
    SetExtVheatBox(app, !f.chkExtVheat.value);
  }
}

}  // namespace kelvaro
