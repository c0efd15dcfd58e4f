// SPDX-License-Identifier: GPL-3.0-or-later
// The Model window: the choice of law, Fit on the measured family in the
// live block, the parameter table and errors, the model's currents on the
// plot, and the SPICE export.
#pragma once
#include <string>
#include <vector>

#include "distortion/distortion_analysis.h"
#include "model/measured_family.h"
#include "shell/app.h"

namespace kelvaro {

// Points along each curve of the model traces, and the most curves they
// cover: the traces are laid out in rows 0..999 of ModelSession::traces with
// an end mark after them.
inline constexpr int kModelTracePoints = 25;
inline constexpr int kModelTraceCurves = 39;
// The legend entry of the traces.
inline constexpr const char* kModelLegend = "  Ia model";

// The main window's "Model": loads the window (showing the last fit, if any)
// and shows it.
void ShowModelWindow(App& app);
// Closing: back to the design state; the fit is kept, its traces leave the
// plot.
void UnloadModelWindow(App& app);

// Fits `law` to the live block and keeps the result in app.model (or
// forgets the last fit when this one fails, with the reasons in
// `messages`). What "Fit" and the command line's fit run.
// Points at the compliance limit of the set-up are left out like those the
// instrument marked (a family loaded from a file has lost the marks).
bool FitLiveBlock(App& app, TubeLaw law, std::vector<std::string>& messages);
// The same with the automatic choice of law (FitBestModel); the laws tried
// are kept in app.model.candidates.
bool FitLiveBlockAutomatic(App& app, std::vector<std::string>& messages);
// The live block as the fits see it.
MeasuredFamily LiveFamily(const App& app);

// "Fit": the chosen law on the live block. Shows the results, or warns with
// the reason and clears them. Redraws the plot.
void CmdFit_Click(App& app);
// "Show on plot" ticked or not: redraws.
void ChkShowModel_Click(App& app);
// "Export SPICE ...": asks for a file and writes the subcircuit named by the
// name box. A fit whose verdict is not "good" asks first (default: no).
void CmdExportSpice_Click(App& app);

// Whether the plot draws the model's currents now.
bool ModelShownOnPlot(const App& app);
// Fills app.model.traces: for every measured curve (at most
// kModelTraceCurves), the model's anode current at kModelTracePoints values
// of the X column from xmin to xmax, the other voltages those of the curve's
// first point. Nothing (an empty block) for an X column the model does not
// know (the heater).
void FillModelTraces(MeasurementSession& app, int xcol, double xmin, double xmax);

// The fitted model as the distortion analysis samples it, over the ranges of
// the family it was fitted to.
ModelPlane ModelPlaneOf(const ModelSession& m);

// How the live block was measured, for the export's header: the type, the
// sweep, the stepping values and the constants.
std::vector<std::string> SetupNotes(const App& app);

// The results of a fit into the window's labels (or the empty texts when
// there is none).
void ShowModelResults(App& app);

}  // namespace kelvaro
