// SPDX-License-Identifier: GPL-3.0-or-later
// Settings and last results of the distortion window; the plot reads them to
// draw the load line. Opening the window anew resets the four inputs.
#pragma once

namespace kelvaro {

struct DistortionSettings {
  double dblDistVsupply = 300;  // V
  double dblDistRload = 1.5;    // kOhm
  double dblDistVgrid = -4;     // V ("Vbias")
  double dblDistVsign = 1;      // V, peak
  bool blnError = false;
  double dblDistVaMin = 0;
  double dblDistVaMax = 0;

  bool operator==(const DistortionSettings&) const = default;
};

}  // namespace kelvaro
