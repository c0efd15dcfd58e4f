// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/pin_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "windows/files_window_logic.h"
#include "windows/setup_file_window_logic.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/widget_kit.h"
#include "windows/setup_file_window_logic.h"

namespace kelvaro::qt {

// Builds the pin window from a frame of labelled drop-down lists and a Clear button, and hooks it
// and the set-up file buttons into the program. The constructor depends on its order: build
// creates the widgets under their object names, bind attaches them to the frmPin data, and the
// signals are connected last. The button actions work on the App's data first and then call
// pushAll, which brings the widgets in line with it.
PinWindow::PinWindow(Program& program, QWidget* parent) : FormWindow(program, parent, "frmPin", UnloadPinWindow) {
  build();
  bind(program_.app.ui.frmPin);
  // After attach, so the binder has taken the new position over first.
  for (int i = 0; i < kPinLists; ++i)
    connect(findChild<QComboBox*>(QString("cboPin%1").arg(i)), &QComboBox::activated, this, [this] { run(StorePins); });
  connect(findChild<QPushButton*>("cmdPinsClear"), &QPushButton::clicked, this, [this] { run(ClearPins); });
}

void PinWindow::build() {
  constexpr int kRow = 28;
  setFixedSize(200, 36 + kRow * kPinLists + 56);
  auto* frame = Frame(this, "fraConnections", "Connections", {8, 6, 184, 30 + kRow * kPinLists + 48});
  const auto& f = program_.app.ui.frmPin;
  for (int i = 0; i < kPinLists; ++i) {
    QString caption = QString::fromStdString(f.Label2[i].caption);
    auto* l = NamedLabel(frame, QString("Label2%1").arg(i), caption, {6, 24 + kRow * i, 36, 24}, Qt::AlignRight);
    auto* c = Make<QComboBox>(frame, QString("cboPin%1").arg(i), i == 0 ? QString("Pin TOP") : QString("Pin %1").arg(i),
                              {50, 24 + kRow * i, 120, 24});
    l->setBuddy(c);
  }
  Make<QPushButton>(frame, "cmdPinsClear", "Clear", {50, 30 + kRow * kPinLists, 120, 32});
}

void RegisterPinWindow(Program& program) {
  // The parent is asked for when syncWindows builds the window, because mainWindow() is still null
  // while RegisterWindows runs.
  program.addWindow("frmPin", &program.app.ui.frmPin.window,
                    [](Program& p) -> QWidget* { return new PinWindow(p, p.mainWindow()); });
  program.setButtonAction("cmdPinsOn", [&program] {
    ShowPinWindow(program.app);
    // pushAll creates a missing widget through syncWindows, so window() has to come after it; the
    // lookup still gives null if no widget was built.
    program.pushAll();
    if (auto* w = program.window("frmPin")) {
      w->raise();
      w->activateWindow();
    }
  });
}

void RegisterSetupFileButtons(Program& program) {
  program.setButtonAction("cmdOpenSetup", [&program] {
    LoadSetupFile(program.app);
    program.pushAll();
  });
  program.setButtonAction("cmdSaveSetup", [&program] {
    SaveSetupFile(program.app);
    program.pushAll();
  });
}

}  // namespace kelvaro::qt
