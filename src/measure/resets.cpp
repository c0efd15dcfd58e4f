// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/resets.h"

#include "measure/measurement_run.h"

namespace kelvaro {

void GotoGroundState(MeasurementSession& s, SweepEvents& events) {
  auto& mx = s.st.mx;
  mx(MeasurementMatrix::kLive, 0) = -1;
  mx(MeasurementMatrix::kStored, 0) = -1;
  mx(MeasurementMatrix::kDerived, 0) = -1;
  s.st.intMeasStat = kIdle;
  s.st.progress.heaterPercent = 0;
  events.progressChanged(s);
  events.stateChanged(s);
  if (s.sv.serial && s.sv.serial->isOpen()) s.sv.serial->close();
}

void ClearMeasData(MeasurementSession& s) {
  s.st.mx(MeasurementMatrix::kLive, 0) = -1;
  s.st.mx(MeasurementMatrix::kDerived, 0) = -1;
  s.st.blnCompliance = false;
  s.st.cursor.blnCursor = false;
}

}  // namespace kelvaro
