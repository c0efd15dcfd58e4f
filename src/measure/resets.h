// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "shell/measurement_session.h"

namespace kelvaro {

class SweepEvents;

// Back to idle after a fault or on request: all three blocks emptied, state 0,
// heater progress 0 (both reported to events), port closed. Sends nothing.
void GotoGroundState(MeasurementSession& s, SweepEvents& events);
// Empties the live and derived blocks before a sweep or a change of type; the
// stored block stays. Clears the compliance flag and the plot cursor.
void ClearMeasData(MeasurementSession& s);

}  // namespace kelvaro
