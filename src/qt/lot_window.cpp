// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/lot_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>

#include "library/tube_presets.h"
#include "measure/measurement_run.h"
#include "qt/desktop_scale.h"
#include "qt/lot_report_pdf.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/widget_kit.h"
#include "sim/lot_play.h"
#include "windows/closing.h"

namespace kelvaro::qt {
namespace {

// Builds the lot test window and passes its clicks to the window logic, which works on the state
// in s_. Most buttons go through act, which lets one operation run at a time, pushes the state to
// the widgets before and after it and rebuilds the table of tubes. Stop goes around act, because
// it has to work while an operation is still running. Start may first place a simulated box of
// tubes behind the state's insert and remove callbacks. The window is made on first use, and later
// requests show the same one again.
QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* Text(QWidget* parent, const QString& text, int x, int y, int w) {
  return Caption(parent, text, QRect(x, y, w, 24));
}

// The object name matters: the constructor and start find the buttons again by it, and a name that
// does not match gives a null pointer.
QPushButton* Push(QWidget* parent, const char* name, const QString& caption, const QRect& r) {
  auto* b = Make<QPushButton>(parent, name, caption, r);
  b->setText(caption);
  return b;
}

}  // namespace

LotWindow::LotWindow(Program& program, QWidget* parent)
    : QWidget(parent, Qt::Window), program_(program) {
  // OpenLotWindow looks the window up by this name, so the two must agree.
  setObjectName("frmLot");
  setFixedSize(860, 600);

  auto* c = Frame(this, "frmLotChoices", "Lot", {8, 6, 844, 116});
  Text(c, "Tube type:", 10, 24, 80);
  Make<QComboBox>(c, "cboType", "Tube type", {92, 24, 130, 26});
  Make<QRadioButton>(c, "optQuickTest", "Quick test", {240, 24, 110, 26});
  Make<QRadioButton>(c, "optSweep", "Sweep of the set-up in use", {352, 24, 220, 26});
  Text(c, "Tubes (0 = open):", 590, 24, 130);
  Make<QLineEdit>(c, "txtCount", "Number of tubes, 0 for until Finish", {722, 24, 60, 26});
  Text(c, "Tolerance %:", 10, 58, 90);
  Make<QLineEdit>(c, "txtTolerance", "Tolerance in % of nominal, empty for each figure's own", {102, 58, 60, 26});
  Text(c, "Label prefix:", 180, 58, 90);
  Make<QLineEdit>(c, "txtPrefix", "Label prefix", {272, 58, 100, 26});
  Text(c, "Match:", 390, 58, 50);
  Make<QComboBox>(c, "cboMatch", "Matching at the end", {442, 58, 120, 26});
  Text(c, "Spread %:", 580, 58, 70);
  Make<QLineEdit>(c, "txtMatchTolerance", "Largest spread of a matched set in %", {652, 58, 60, 26});
  Push(c, "cmdStart", "Start", {730, 56, 100, 30});

  auto* next = Push(this, "cmdNext", "Next tube", {8, 132, 300, 64});
  QFont big = next->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  next->setFont(big);
  next->setToolTip("Space");
  Push(this, "cmdSkip", "Skip", {320, 132, 100, 30});
  Push(this, "cmdFinish", "Finish", {320, 166, 100, 30});
  Push(this, "cmdStop", "Stop", {432, 132, 100, 64});
  auto* prompt = NamedLabel(this, "lblPrompt", "What to do now", {546, 132, 306, 44});
  prompt->setWordWrap(true);
  NamedLabel(this, "lblNote", "What happened last", {546, 176, 306, 22});

  table_ = Make<QTableWidget>(this, "tblTubes", "Tubes of the lot", {8, 206, 844, 250});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);

  auto* sets = NamedLabel(this, "lblSets", "Matched sets", {8, 462, 700, 130});
  sets->setWordWrap(true);
  sets->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Push(this, "cmdSaveReport", "Save Report ...", {716, 500, 136, 30});
  Push(this, "cmdSaveCsv", "Save CSV ...", {716, 540, 136, 30});

  ScaleToDesktop(this);
  // The state is loaded after the widgets are made and before the binder is attached, so the
  // binder meets a full set of widgets and filled-in data.
  LotWindow_Load(program_.app, s_);
  binder_.attach(this, s_.w);
  FitCaptions(this);
  s_.w.window.visible = true;

  // The operation is captured by value, since the connection lives on after the constructor has
  // returned.
  auto on = [this](const char* name, std::function<void(App&, LotWindowState&)> op) {
    connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, [this, op] { act(op); });
  };
  connect(findChild<QPushButton*>("cmdStart"), &QPushButton::clicked, this, [this] { start(); });
  on("cmdNext", LotCmdNext_Click);
  on("cmdSkip", LotCmdSkip_Click);
  on("cmdFinish", LotCmdFinish_Click);
  connect(findChild<QPushButton*>("cmdSaveReport"), &QPushButton::clicked, this, [this] { saveReport(); });
  on("cmdSaveCsv", [](App& app, LotWindowState& s) { LotCmdSaveCsv_Click(app, s); });
  // Stop acts at once, also while a tube is being measured.
  connect(findChild<QPushButton*>("cmdStop"), &QPushButton::clicked, this, [this] {
    // act would drop this click while busy_ is set, which is just when it is wanted, so the
    // handler runs directly and does its own pushing.
    LotCmdStop_Click(program_.app, s_);
    binder_.push();
    program_.pushAll();
  });
  // The options exclude each other in the data.
  connect(findChild<QRadioButton*>("optQuickTest"), &QRadioButton::toggled, this, [this](bool on) {
    // toggled fires for the button going off as well; only the one turning on clears the other's
    // value.
    if (on) s_.w.optSweep.value = false;
    binder_.push();
  });
  connect(findChild<QRadioButton*>("optSweep"), &QRadioButton::toggled, this, [this](bool on) {
    if (on) s_.w.optQuickTest.value = false;
    binder_.push();
  });
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
  connect(space, &QShortcut::activated, this, [this] {
    // Goes through click, so the key takes the same path as the mouse, and does nothing while the
    // button is disabled.
    if (auto* b = findChild<QPushButton*>("cmdNext"); b && b->isEnabled()) b->click();
  });
  showRows();
}

