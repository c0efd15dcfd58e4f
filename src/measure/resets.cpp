// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/resets.h"

namespace kelvaro {

void GotoGroundState(App& app) {
  auto& mx = app.st.mx;
  mx(MeasurementMatrix::kLive, 0) = -1;
  mx(MeasurementMatrix::kStored, 0) = -1;
  mx(MeasurementMatrix::kDerived, 0) = -1;
  app.st.intMeasStat = kIdle;
  app.ui.Form1.ProgressBar1.value = 0;
  app.st.progress.heaterPercent = 0;
  CommandUpdate(app);
  if (app.sv.serial && app.sv.serial->isOpen()) app.sv.serial->close();
}

void ClearMeasData(App& app) {
  app.st.mx(MeasurementMatrix::kLive, 0) = -1;
  app.st.mx(MeasurementMatrix::kDerived, 0) = -1;
  app.st.blnCompliance = false;
  app.st.cursor.blnCursor = false;
}

void CommandUpdate(App& app) {
  auto& f = app.ui.Form1;
  const char* caption = nullptr;
  switch (app.st.intMeasStat) {
    case kIdle: caption = "Heater on!"; break;
    case kHeating: caption = "Heating ..."; break;
    case kFullHeat: caption = "Heater 100% ..."; break;
    case kHeaterOff: caption = "Heater off ..."; break;
    case kReady: caption = "Measure Curve"; break;
    case kMeasuring: caption = "In Progress ..."; break;
    default: return;
  }
  f.cmdMeasStart.caption = caption;
  bool measuring = app.st.intMeasStat == kMeasuring;
  f.cmdMeasStart.visible = !measuring;
  f.cmdMeasStart.enabled = !measuring;
  f.lblInProgress.visible = measuring;
}

}  // namespace kelvaro
