// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse and cursor-key events of the plot surface.
#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "graph/overlays.h"
#include "windows/main_window_logic.h"

namespace kelvaro {

void PicScreen_MouseDown(App& app, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  auto& cur = app.st.cursor;
  cur.intCursorX = static_cast<int>(RoundToInt(std::clamp(x, -1e6, 1e6)));
  cur.intCursorY = static_cast<int>(RoundToInt(std::clamp(y, -1e6, 1e6)));
  // A new place: the mark takes the curve nearest to it at the next drawing.
  cur.intCursorAxis = 0;
  cur.intKeyRow = -1;
  ProcessFields(app);
  cur.blnCursor = 0 <= cur.intCursorX && cur.intCursorX <= 1000 && 0 <= cur.intCursorY && cur.intCursorY <= 1000;
  Redraw(app);
}

void PicScreen_Click(App& app) { ProcessFields(app); }

void PicScreen_KeyCursor(App& app, int points, int curves) {
  ProcessFields(app);
  if (StepPlotCursor(app, points, curves)) Redraw(app);
}

}  // namespace kelvaro
