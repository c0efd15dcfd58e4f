// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "shell/app.h"

namespace kelvaro {

// Back to idle after a fault or on request: all three blocks emptied, state 0,
// progress bar 0, start button updated, port closed. Sends nothing.
void GotoGroundState(App& app);
// Empties the live and derived blocks before a sweep or a change of type; the
// stored block stays. Clears the compliance flag and the plot cursor.
void ClearMeasData(App& app);
// Caption, visibility and enabled state of the start button and the
// "Measuring!" label from intMeasStat.
void CommandUpdate(App& app);

}  // namespace kelvaro
