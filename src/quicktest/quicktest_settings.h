// SPDX-License-Identifier: GPL-3.0-or-later
// Set-points, tolerances and nominal values of the two quick tests.
#pragma once

namespace kelvaro {

struct QuickTestSettings {
  int intQTtype = 1;
  double dblQTTVa1 = 250, dblQTTVa2 = 250, dblQTTVg = -5;
  double dblQTTVa1Proc = 10, dblQTTVa2Proc = 10, dblQTTVgProc = 10;
  double dblQTTIa1Nom = 0, dblQTTIa2Nom = 0, dblQTTRaNom = 0, dblQTTGmNom = 0, dblQTTMuNom = 0;
  double dblQTPVa = 250, dblQTPVs = 250, dblQTPVg = -5;
  double dblQTPVaProc = 10, dblQTPVsProc = 10, dblQTPVgProc = 10;
  double dblQTPIaNom = 0, dblQTPIsNom = 0, dblQTPRaNom = 0, dblQTPGmNom = 0, dblQTPMuNom = 0;
};

}  // namespace kelvaro
