// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of the "Save Plot" window.
#pragma once
#include <string>

#include "shell/controls.h"

namespace kelvaro {

struct FrmSavePlotControls {
  WindowState window{"Save Plot"};

  // Default file name (title + ".bmp", no directory), computed at every opening.
  std::string strPlotFileName;

  // Frame "Save Plot"
  Label lblFileName{{}, "Save As:"};
  Button cmdSavePlot1{{}, "Save As ..."};
  Button cmdSavePlot2{{}, "Save"};
  // The picture's size in pixels (a PDF page of that size); the plot's own
  // size when the window opens.
  TextBox txtPlotWidth;
  TextBox txtPlotHeight;

  template <class V>
  void visit(V&& v) {
    v("lblFileName", lblFileName); v("cmdSavePlot1", cmdSavePlot1); v("cmdSavePlot2", cmdSavePlot2);
    v("txtPlotWidth", txtPlotWidth); v("txtPlotHeight", txtPlotHeight);
  }
};

}  // namespace kelvaro
