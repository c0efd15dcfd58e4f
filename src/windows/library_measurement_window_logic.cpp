// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/library_measurement_window_logic.h"

#include <string>

#include "common/text_file.h"
#include "windows/setup_file_window_logic.h"

namespace kelvaro::library {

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
