// SPDX-License-Identifier: GPL-3.0-or-later
// Text reports of the quick-test windows: what the window shows, line by line.
#pragma once
#include <string>

#include "quicktest/quicktest_windows.h"
#include "shell/app.h"

namespace kelvaro {

// The report text (CR LF line ends) from the window's boxes and labels, with
// `dateTime` at the start of the first line.
std::string ComposeTriodeReport(const FrmQTtriodeControls& w, const std::string& dateTime);
std::string ComposePentodeReport(const FrmQTpentodeControls& w, const std::string& dateTime);

// Local date and time as the reports' first line starts it.
std::string ReportDateTime();

// Asks for a file, then appends (when "Append" is ticked) or writes anew.
// Cancelling writes nothing; a file that cannot be written gets a message.
// True when the report was written.
bool ReportTriode(App& app);
bool ReportPentode(App& app);

}  // namespace kelvaro