// Defined here because the header only declares LotPlay, and deleting box_ needs the complete
// type.
LotWindow::~LotWindow() = default;

void LotWindow::act(const std::function<void(App&, LotWindowState&)>& op) {
  // An operation can let events through while it runs, so another click may arrive here; it is
  // dropped, not queued.
  if (busy_) return;
  busy_ = true;
  // The state before the operation is on screen while it runs.
  RunWindowOperation(program_.app, [this, &op] {
    binder_.push();
    op(program_.app, s_);
  });
  busy_ = false;
  binder_.push();
  showRows();
  program_.pushAll();
}

void LotWindow::start() {
  act([this](App& app, LotWindowState& s) {
    sim::Instrument* in = program_.simulator();
    // Not while another measurement is using the instrument (its exchange
    // may be travelling on another thread); the start then says why.
    if (in && (app.st.intMeasStat != kIdle || InMeasurementLoop(app))) in = nullptr;
    if (in) {
      // The simulated instrument plays a box of the chosen type.
      std::vector<library::Preset> presets = library::BuiltInPresets();
      // Null when the chosen type has no built-in preset; the instrument then keeps its tube and
      // the box is made around a default specimen.
      const library::Preset* p = library::FindPreset(presets, s.w.cboType.text());
      sim::Specimen centre;
      if (p) {
        in->setTube(p->kind == library::QuickKind::Pentode ? "pentode" : "twin-triode");
        centre = sim::TypeCentre(in->tube(), p->va, p->kind == library::QuickKind::Pentode ? p->vs : p->va, p->vg,
                                 p->vf, p->ia, p->gm);
      }
      box_ = std::make_unique<sim::LotPlay>(*in, 1, centre);
      // The callbacks reach the box through this and not through a copied pointer, so after
      // another start they use the new box.
      s.onInsert = [this] { box_->insert(); };
      s.onRemove = [this] { box_->remove(); };
    }
    LotCmdStart_Click(app, s);
  });
  // Looked up after act has pushed the new state, since only then does the enabled flag tell
  // whether a next tube can be measured. With the focus there the operator can go on from the
  // keyboard.
  if (auto* b = findChild<QPushButton*>("cmdNext"); b && b->isEnabled()) b->setFocus();
}

void LotWindow::saveReport() {
  act([](App& app, LotWindowState& s) {
    // No dialog service and a cancelled dialog both end in an empty path, and then nothing is
    // written.
    std::string path = app.sv.dialog ? app.sv.dialog->save(kLotPdfFilter, app.workDir.string()) : std::string();
    if (path.empty()) return;
    std::string error;
    if (!WriteLotPdf(LotWindowReport(s), path, true, error))
      app.warn("The report could not be written to " + path + ": " + error + ".");
  });
}

void LotWindow::showRows() {
  table_->setColumnCount(static_cast<int>(s_.columns.size()));
  QStringList heads;
  for (const auto& c : s_.columns) heads << Q(c);
  table_->setHorizontalHeaderLabels(heads);
  table_->setRowCount(static_cast<int>(s_.rows.size()));
  // The verdict is the last column but one, before the reasons: with 8 columns it is index 6. With
  // fewer than two columns the index is negative and matches no cell.
  const int verdict = static_cast<int>(s_.columns.size()) - 2;
  for (int r = 0; r < static_cast<int>(s_.rows.size()); ++r) {
    const auto& row = s_.rows[r];
    for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
      auto* item = new QTableWidgetItem(Q(row.cells[c]));
      if (c == verdict && row.graded) {
        // The text says it; the colour helps the eye.
        item->setBackground(row.pass ? QColor(0x2e, 0x9d, 0x46) : QColor(0xc6, 0x28, 0x28));
        item->setForeground(Qt::white);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      // The table takes ownership of the item and deletes the one that was in the cell, so
      // rebuilding all rows after each operation does not pile up items.
      table_->setItem(r, c, item);
    }
  }
  table_->resizeColumnsToContents();
  if (!s_.rows.empty()) table_->scrollToBottom();
}

void LotWindow::closeEvent(QCloseEvent* e) {
  // A lot in progress is stopped first; its tubes are kept.
  if (s_.run && !s_.run->finished()) LotCmdStop_Click(program_.app, s_);
  // Accepting only hides the window, as delete-on-close is not set here; its state and rows are
  // still there when it is shown again.
  e->accept();
}

LotWindow* OpenLotWindow(Program& program) {
  // A window that was closed is still a child of the main window and is found as well. Null before
  // the first use or without a main window.
  return program.mainWindow() ? program.mainWindow()->findChild<LotWindow*>("frmLot") : nullptr;
}

void RegisterLotWindow(Program& program) {
  program.setButtonAction("cmdLotTest", [&program] {
    auto* w = OpenLotWindow(program);
    // The main window becomes the parent and so deletes this one with itself.
    if (!w) w = new LotWindow(program, program.mainWindow());
    w->show();
    w->raise();
    w->activateWindow();
  });
}

}  // namespace kelvaro::qt
