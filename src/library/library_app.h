// SPDX-License-Identifier: GPL-3.0-or-later
// Between the measurement session and the tube library: what a save takes
// from the session, stored curves back into the point store, and matching
// over the stored quick tests. What a save takes from the windows and what
// opening an entry puts back into them is window logic
// (windows/library_app_logic.h).
#pragma once
#include <string>
#include <vector>

#include "library/library.h"
#include "library/matching.h"
#include "shell/measurement_session.h"

namespace kelvaro::library {

// The measurement as it stands, but for its set-up file text: the measured
// points of the live curve set, the measurement type, the hardware version
// and gains. False with a reason when there is no curve to save.
bool MeasurementFromSession(const MeasurementSession& s, Measurement& out, std::string& problem);

// The analysis' own name of a figure the library names by its derivative
// ("dIa/dVs" is Gm1, "dIs/dVa" Gm2, "dIs/dVg" Gms); others are the same.
std::string ResultName(const std::string& name);

// Sections of a tube of that type: the preset's, else what the quick test
// shows (a triode with a second section current), else 1.
int SectionsFor(const std::vector<Preset>& presets, const std::string& type, const QuickTest* qt);

// Puts the measurement's curves into the stored curve set, to compare with
// the live one, then redraws.
void LoadAsStored(MeasurementSession& s, const Measurement& m);

// Matching over the newest quick test of each tube of a type.
struct MatchTube {
  Tube tube;
  std::vector<double> values;  // chosen figures of section 1, then section 2
  double balance = -1;         // own section balance in %, -1 for one section or unknown
};
struct MatchOutcome {
  std::vector<MatchTube> tubes;  // by label
  MatchResult result;            // indices into tubes
};
// Figures are named "Ia", "gm", "Ra", "mu" and, for pentodes, "Is".
MatchOutcome MatchLibrary(Library& lib, const std::string& type, QuickKind kind,
                          const std::vector<std::string>& figures, int setSize, double tolerancePercent,
                          const MatchOptions& options = {});

// The library table as CSV (RFC 4180: fields with commas, quotes or line
// breaks quoted, quotes doubled), header first, CR LF line ends.
std::string EntriesCsv(const std::vector<Entry>& entries);

}  // namespace kelvaro::library
