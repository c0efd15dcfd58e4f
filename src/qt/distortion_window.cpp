// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/distortion_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "distortion/distortion_window_logic.h"
#include "qt/main_window.h"
#include "qt/program.h"

namespace kelvaro::qt {
namespace {

// A result label: sunken like a read-out, numbers right-aligned.
QLabel* Value(QWidget* parent, const QString& name, const QString& accessible, int x, int y, int w) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setAccessibleName(accessible);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setGeometry(Tw(x), Tw(y), Tw(w), Tw(300));
  return l;
}

QLabel* Text(QWidget* parent, const QString& text, int x, int y, int w, Qt::Alignment a = Qt::AlignLeft) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(a | Qt::AlignVCenter);
  l->setGeometry(Tw(x), Tw(y), Tw(w), Tw(300));
  return l;
}

// A unit label whose text the analysis sets (mW or W).
void Unit(QWidget* parent, const char* name, const QString& accessible, int x, int y, int w) {
  auto* l = Text(parent, QString(), x, y, w);
  l->setObjectName(name);
  l->setAccessibleName(accessible);
}

QGroupBox* Frame(QWidget* parent, const char* name, const QString& title, int x, int y, int w, int h) {
  auto* g = new QGroupBox(title, parent);
  g->setObjectName(name);
  g->setAccessibleName(title);
  g->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
  return g;
}

}  // namespace

DistortionWindow::DistortionWindow(Program& program, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      program_(program) {
  setObjectName("frmDist");
  QFont f("MS Sans Serif");
  f.setPointSizeF(9.75);
  setFont(f);
  build();
  binder_.attach(this, program_.app.ui.frmDist);
  program_.registerForm("frmDist", &binder_);
}

DistortionWindow::~DistortionWindow() { program_.unregisterForm("frmDist"); }

void DistortionWindow::build() {
  setFixedSize(Tw(9765), Tw(5145));

  // Setup: the four settings.
  auto* setup = Frame(this, "frmSetup", "Setup", 120, 60, 3135, 2295);
  struct Box {
    const char* name;
    const char* label;
    const char* unit;
  };
  const Box boxes[] = {{"txtVsupply", "Vsupply", "V"},
                       {"txtRload", "Rload", "kohm"},
                       {"txtVgrid", "Vbias", "V"},
                       {"txtVsign", "Vsign", "V"}};
  int y = 360;
  for (auto& b : boxes) {
    Text(setup, b.label, 150, y, 900);
    auto* e = new QLineEdit(setup);
    e->setObjectName(b.name);
    e->setAccessibleName(b.label);
    e->setGeometry(Tw(1080), Tw(y - 15), Tw(1215), Tw(330));
    if (std::string(b.name) == "txtVsupply") e->setAlignment(Qt::AlignRight);
    connect(e, &QLineEdit::editingFinished, this, &DistortionWindow::commitFields);
    Text(setup, b.unit, 2370, y, 700);
    y += 450;
  }

  // DC Analysis: the operating point without signal.
  auto* dc = Frame(this, "frmDC", "DC Analysis", 120, 2445, 3135, 1935);
  Text(dc, "Va", 150, 330, 900);
  Value(dc, "lblVaDC", "Va DC", 1080, 330, 1215);
  Text(dc, "V", 2370, 330, 600);
  Text(dc, "Ia", 150, 720, 900);
  Value(dc, "lblIaDC", "Ia DC", 1080, 720, 1215);
  Text(dc, "mA", 2370, 720, 600);
  Text(dc, "P tube", 150, 1110, 900);
  Value(dc, "lblPtubeDC", "P tube", 1080, 1110, 1215);
  Unit(dc, "lblPtubeDCUnit", "P tube unit", 2370, 1110, 600);
  Text(dc, "P supply", 150, 1500, 900);
  Value(dc, "lblPsupplyDC", "P supply", 1080, 1500, 1215);
  Unit(dc, "lblPsupplyDCUnit", "P supply unit", 2370, 1500, 600);

  auto* analyze = new QPushButton("Analyze", this);
  analyze->setObjectName("cmdAnalyze");
  analyze->setAccessibleName("Analyze");
  analyze->setGeometry(Tw(120), Tw(4500), Tw(3135), Tw(495));
  connect(analyze, &QPushButton::clicked, this, &DistortionWindow::analyze);

  // AC Analysis: averages, gain and the harmonic table.
  auto* ac = Frame(this, "frmAnalysis", "AC Analysis", 3375, 60, 6270, 4935);
  const int col[4] = {1140, 2400, 3660, 4920};
  const int cw = 1140;
  const int gap = 75;  // between a value and its unit
  Text(ac, "AVG", 150, 360, 900);
  Value(ac, "lblVaAV", "Va AVG", col[0], 360, cw);
  Text(ac, "V", col[0] + cw + gap, 360, 300);
  Value(ac, "lblIaAV", "Ia AVG", col[1] + 360, 360, cw);
  Text(ac, "mA", col[1] + 360 + cw + gap, 360, 450);
  Text(ac, "Gain", 150, 780, 900);
  Value(ac, "lblGain", "Gain", col[0], 780, cw);
  Text(ac, "x", col[0] + cw + gap, 780, 300);

  const char* heads[4] = {"Ampl (V)", "Pwr (mW)", "Level (dBc)", "Distortion (%)"};
  for (int c = 0; c < 4; ++c) Text(ac, heads[c], col[c] - 150, 1320, cw + 300, Qt::AlignHCenter);
  auto* rule = new QFrame(ac);
  rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  rule->setGeometry(Tw(120), Tw(1650), Tw(6030), Tw(30));

  const char* rows[5] = {"1st (fund)", "2nd", "3rd", "4th", "5th"};
  for (int k = 0; k < 5; ++k) {
    int ry = 1770 + k * 420;
    Text(ac, rows[k], 150, ry, 960);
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
  Text(ac, "total:", 150, 4020, 960);
  Value(ac, "lblFftPwrTotal", "Total power", col[1], 4020, cw);
  Unit(ac, "lblFftPwrTotalUnit", "Total power unit", col[1] + cw + gap, 4020, 450);
  Value(ac, "lblFftDistTotal", "Total distortion", col[3], 4020, cw);
  Text(ac, "%", col[3] + cw + gap, 4020, 200);
}

void DistortionWindow::commitFields() {
  if (busy_) return;
  busy_ = true;
  ProcessDistFields(program_.app);
  program_.pushAll();
  busy_ = false;
}

void DistortionWindow::analyze() {
  if (busy_) return;
  busy_ = true;
  CmdAnalyze_Click(program_.app);
  program_.pushAll();
  busy_ = false;
  // The redraw and any message leave the main window in front.
  raise();
  activateWindow();
}

void DistortionWindow::closeEvent(QCloseEvent* e) {
  UnloadDistortionWindow(program_.app);
  e->accept();
  program_.pushAll();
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
