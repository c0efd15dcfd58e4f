// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/debug_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "link/serial_link.h"
#include "windows/debug_window_logic.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/serial_port.h"
#include "qt/widget_kit.h"

namespace kelvaro::qt {
namespace {

// Entry text with the device beside it: "Com Port 1   /dev/ttyUSB0".
QString WithDevice(const QString& entry, int index, const std::function<QString(int)>& device) {
  // The index counts from 0 and the ports from 1, so entry 0 asks for device 1. A combo box with
  // nothing selected has index -1 and keeps its plain text, as does a list with no device
  // function.
  if (!device || index < 0) return entry;
  QString d = device(index + 1);
  return d.isEmpty() ? entry : entry + "   " + d;
}

// Draws the rows of the opened list. The device is added only to the option being painted, so the
// model keeps the plain entry and code that reads the item's text never sees the device.
class PortDelegate : public QStyledItemDelegate {
 public:
  PortDelegate(std::function<QString(int)> device, QObject* parent)
      : QStyledItemDelegate(parent), device_(std::move(device)) {}
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = WithDevice(option->text, index.row(), device_);
  }

 private:
  std::function<QString(int)> device_;
};

// Layout in pixels at 96 dpi (the window is 5910 x 5955 twips); every line
// of text is 17 px high.
QRect Line(int x, int y, int w) { return QRect(x, y, w, 17); }

}  // namespace

PortComboBox::PortComboBox(std::function<QString(int)> device, QWidget* parent)
    : QComboBox(parent), device_(std::move(device)) {
  // The delegate takes a copy of device_, because the parameter has already been moved from.
  // setItemDelegate does not take ownership; the parent given here deletes the delegate.
  setItemDelegate(new PortDelegate(device_, this));
}

// The delegate paints only the opened list, so the closed box needs the device added here too.
// This replaces the base painting entirely: first the frame and arrow, then the label over them.
void PortComboBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  opt.currentText = WithDevice(opt.currentText, currentIndex(), device_);
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

DebugWindow::DebugWindow(Program& program, QWidget* parent)
    : FormWindow(program, parent, "frmCom", FrmCom_Hide) {
  // The controls must exist first, since connectEvents() finds them by the object names that
  // build() gives them.
  build();
  bind(program_.app.ui.frmCom);
  connectEvents();
}

