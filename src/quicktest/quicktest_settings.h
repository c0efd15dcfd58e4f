// SPDX-License-Identifier: GPL-3.0-or-later
// Set-points, tolerances and nominal values of the two quick tests, and the
// limits the windows and the set-up file hold them to.
#pragma once

namespace kelvaro {

enum class QuickTestKind { Triode, Pentode };

struct QuickTestSettings {
  int intQTtype = 1;
  double dblQTTVa1 = 250, dblQTTVa2 = 250, dblQTTVg = -5;
  double dblQTTVa1Proc = 10, dblQTTVa2Proc = 10, dblQTTVgProc = 10;
  double dblQTTIa1Nom = 0, dblQTTIa2Nom = 0, dblQTTRaNom = 0, dblQTTGmNom = 0, dblQTTMuNom = 0;
  double dblQTPVa = 250, dblQTPVs = 250, dblQTPVg = -5;
  double dblQTPVaProc = 10, dblQTPVsProc = 10, dblQTPVgProc = 10;
  double dblQTPIaNom = 0, dblQTPIsNom = 0, dblQTPRaNom = 0, dblQTPGmNom = 0, dblQTPMuNom = 0;
  // "Append" of each window: a report goes to the end of its file. The
  // windows copy their boxes here before a report is written.
  bool blnQTTAppend = false, blnQTPAppend = false;
};

inline constexpr const char* kQTAdjustedMessage = "Some values have been adjusted to accomodate maximum bias ranges";
inline constexpr const char* kQTToleranceMessage = "A tolerance lies between 0 and 100 % of nominal; it has been adjusted.";
inline constexpr const char* kQTHeaterMessage = "Quicktest only possible when heater is on";

struct VoltageRange {
  double min, max;
};
// Anode and screen range of the hardware version; grid range of "Vg low".
VoltageRange QTAnodeRange(int intVersion);
VoltageRange QTGridRange(bool vgLow);

}  // namespace kelvaro
