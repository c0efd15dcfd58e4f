// SPDX-License-Identifier: GPL-3.0-or-later
// Every window a user can open, opened at once in a harness, by form name
// ("Form1" is the main window).
#pragma once
#include <map>
#include <string>

#include "main_window_harness.h"
#include "qt/lot_window.h"

namespace kelvaro::qt::test_support {

// The secondary windows kept in the control data, by form name.
inline const char* const kFormWindows[] = {"frmQTtriode", "frmQTpentode", "frmModel",    "frmDist",    "frmCom",
                                           "frmCal",      "frmPin",       "frmSaveData", "frmSavePlot"};

// Opens them all, the lot window too, and the library window when asked.
inline std::map<std::string, QWidget*> OpenAllWindows(Harness& h, bool library) {
  auto& ui = h.app().ui;
  for (WindowState* s : {&ui.frmQTtriode.window, &ui.frmQTpentode.window, &ui.frmModel.window, &ui.frmDist.window,
                         &ui.frmCom.window, &ui.frmCal.window, &ui.frmPin.window, &ui.frmSaveData.window,
                         &ui.frmSavePlot.window})
    s->loaded = s->visible = true;
  h.program->syncWindows();
  h.program->buttonAction("cmdLotTest")();
  if (library) h.program->buttonAction("cmdLibrary")();
  Pump();
  std::map<std::string, QWidget*> w{{"Form1", h.window()}, {"frmLot", OpenLotWindow(*h.program)}};
  if (library) w["frmLibrary"] = h.window()->findChild<QWidget*>("frmLibrary");
  for (const char* name : kFormWindows) w[name] = h.program->window(name);
  return w;
}

}  // namespace kelvaro::qt::test_support
