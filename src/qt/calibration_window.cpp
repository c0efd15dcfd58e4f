// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/calibration_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/widget_kit.h"
#include "windows/calibration_window_logic.h"

namespace kelvaro::qt {
namespace {

// Window layout in twips.
constexpr int kWidth = 11040, kHeight = 8130;
constexpr int kRowTop = 330, kRowStep = 420;
// Left edges of the three version columns (window coordinates); the resistor
// boxes stand under the version buttons they belong to.
constexpr int kCol[3] = {2640, 4680, 6240};
constexpr int kColWidth[3] = {2040, 1560, 1560};
constexpr int kColEnd = kCol[2] + kColWidth[2];

// A label the window fills in, one line of 300 twips unless told.
QLabel* Text(QWidget* parent, const char* name, int x, int y, int w, int h = 300) {
  return Place<QLabel>(parent, name, Twips(x, y, w, h));
}

}  // namespace

CalibrationWindow::CalibrationWindow(Program& program, QWidget* parent)
    : FormWindow(program, parent, "frmCal", FrmCal_Unload) {
  build();
  bind(program_.app.ui.frmCal);
  connectEvents();
}

void CalibrationWindow::build() {
  setFixedSize(Tw(kWidth), Tw(kHeight));
  const auto& f = program_.app.ui.frmCal;

  auto* cal = Frame(this, "frmCalibration", "Calibration", Twips(120, 60, kWidth - 240, kRowTop + 10 * kRowStep + 120));
  for (int row = 0; row < 10; ++row) {
    const int k = kCalRowGain[row];
    const int y = kRowTop + row * kRowStep;
    const QString name = QString::fromStdString(f.lblCalVar[k].caption);
    Text(cal, IndexedName("lblCalVar", k).c_str(), 180, y + 30, 1500);
    auto* s = new QSlider(Qt::Horizontal, cal);
    s->setObjectName(IndexedName("slrCalVal", k).c_str());
    // Several rows are named "-": the row number tells them apart.
    s->setAccessibleName(name == "-" ? QString("Calibration row %1").arg(row + 1) : name);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    s->setGeometry(Tw(1740), Tw(y), Tw(7680), Tw(390));
    s->installEventFilter(this);
    auto* v = Text(cal, IndexedName("lblCalVal", k).c_str(), 9540, y + 30, 1080);
    ReadsValue(v, name == "-" ? QString("Row %1").arg(row + 1) : name);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }

  const int below = 60 + kRowTop + 10 * kRowStep + 120 + 90;
  Make<QPushButton>(this, "cmdReset", "Reset calibration values", Twips(120, below + 150, 2280, 495));
  Make<QPushButton>(this, "cmdSave", "Save to Calibration File", Twips(120, below + 750, 2280, 495));

  const int verX = kCol[0] - 120;
  auto* ver = Frame(this, "frmVersion", "Version", Twips(verX, below, kColEnd + 60 - verX, 1455));
  auto* note = Text(ver, "lblVersionNote", 120, 300, kColEnd - verX - 180, 660);
  note->setWordWrap(true);
  // optVersion1 (version 2) stands on the left, above the version-two boxes.
  const int optCol[3] = {1, 0, 2};
  for (int c = 0; c < 3; ++c) {
    const int i = optCol[c];
    Make<QRadioButton>(ver, IndexedName("optVersion", i).c_str(),
                       i == 1 ? QString("Version 6 (1000V)") : QString("Spare %1").arg(c),
                       Twips(kCol[c] - verX, 1020, kColWidth[c] - 60, 330));
  }

  const int resY = below + 1560;
  auto* res = Frame(this, "Frame2", "Current sense resistors ", Twips(120, resY, kWidth - 240, kHeight - resY - 90));
  Text(res, "lblAnode", 120, 390, 1200);
  Text(res, "lblScreen", 120, 840, 1200);
  // Columns: version two, version one, version three (as the buttons above).
  const char* boxes[3][2] = {{"txt_V2_Ra", "txt_V2_Rs"}, {"txt_V1_Ra", "txt_V1_Rs"}, {"txt_V3_Ra", "txt_V3_Rs"}};
  const char* versionName[3] = {"Version two", "Version one", "Version three"};
  int ohm = 1;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 2; ++r) {
      auto* e = Make<QLineEdit>(res, boxes[c][r],
                                QString("%1 %2 resistor").arg(versionName[c], r == 0 ? "anode" : "screen"),
                                Twips(kCol[c] - 120, 360 + r * 450, 960, 330));
      e->setAlignment(Qt::AlignRight);
      e->installEventFilter(this);
      Text(res, IndexedName("lblOhm", ohm++).c_str(), kCol[c] - 120 + 1020, 390 + r * 450, 450);
    }
  }
  const int noteX = kColEnd;
  auto* n1 = Text(res, "lblResistorNote", noteX, 240, kWidth - 240 - noteX - 90, 720);
  n1->setWordWrap(true);
  auto* n2 = Text(res, "lblRestartNote", noteX, 990, kWidth - 240 - noteX - 90, 540);
  n2->setWordWrap(true);
  QFont bold = n2->font();
  bold.setBold(true);
  n2->setFont(bold);
}

