// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/debug_window_logic.h"

#include "link/serial_link.h"
#include "measure/measurement_run.h"
#include "measure/resets.h"

namespace kelvaro {

void LoadDebugWindow(App& app) {
  auto& f = app.ui.frmCom;
  // The link marks the window loaded when it writes to it; the port list is
  // what tells whether the window's own load has run.
  if (f.window.loaded && !f.cboComNumber.items.empty()) return;
  f.window.loaded = true;
  f.cboComNumber.items.clear();
  for (int n = 1; n <= kComPortCount; ++n) f.cboComNumber.items.push_back("Com Port " + std::to_string(n));
  SelectComPortEntry(app);
}

void SelectComPortEntry(App& app) { app.ui.frmCom.cboComNumber.select(app.st.cal.intCOMport - 1); }

void ShowDebugWindow(App& app) {
  LoadDebugWindow(app);
  auto& w = app.ui.frmCom.window;
  w.visible = true;
  w.topMost = true;
}

void FrmCom_Hide(App& app) { app.ui.frmCom.window.visible = false; }

void CboComNumber_Click(App& app) {
  auto& c = app.ui.frmCom.cboComNumber;
  if (c.listIndex >= 0 && c.listIndex < kComPortCount)
    app.st.cal.intCOMport = c.listIndex + 1;
  else
    SelectComPortEntry(app);
}

void CmdCloseCom_Click(App& app) { CloseLink(app); }

void CmdEsc_Click(App& app) {
  SndEsc(app);
  app.st.intMeasStat = kIdle;
  CommandUpdate(app);
}

void CmdPing_Click(App& app) {
  if (InMeasurementLoop(app)) {
    app.warn("A measurement is running; ping the Kelvaro when it has ended or been aborted.");
    return;
  }
  DoPing(app);
}

}  // namespace kelvaro
