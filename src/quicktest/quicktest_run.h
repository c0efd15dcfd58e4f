// SPDX-License-Identifier: GPL-3.0-or-later
// The quick-test runs: the plan measured point by point, then the analysis.
#pragma once
#include "shell/app.h"

namespace kelvaro {

// Called by the window's Test button after it has set intMeasStat to 5 and
// its caption to "Wait!". Ends with the caption "Test" again.
void DoQTTMeasurement(App& app);
void DoQTPMeasurement(App& app);

}  // namespace kelvaro