void CalibrationWindow::connectEvents() {
  // Connected after the binder, so the control data is current when the
  // operation runs.
  for (int i = 0; i <= 2; ++i) {
    auto* o = findChild<QRadioButton*>(IndexedName("optVersion", i).c_str());
    OnStateChange(o, this, [this, i] { run([i](App& a) { OptVersion_Click(a, i); }); });
  }
  for (const char* name : {"txt_V1_Ra", "txt_V1_Rs", "txt_V2_Ra", "txt_V2_Rs", "txt_V3_Ra", "txt_V3_Rs"}) {
    auto* e = findChild<QLineEdit*>(name);
    connect(e, &QLineEdit::returnPressed, this, [this] { run(TxtCalResistor_Commit); });
  }
  // A slider moved with the keys, or by an assistive tool setting its value,
  // takes its gain at once, as a click does: otherwise the change shows on
  // the thumb but is not used, and a save keeps the old gain. A drag is
  // taken on its release (the event filter).
  for (int k = 1; k <= 10; ++k) {
    auto* s = findChild<QSlider*>(IndexedName("slrCalVal", k).c_str());
    connect(s, &QSlider::valueChanged, this, [this, s, k](int v) {
      if (s->isSliderDown()) return;
      program_.app.ui.frmCal.slrCalVal[k].value = v;
      run([k](App& a) { SlrCalVal_Click(a, k); });
    });
  }
  connect(findChild<QPushButton*>("cmdReset"), &QPushButton::clicked, this, [this] { run(FrmCal_CmdReset_Click); });
  connect(findChild<QPushButton*>("cmdSave"), &QPushButton::clicked, this, [this] { run(FrmCal_CmdSave_Click); });
}

bool CalibrationWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched)) {
    // Closing the window takes the focus too; by then the window is unloaded.
    if (program_.app.st.blnCalForm && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
      run(TxtCalResistor_Commit);
  } else if (e->type() == QEvent::MouseButtonRelease) {
    if (auto* s = qobject_cast<QSlider*>(watched)) {
      if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
      // The slider settles on its release first; the click then takes it.
      s->event(e);
      const int k = s->objectName().mid(9).toInt();
      program_.app.ui.frmCal.slrCalVal[k].value = s->value();
      run([k](App& a) { SlrCalVal_Click(a, k); });
      return true;
    }
  }
  return FormWindow::eventFilter(watched, e);
}

void RegisterCalibrationWindow(Program& program) {
  program.addWindow("frmCal", &program.app.ui.frmCal.window,
                    [](Program& p) -> QWidget* { return new CalibrationWindow(p, p.mainWindow()); });
  program.setButtonAction("cmdCalibration", [&program] {
    ShowCalWindow(program.app);
    program.pushAll();
    if (auto* w = program.window("frmCal")) {
      w->raise();
      w->activateWindow();
    }
  });
}

}  // namespace kelvaro::qt