void DebugWindow::build() {
  // At 15 twips to the pixel this is 394 x 397, and the 50 extra pixels make room for the note
  // under the frames, which runs from y 396 to 442.
  setFixedSize(Tw(5910), Tw(5955) + 50);
  // A small face, so the eight result columns fit the window's width.
  QFont small = font();
  small.setPointSizeF(8);
  setFont(small);

  auto* port = Frame(this, "Frame1", "Com Port", {6, 4, 382, 54});
  // Beside each entry the device it opens, so users find their adapter.
  std::function<QString(int)> device;
  // The simulator has no real device, so each entry gets the same text. When the serial option is
  // set instead, device stays empty and the entries appear unchanged.
  if (program_.options().simulator)
    device = [](int) { return QString("(simulator)"); };
  else if (!program_.options().serial)
    device = [](int n) { return QString::fromStdString(DeviceForPort(n)); };
  // Built directly because its constructor needs the device function. It therefore sets its own
  // object name, which connectEvents() looks up.
  auto* combo = new PortComboBox(device, port);
  combo->setObjectName("cboComNumber");
  combo->setAccessibleName("Com Port");
  combo->setGeometry(8, 22, 182, 24);
  Make<QPushButton>(port, "cmdCloseCom", "Close Comport", {196, 22, 96, 24});
  Make<QPushButton>(port, "cmdEsc", "Send esc", {298, 22, 76, 24});

  auto* dbg = Frame(this, "frmCommunication", "Communication Debug", {6, 62, 382, 329});

  // Set-points of the last command.
  const char* sp[4] = {"Va", "Vs", "Vg", "Vf"};
  const char* rows[3][2] = {{"lblValue", "value"}, {"lblInteger", "integer"}, {"lblString", "hex"}};
  for (int c = 0; c < 4; ++c) Caption(dbg, sp[c], Line(56 + c * 44, 20, 42), Qt::AlignHCenter);
  // Object names join the row's prefix and the column's name. Row 1, column 2 gives lblIntegerVg,
  // described as "Vg integer", at x 144 and y 57.
  for (int r = 0; r < 3; ++r) {
    Caption(dbg, rows[r][1], Line(8, 38 + r * 19, 46));
    for (int c = 0; c < 4; ++c)
      ReadOut(dbg, QString(rows[r][0]) + sp[c], QString("%1 %2").arg(sp[c], rows[r][1]),
              Line(56 + c * 44, 38 + r * 19, 42));
  }

  // Codes of the last settings command.
  Caption(dbg, "hex", Line(316, 20, 44), Qt::AlignHCenter);
  const char* codes[4][2] = {{"lblIaGain", "Ia Gain"}, {"lblIsGain", "Is Gain"}, {"lblAverage", "Average"},
                             {"lblCompliance", "Compl."}};
  // These rows use the same 19 pixel step as the set-points, so the first three line up with them
  // and the fourth, at y 95, stands alone below.
  for (int i = 0; i < 4; ++i) {
    Caption(dbg, codes[i][1], Line(246, 38 + i * 19, 66));
    ReadOut(dbg, codes[i][0], QString("%1 hex").arg(codes[i][1]), Line(316, 38 + i * 19, 44));
  }

  // Characters sent and echoed.
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  Caption(dbg, "Send", Line(8, 124, 46));
  Caption(dbg, "Echo", Line(8, 143, 46));
  // y also tells the two rows apart when the accessible name is chosen, so moving the Send row
  // means changing the 124 in both places.
  for (auto [name, y] : {std::pair{"lblStringSend", 124}, std::pair{"lblStringEcho", 143}}) {
    auto* l = ReadOut(dbg, name, y == 124 ? "Send" : "Echo", Line(56, y, 180), Qt::AlignLeft);
    l->setFont(mono);
  }
  ReadOut(dbg, "lblStat", "Status Byte", Line(252, 124, 28));
  Caption(dbg, "=  Status Byte", Line(284, 124, 92));

  // The eight fields of the last result.
  const char* heads[8] = {"Ia", "Ia comp", "Is", "Is Comp", "Va", "Vs", "Vpower", "Vneg"};
  // The labels are numbered from 1 and the headings from 0, hence k - 1. The eighth column starts
  // at x 330 and ends at 374, just inside the 382 pixel frame.
  for (int k = 1; k <= 8; ++k) {
    const int x = 8 + (k - 1) * 46;
    Caption(dbg, heads[k - 1], Line(x, 172, 44), Qt::AlignHCenter);
    ReadOut(dbg, IndexedName("lblStr", k).c_str(), QString("%1 hex").arg(heads[k - 1]), Line(x, 190, 44));
    ReadOut(dbg, IndexedName("lblInt", k).c_str(), QString("%1 integer").arg(heads[k - 1]), Line(x, 209, 44));
    ReadOut(dbg, IndexedName("lblVal", k).c_str(), QString("%1 value").arg(heads[k - 1]), Line(x, 228, 44));
  }

  // Gains and averaging the instrument reported.
  for (int i = 0; i < 2; ++i) {
    // The Is group starts 150 pixels to the right of the Ia group, at x 158, and its last read-out
    // ends at 294. The names follow the group, as in lblIaRetGainHex and lblIsRetGainDec.
    const int x = 8 + i * 150;
    const char* g = i == 0 ? "Ia" : "Is";
    Caption(dbg, QString("%1 Gain").arg(g), Line(x, 256, 50));
    ReadOut(dbg, QString("lbl%1RetGainHex").arg(g), QString("%1 Gain returned index").arg(g), Line(x + 52, 256, 28));
    Caption(dbg, "=", Line(x + 82, 256, 12), Qt::AlignHCenter);
    ReadOut(dbg, QString("lbl%1RetGainDec").arg(g), QString("%1 Gain returned").arg(g), Line(x + 96, 256, 40));
  }
  Caption(dbg, "Actual averaging", Line(8, 278, 110));
  ReadOut(dbg, "lblActualAverage", "Actual averaging", Line(120, 278, 40));

  Make<QPushButton>(dbg, "cmdPing", "ping", {8, 300, 80, 24});
  Make<QCheckBox>(dbg, "chkDebug", "debug", {160, 302, 80, 20});
  Make<QCheckBox>(dbg, "chkcorrection", "Voltage Corr.", {250, 302, 124, 20});

  // The read-outs change at every point and the strings at every character;
  // their names stay fixed and their values are descriptions, the strings
  // described once a command is complete.
  for (auto* l : dbg->findChildren<QLabel*>())
    if (l->property("valueOf").isValid())
      ValueInDescription(l, l->objectName() == "lblStringSend" || l->objectName() == "lblStringEcho" ? kCommandLength : 0);

  // The note is a child of the window, not of the debug frame, so the loop above does not reach
  // it.
  auto* note = ReadOut(this, "lblLinkNote", "Serial port note", {6, 396, 382, 46}, Qt::AlignLeft | Qt::AlignTop,
                       QFrame::NoFrame);
  note->setWordWrap(true);
  note->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// The port list uses activated, which Qt emits only when the user picks an entry, even the current
// one again. Setting the index from code therefore does not run the operation. The lookups are not
// checked for null, so the names must match those in build().
void DebugWindow::connectEvents() {
  // Connected after the binder, so the control data is current when the
  // operation runs.
  connect(findChild<QComboBox*>("cboComNumber"), &QComboBox::activated, this, [this] { run(CboComNumber_Click); });
  connect(findChild<QPushButton*>("cmdCloseCom"), &QPushButton::clicked, this, [this] { run(CmdCloseCom_Click); });
  connect(findChild<QPushButton*>("cmdEsc"), &QPushButton::clicked, this, [this] { run(CmdEsc_Click); });
  connect(findChild<QPushButton*>("cmdPing"), &QPushButton::clicked, this, [this] { run(CmdPing_Click); });
}

// The factory makes the main window the parent, which then owns this window. The button action
// shows the form and pushes the data before it asks for the widget, and it raises the widget only
// if there is one. The action holds program by reference, so program must outlive it.
void RegisterDebugWindow(Program& program) {
  program.addWindow("frmCom", &program.app.ui.frmCom.window,
                    [](Program& p) -> QWidget* { return new DebugWindow(p, p.mainWindow()); });
  program.setButtonAction("cmdDebugCom", [&program] {
    ShowDebugWindow(program.app);
    program.pushAll();
    if (auto* w = program.window("frmCom")) {
      w->raise();
      w->activateWindow();
    }
  });
}

}  // namespace kelvaro::qt
