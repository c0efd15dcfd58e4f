// SPDX-License-Identifier: GPL-3.0-or-later
// Text reports of the quick tests: the settings, the figures as the window
// shows them, the tube and its verdict, line by line.
#pragma once
#include <string>

#include "quicktest/quicktest_grading.h"
#include "quicktest/quicktest_settings.h"
#include "shell/measurement_session.h"

namespace kelvaro {

// What a report names besides the settings and the figures: the title line
// under its heading, and the tube's type and label.
struct QuickTestReportNames {
  std::string title, type, label;
};

// The report text (CR LF line ends) with `dateTime` at the start of the
// first line: the settings of that kind from `q`, the figures of `r` (none
// shown as "- - -" while `r` is not filled), graded with `tol`.
std::string ComposeTriodeReport(const QuickTestSettings& q, const QuickTestResult& r, const QTTolerances& tol,
                                const QuickTestReportNames& names, const std::string& dateTime);
std::string ComposePentodeReport(const QuickTestSettings& q, const QuickTestResult& r, const QTTolerances& tol,
                                 const QuickTestReportNames& names, const std::string& dateTime);

// Local date and time as the reports' first line starts it.
std::string ReportDateTime();

// Writes a report of that kind to `path`: appended when its "Append"
// (st.qt) is on, else written anew. A file that cannot be written gets a
// message. True when the report was written.
bool WriteQuickTestReport(MeasurementSession& s, QuickTestKind kind, const std::string& path,
                          const std::string& text);

}  // namespace kelvaro
