// SPDX-License-Identifier: GPL-3.0-or-later
// The distortion window: opening and closing it, its four boxes with their
// limits, and the Analyze button.
#pragma once
#include <string>

#include "distortion/distortion_analysis.h"
#include "windows/app.h"

namespace kelvaro {

inline constexpr const char* kDistXaxisMessage = "The x-axis variable must be Va or Vs";

// The main window's "Distortion": opens the window when the x-axis variable
// is Vs or Va (intXcol 5 or 6), otherwise warns. A window opened anew starts
// from the start values of the four settings.
void ShowDistortionWindow(App& app);
// Closing with the title bar: back to the design state, not loaded. The
// analysis results in app.dist (error flag, swing limits) are kept.
void UnloadDistortionWindow(App& app);
// Whether the plot should draw the load line.
inline bool DistortionWindowOpen(const App& app) { return app.ui.frmDist.window.loaded; }

// "Use the fitted model" of the window.
void SetDistortionUsesModel(App& app, bool on);
// Supply, load, bias and signal typed into their boxes (an empty text keeps
// the box as it is), then committed as ProcessDistFields does.
void SetDistortionSettings(App& app, const std::string& supply, const std::string& load, const std::string& bias,
                           const std::string& signal);

// Writes the four settings into their boxes.
void UpdateDistFields(App& app);
// Commit of any of the four boxes (Enter or loss of focus): reads all four,
// then CheckDistFields and redraws the plot (the load line follows). A box
// whose text is not a number gets one warning and shows the value in use
// again; nothing else changes on that commit.
void ProcessDistFields(App& app);
// The limits, checked in the window's order; the first violation warns, sets
// the value to the limit and stops. The boxes are refreshed in every case.
void CheckDistFields(App& app);

// Every result label to "- - -   "; the unit labels keep their text.
void ClearDistResults(App& app);
// Shows a complete set of results with their decimals and units.
void ShowDistResults(App& app, const DistortionResults& r);

// "Analyze": runs the analysis on the live block (or, with "Use the fitted
// model" ticked, on the model of the Model window), shows the results or the
// messages, and redraws the plot (which draws the load line). Results that
// stand come with their warnings: curves coarse for the signal, or a model
// whose verdict is not "good".
void CmdAnalyze_Click(App& app);
// The same, handing back the results; false when the analysis refused the
// family or the swing (its messages have been shown).
bool AnalyzeDistortion(App& app, DistortionResults& results);

}  // namespace kelvaro
