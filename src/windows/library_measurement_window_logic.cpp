// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/library_measurement_window_logic.h"

#include <cmath>

#include "common/text_file.h"
#include "windows/setup_file_window_logic.h"

namespace kelvaro::library {
namespace {

bool Measured(const MeasurementMatrix& mx, int row) { return std::lround(mx(row, 0)) > 0; }

}  // namespace

bool MeasurementFromApp(const App& app, Measurement& out, std::string& problem) {
  const auto& mx = app.st.mx;
  out = {};
  for (int r = MeasurementMatrix::kLive; r < MeasurementMatrix::kStored && Measured(mx, r); ++r) {
    CurvePoint p;
    for (int c = 0; c < 7; ++c) p[c] = mx(r, c);
    out.curves.push_back(p);
  }
  if (out.curves.empty()) {
    problem = "there is no measured curve to save";
    return false;
  }
  if (!SetupFileText(app, out.setupText, problem)) return false;
  out.measType = app.st.meas.intMeasType;
  out.hwVersion = app.st.cal.intVersion;
  for (int k = 1; k <= 10; ++k) out.calGains[k - 1] = app.st.cal.gain(k);
  return true;
}

bool OpenMeasurement(App& app, const Measurement& m) {
  auto s = app.st.intMeasStat;
  if (s == kHeating || s == kFullHeat || s == kHeaterOff || s == kMeasuring) {
    // As with "Open Setup": the stored set-points must not replace the plan
    // of a loop that is running.
    app.warn("A stored measurement cannot be opened while the heater is being switched or a curve is being "
             "measured. Wait until it has finished, or abort it, and open it again.");
    return false;
  }
  std::string problem;
  bool ok = OpenSetupLines(app, SplitLines(m.setupText), problem);
  if (!ok) app.warn("The stored measurement could not be opened: " + problem + ". Nothing has been changed.");
  Redraw(app);
  return ok;
}

}  // namespace kelvaro::library
