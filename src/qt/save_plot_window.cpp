// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/save_plot_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "files/plot_save.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/widget_kit.h"

namespace kelvaro::qt {

SavePlotWindow::SavePlotWindow(Program& program, QWidget* parent)
    : FormWindow(program, parent, "frmSavePlot", UnloadSavePlotWindow) {
  build();
  bind(program_.app.ui.frmSavePlot);
  connect(findChild<QPushButton*>("cmdSavePlot1"), &QPushButton::clicked, this, [this] { run(CmdSavePlot1_Click); });
  connect(findChild<QPushButton*>("cmdSavePlot2"), &QPushButton::clicked, this, [this] { run(CmdSavePlot2_Click); });
}

void SavePlotWindow::build() {
  setFixedSize(380, 120);
  auto* frame = Frame(this, "fraSavePlot", "Save Plot", {10, 6, 360, 106});
  auto* name = Make<QLabel>(frame, "lblFileName", "File name", {12, 24, 336, 24});
  // A long title must stay readable rather than push the buttons away.
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Make<QPushButton>(frame, "cmdSavePlot1", "Save As ...", {12, 60, 160, 34});
  Make<QPushButton>(frame, "cmdSavePlot2", "Save", {188, 60, 160, 34})->setDefault(true);
}

void RegisterSavePlotWindow(Program& program) {
  program.addWindow("frmSavePlot", &program.app.ui.frmSavePlot.window,
                    [](Program& p) -> QWidget* { return new SavePlotWindow(p, p.mainWindow()); });
  program.setButtonAction("cmdSavePlot", [&program] {
    ShowSavePlotWindow(program.app);
    program.pushAll();
    if (auto* w = program.window("frmSavePlot")) {
      w->raise();
      w->activateWindow();
    }
  });
}

}  // namespace kelvaro::qt
