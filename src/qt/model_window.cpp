// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/model_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/widget_kit.h"
#include "windows/model_window_logic.h"

namespace kelvaro::qt {
namespace {

QRect Line(int x, int y, int w) { return Twips(x, y, w, 300); }

}  // namespace

ModelWindow::ModelWindow(Program& program, QWidget* parent)
    : FormWindow(program, parent, "frmModel", UnloadModelWindow) {
  QFont f("MS Sans Serif");
  f.setPointSizeF(9.75);
  setFont(f);
  build();
  bind(program_.app.ui.frmModel);
  connect(findChild<QPushButton*>("cmdFit"), &QPushButton::clicked, this, [this] { run(CmdFit_Click); });
  connect(findChild<QCheckBox*>("chkShowModel"), &QCheckBox::clicked, this, [this] { run(ChkShowModel_Click); });
  connect(findChild<QPushButton*>("cmdExportSpice"), &QPushButton::clicked, this,
          [this] { run(CmdExportSpice_Click); });
}

void ModelWindow::build() {
  setFixedSize(Tw(7200), Tw(8700));

  Caption(this, "Model", Line(120, 150, 700));
  Make<QComboBox>(this, "cboModel", "Model", Twips(840, 120, 4200, 360));
  Make<QPushButton>(this, "cmdFit", "Fit", Twips(5160, 105, 1920, 390))->setText("Fit");

  // The parameters of the law that was fitted.
  auto* params = Frame(this, "frmModelParams", "Parameters", Twips(120, 630, 2760, 3030));
  for (int k = 0; k < kModelParamRows; ++k) {
    const int y = 330 + k * 330;
    NamedLabel(params, QString("lblParamName%1").arg(k), QString("Parameter %1 name").arg(k + 1), Line(150, y, 780));
    auto* value = ReadOut(params, QString("lblParamValue%1").arg(k), QString("Parameter %1 value").arg(k + 1),
                          Line(960, y, 1650), Qt::AlignRight);
    // Heard as the screen shows it: "mu value 99.89".
    value->setProperty("valueOfLabel", QString("lblParamName%1").arg(k));
  }

  // How well it fits the measured points, and what it is worth.
  auto* errors = Frame(this, "frmModelErrors", "Fit", Twips(3000, 630, 4080, 3030));
  NamedLabel(errors, "lblModelFitted", "Model fitted", Line(150, 330, 3800));
  struct Row {
    const char* caption;
    const char* name;
    const char* accessible;
  };
  const Row rows[] = {{"RMS error", "lblRmsMa", "RMS error"},
                      {"RMS of largest Ia", "lblRmsPercent", "RMS of largest Ia"},
                      {"RMS of Is or Ig", "lblSecondRms", "RMS of Is or Ig"},
                      {"Validation", "lblValidation", "Validation error, each curve predicted from the others"},
                      {"Verdict", "lblVerdict", "Verdict"},
                      {"Points", "lblPoints", "Points"},
                      {"Curves", "lblCurves", "Curves"}};
  int y = 690;
  for (const Row& r : rows) {
    Caption(errors, r.caption, Line(150, y, 1650));
    ReadOut(errors, r.name, r.accessible, Line(1830, y, 2100), Qt::AlignRight);
    y += 330;
  }

  Caption(this, "Worst point", Line(120, 3780, 1200));
  ReadOut(this, "lblWorst", "Worst point", Line(1320, 3780, 5760), Qt::AlignLeft);

  auto* verdict = Frame(this, "frmModelVerdict", "Reasons for the verdict", Twips(120, 4200, 6960, 2100));
  auto* reasons = NamedLabel(verdict, "lblReasons", "Reasons for the verdict", Twips(150, 300, 6660, 1740));
  reasons->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  reasons->setWordWrap(true);
  auto* automatic = Frame(this, "frmModelCandidates", "Laws tried by Automatic", Twips(120, 6390, 6960, 1080));
  NamedLabel(automatic, "lblCandidates", "Laws tried by the automatic choice", Twips(150, 300, 6660, 720))
      ->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* show = Make<QCheckBox>(this, "chkShowModel", "Show on plot", Twips(120, 7620, 2400, 330));
  show->setText("Show on plot");
  Caption(this, "Name", Line(120, 8160, 600));
  Make<QLineEdit>(this, "txtSpiceName", "Name", Twips(780, 8130, 2100, 360));
  Make<QPushButton>(this, "cmdExportSpice", "Export SPICE ...", Twips(3000, 8100, 4080, 420))
      ->setText("Export SPICE ...");
}

void RegisterModelWindow(Program& program) {
  program.addWindow("frmModel", &program.app.ui.frmModel.window,
                    [](Program& p) -> QWidget* { return new ModelWindow(p, p.mainWindow()); });
  program.setButtonAction("cmdModel", [&program] {
    ShowModelWindow(program.app);
    program.pushAll();
    if (auto* w = program.window("frmModel")) {
      w->raise();
      w->activateWindow();
    }
  });
}

}  // namespace kelvaro::qt
