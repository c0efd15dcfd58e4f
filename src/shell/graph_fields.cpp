// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/graph_fields.h"

#include "common/number_text.h"

namespace kelvaro {

void UpdateGraphFields(App& app) {
  const auto& g = app.st.graph;
  auto& f = app.ui.Form1;
  f.txtXmax.text = FieldText(g.dblXmax);
  f.txtXmin.text = FieldText(g.dblXmin);
  f.txtXmajor.text = FieldText(g.intXmajor);
  f.txtY1max.text = FieldText(g.dblY1max);
  f.txtY1min.text = FieldText(g.dblY1min);
  f.txtY1major.text = FieldText(g.intY1major);
  f.txtY2max.text = FieldText(g.dblY2max);
  f.txtY2min.text = FieldText(g.dblY2min);
  f.txtY2major.text = FieldText(g.intY2major);
}

}  // namespace kelvaro
