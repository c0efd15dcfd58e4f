// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/distortion_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/widget_kit.h"
#include "windows/distortion_window_logic.h"

namespace kelvaro::qt {
namespace {

// Layout in twips; every line of text is 300 twips high.
QRect Line(int x, int y, int w) { return Twips(x, y, w, 300); }

// A result: numbers right-aligned in a sunken read-out.
QLabel* Value(QWidget* parent, const QString& name, const QString& accessible, int x, int y, int w,
             const QString& unit = {}) {
  return ReadOut(parent, name, accessible, Line(x, y, w), Qt::AlignRight, QFrame::Panel | QFrame::Sunken, unit);
}

}  // namespace

DistortionWindow::DistortionWindow(Program& program, QWidget* parent)
    : FormWindow(program, parent, "frmDist", UnloadDistortionWindow) {
  QFont f("MS Sans Serif");
  f.setPointSizeF(9.75);
  setFont(f);
  build();
  bind(program_.app.ui.frmDist);
}

void DistortionWindow::build() {
  setFixedSize(Tw(9765), Tw(5145));

  // Setup: the four settings.
  auto* setup = Frame(this, "frmSetup", "Setup", Twips(120, 60, 3135, 2295));
  struct SettingBox {
    const char* name;
    const char* label;
    const char* unit;
  };
  const SettingBox boxes[] = {{"txtVsupply", "Vsupply", "V"},
                       {"txtRload", "Rload", "kohm"},
                       {"txtVgrid", "Vbias", "V"},
                       {"txtVsign", "Vsign", "V"}};
  int y = 300;
  for (auto& b : boxes) {
    Caption(setup, b.label, Line(150, y, 900));
    auto* e = Make<QLineEdit>(setup, b.name, b.label, Twips(1080, y - 15, 1215, 330));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(e, &QLineEdit::editingFinished, this, &DistortionWindow::commitFields);
    Caption(setup, b.unit, Line(2370, y, 700));
    y += 420;
  }
  // Below the settings: analyze the Model window's fit instead of the
  // measured curves.
  Make<QCheckBox>(setup, "chkDistModel", "Use the fitted model", Twips(150, y - 30, 2900, 300))
      ->setText("Use the fitted model");

  // DC Analysis: the operating point without signal.
  auto* dc = Frame(this, "frmDC", "DC Analysis", Twips(120, 2445, 3135, 1935));
  Caption(dc, "Va", Line(150, 330, 900));
  Value(dc, "lblVaDC", "Va DC", 1080, 330, 1215, "V");
  Caption(dc, "V", Line(2370, 330, 600));
  Caption(dc, "Ia", Line(150, 720, 900));
  Value(dc, "lblIaDC", "Ia DC", 1080, 720, 1215, "mA");
  Caption(dc, "mA", Line(2370, 720, 600));
  Caption(dc, "P tube", Line(150, 1110, 900));
  Value(dc, "lblPtubeDC", "P tube", 1080, 1110, 1215, "@lblPtubeDCUnit");
  NamedLabel(dc, "lblPtubeDCUnit", "P tube unit", Line(2370, 1110, 600));
  Caption(dc, "P supply", Line(150, 1500, 900));
  Value(dc, "lblPsupplyDC", "P supply", 1080, 1500, 1215, "@lblPsupplyDCUnit");
  NamedLabel(dc, "lblPsupplyDCUnit", "P supply unit", Line(2370, 1500, 600));

  auto* analyze = Make<QPushButton>(this, "cmdAnalyze", "Analyze", Twips(120, 4500, 3135, 495));
  analyze->setText("Analyze");
  connect(analyze, &QPushButton::clicked, this, &DistortionWindow::analyze);

  // AC Analysis: averages, gain and the harmonic table.
  auto* ac = Frame(this, "frmAnalysis", "AC Analysis", Twips(3375, 60, 6270, 4935));
  // Four columns 1200 twips apart, so the last one's "%" stays inside the
  // frame and the headings do not run together.
  const int col[4] = {1140, 2340, 3540, 4740};
  const int cw = 1080;
  const int gap = 75;  // between a value and its unit
  Caption(ac, "AVG", Line(150, 360, 900));
  Value(ac, "lblVaAV", "Va AVG", col[0], 360, cw, "V");
  Caption(ac, "V", Line(col[0] + cw + gap, 360, 300));
  Value(ac, "lblIaAV", "Ia AVG", col[1] + 360, 360, cw, "mA");
  Caption(ac, "mA", Line(col[1] + 360 + cw + gap, 360, 450));
  Caption(ac, "Gain", Line(150, 780, 900));
  Value(ac, "lblGain", "Gain", col[0], 780, cw);
  Caption(ac, "x", Line(col[0] + cw + gap, 780, 300));

  const char* heads[4] = {"Ampl (V)", "Pwr (mW)", "Level (dBc)", "Distortion (%)"};
  for (int c = 0; c < 4; ++c) {
    // A heading wider than its column wraps onto a second line above it.
    auto* h = Caption(ac, heads[c], Twips(col[c] - 60, 1080, cw + 120, 540));
    h->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    h->setWordWrap(true);
  }
  auto* rule = new QFrame(ac);
  rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  rule->setGeometry(Tw(120), Tw(1650), Tw(6030), Tw(30));

  const char* rows[5] = {"1st (fund)", "2nd", "3rd", "4th", "5th"};
  for (int k = 0; k < 5; ++k) {
    int ry = 1770 + k * 420;
    Caption(ac, rows[k], Line(150, ry, 960));
    QString h = rows[k];
    Value(ac, QString("lblFftAmpl%1").arg(k), h + " Ampl (V)", col[0], ry, cw);
    Value(ac, QString("lblFftPwr%1").arg(k), h + " Pwr (mW)", col[1], ry, cw);
    if (k == 0) continue;  // the fundamental has no level relative to itself
    Value(ac, QString("lblFftdB%1").arg(k), h + " Level (dBc)", col[2], ry, cw);
    Value(ac, QString("lblFftDist%1").arg(k), h + " Distortion (%)", col[3], ry, cw);
  }
  auto* rule2 = new QFrame(ac);
  rule2->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  rule2->setGeometry(Tw(120), Tw(3870), Tw(6030), Tw(30));
  Caption(ac, "total:", Line(150, 4020, 960));
  Value(ac, "lblFftPwrTotal", "Total power", col[1], 4020, cw, "@lblFftPwrTotalUnit");
  NamedLabel(ac, "lblFftPwrTotalUnit", "Total power unit", Line(col[1] + cw + gap, 4020, 450));
  Value(ac, "lblFftDistTotal", "Total distortion", col[3], 4020, cw, "%");
  Caption(ac, "%", Line(col[3] + cw + gap, 4020, 200));
}

// A box that loses the focus because the window closes (Alt+F4 while in it)
// has nothing to commit: the form is unloaded and its boxes are empty.
void DistortionWindow::commitFields() {
  if (!app().ui.frmDist.window.loaded) return;
  run(ProcessDistFields);
}

void DistortionWindow::analyze() {
  run(CmdAnalyze_Click);
  // The redraw and any message leave the main window in front.
  raise();
  activateWindow();
}

void RegisterDistortionWindow(Program& program) {
  program.addWindow("frmDist", &program.app.ui.frmDist.window,
                    [](Program& p) -> QWidget* { return new DistortionWindow(p, p.mainWindow()); });
  program.setButtonAction("cmdDistortion", [&program] {
    ShowDistortionWindow(program.app);
    program.pushAll();
    if (auto* w = program.window("frmDist")) {
      w->raise();
      w->activateWindow();
    }
  });
}

}  // namespace kelvaro::qt
