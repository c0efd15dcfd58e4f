// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/save_data_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "windows/files_window_logic.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/widget_kit.h"

namespace kelvaro::qt {
SaveDataWindow::SaveDataWindow(Program& program, QWidget* parent)
    : FormWindow(program, parent, "frmSaveData", UnloadSaveDataWindow) {
  build();
  bind(program_.app.ui.frmSaveData);
  connectEvents();
}

void SaveDataWindow::build() {
  setFixedSize(384, 250);
  auto* frame = Frame(this, "fraParameter", "Parameter: ", {10, 8, 150, 232}, "Parameter");
  const auto& f = program_.app.ui.frmSaveData;
  for (int i = 0; i < 7; ++i) {
    QString caption = QString::fromStdString(f.Option1[i].caption);
    Make<QRadioButton>(frame, QString("Option1%1").arg(i), caption, {12, 24 + 29 * i, 130, 24});
  }
  Make<QPushButton>(this, "cmdSaveMeasMX", "Save Measurement Matrix", {172, 16, 202, 36});
  Make<QPushButton>(this, "cmdSaveBlock", "Save as Block", {172, 62, 202, 36});
  Make<QPushButton>(this, "cmdSaveList", "Save as List", {172, 108, 202, 36});
  Make<QPushButton>(this, "cmdSaveCsv", "Save as CSV", {172, 154, 202, 36});
  Make<QCheckBox>(this, "chkAddText", "Add Text", {176, 202, 190, 24});
}

void SaveDataWindow::connectEvents() {
  auto& app = program_.app;
  auto button = [this](const char* name, void (*op)(App&)) {
    auto* b = findChild<QPushButton*>(name);
    // The window is closed after every export.
    connect(b, &QPushButton::clicked, this, [this, op] { run(op); });
  };
  button("cmdSaveMeasMX", CmdSaveMeasMX_Click);
  button("cmdSaveBlock", CmdSaveBlock_Click);
  button("cmdSaveList", CmdSaveList_Click);
  button("cmdSaveCsv", CmdSaveCsv_Click);
  for (int i = 0; i < 7; ++i) {
    auto* r = findChild<QRadioButton*>(QString("Option1%1").arg(i));
    OnStateChange(r, this, [this, &app, i] {
      Option1_Click(app, i);
      binder_.push();
    });
  }
}

void RegisterSaveDataWindow(Program& program) {
  program.addWindow("frmSaveData", &program.app.ui.frmSaveData.window,
                    [](Program& p) -> QWidget* { return new SaveDataWindow(p, p.mainWindow()); });
  program.setButtonAction("cmdSave", [&program] {
    ShowSaveDataWindow(program.app);
    program.pushAll();
    if (auto* w = program.window("frmSaveData")) {
      w->raise();
      w->activateWindow();
    }
  });
}

}  // namespace kelvaro::qt
