// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's own events: the commit of the typed boxes, the heater
// supply controls, "Vg low", the graph lists and boxes that redraw, and the
// Quick Test button.
#pragma once
#include <string>
#include <vector>

#include "windows/measure_setup_frame.h"
#include "windows/app.h"

namespace kelvaro {

// Commit of the numeric boxes (Enter in, or leaving, any of them): reads
// every box into the state (hidden ones too), then CheckMeasFields,
// CheckGraphFields and the redraw. A box whose text is not a number gets one
// warning naming its quantity and shows the value in use again; nothing else
// changes on that commit.
void ProcessFields(App& app);

// Commit of txtVheat: asks whether to restart with the new supply voltage, at
// every commit whether or not the text changed.
void ProcessExtVheat(App& app);

// Click of "Vg low": the type selection with the new grid limits.
void ChkVglow_Click(App& app);

// Click of a graph list or check box (cboY1Var ... cboY2Scale, chkColor,
// chkGrid): redraw.
void GraphControl_Click(App& app);
// Click of one of the title location buttons: it alone is selected, redraw.
void OptTitle_Click(App& app, int intTitlePos);

// Which commit a box runs (Enter or loss of focus).
enum class CommitKind { None, Fields, Var2, ExtVheat, Title };
CommitKind CommitKindOf(const std::string& control);
// Runs the commit of the named box; boxes without one do nothing.
void CommitBox(App& app, const std::string& control);

// "Quick Test": intQTtype 1 shows the triode window, 2 the pentode window,
// any other value nothing.
void CmdQT_Click(App& app);

// Tube protection (the "Tube type" choice and the "Protection" window).
// The choices of "Tube type": "" (none) first, then the built-in types.
std::vector<std::string> TubeTypeChoices();
// Takes over the settings of the "Protection" window. Switching the guard
// off warns first.
void ApplyProtection(App& app, const ProtectionSettings& chosen);
// What the status bar says of the protection: the limits in force, that the
// tube is not protected, or what the last run left out.
std::string ProtectionStatus(const App& app);

inline constexpr const char* kMeasureOverUnsavedCurves =
    "The measured curves have not been saved. Measure new curves anyway? The new sweep takes their place.";
// The click of cmdMeasStart (the button or F5): a sweep about to start over
// measured curves not yet saved asks first, as Open Setup does; No starts
// nothing. Every other click goes straight to CmdMeasStart_Click. After a
// sweep the plot is drawn again (with the curves' end labels).
void CmdMeasStart_Asked(App& app);

// The state part of the main window's status bar: whether the heater is on,
// what runs, and during a sweep the same count as the progress bar's text.
// The watch remembers what the running loop is, so that a message shown at
// its end (a link fault) names the sweep or the heater ramp that stopped.
struct StatusWatch {
  enum class Op { None, Heater, Sweep } op = Op::None;
};
std::string StatusStateText(const App& app, StatusWatch& watch);

// Mouse button pressed on the plot at (x, y) in user coordinates: places the
// cursor (inside the plot square) or removes it (outside), commits the
// fields and redraws.
void PicScreen_MouseDown(App& app, double x, double y);
// The click that follows: commits the fields once more.
void PicScreen_Click(App& app);
// An arrow key on the focused plot: the mark moves `points` along its curve
// or to the curve above (`curves` +1) or below (-1); see StepPlotCursor.
void PicScreen_KeyCursor(App& app, int points, int curves);

}  // namespace kelvaro
