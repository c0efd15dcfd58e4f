// SPDX-License-Identifier: GPL-3.0-or-later
// The Model window: the choice of law, Fit on the measured family in the
// live block, the parameter table and errors, the model's currents on the
// plot, and the SPICE export.
#pragma once
#include <string>
#include <vector>

#include "model/measured_family.h"
#include "model/model_session.h"
#include "windows/app.h"

namespace kelvaro {

// The main window's "Model": loads the window (showing the last fit, if any)
// and shows it.
void ShowModelWindow(App& app);
// Closing: back to the design state; the fit is kept, its traces leave the
// plot.
void UnloadModelWindow(App& app);
// Window -> session: whether the plot shows the model (the window open with
// "Show on plot" ticked). Every operation of the window that changes that
// takes it over before it redraws.
void TakeModelSettings(App& app);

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

// The results of a fit into the window's labels (or the empty texts when
// there is none).
void ShowModelResults(App& app);

}  // namespace kelvaro
