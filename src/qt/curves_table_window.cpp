// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/curves_table_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/number_text.h"
#include "graph/plot_text.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "windows/graph_window_logic.h"

namespace kelvaro::qt {

// Shows the plot's description and its measured points in a read-only table, and copies the same
// points as text. refresh() rebuilds the label and cells from program_.app, keeps the text it last
// showed in shown_, and returns early when nothing reads differently. It runs when the window is
// shown and, through the push hook, at each push while the window is visible. TakePlotContext
// comes before each reading of the description or the table. The menu action creates the dialog on
// first use.
CurvesTableWindow::CurvesTableWindow(Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), program_(program) {
  setObjectName("frmCurvesTable");
  setWindowTitle("Curves as table");
  auto* layout = new QVBoxLayout(this);
  description_ = new QLabel(this);
  description_->setObjectName("lblPlotDescription");
  description_->setWordWrap(true);
  description_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  description_->setAccessibleName("Plot description");
  layout->addWidget(description_);
  table_ = new QTableWidget(this);
  table_->setObjectName("tblCurves");
  table_->setAccessibleName("Measured points");
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_, 1);
  auto* copy = new QPushButton("&Copy table", this);
  copy->setObjectName("cmdCopyTable");
  copy->setAccessibleName("Copy table");
  copy->setAutoDefault(false);
  connect(copy, &QPushButton::clicked, this,
          [this] {
            // The text is built afresh from the program's data, not from the cells, so the whole
            // table is copied whichever rows are selected.
            TakePlotContext(program_.app);
            QApplication::clipboard()->setText(QString::fromStdString(CurveTableText(CurvesAsTable(program_.app))));
          });
  layout->addWidget(copy, 0, Qt::AlignRight);
  resize(520, 420);
}

void CurvesTableWindow::showEvent(QShowEvent* e) {
  // Pushes skip a hidden window, so its content can be out of date by the time it is shown again.
  refresh();
  QDialog::showEvent(e);
}

void CurvesTableWindow::refresh() {
  // The names as the main window shows them now.
  TakePlotContext(program_.app);
  const CurveTable t = CurvesAsTable(program_.app);
  const std::string text = PlotDescription(program_.app) + "\n" + CurveTableText(t);
  // An unchanged text leaves the cells alone, along with the selection and scroll position. The
  // text holds at least the newline, so it differs from the empty shown_ of a new window and the
  // first call fills the table.
  if (text == shown_) return;
  shown_ = text;
  description_->setText(QString::fromStdString(PlotDescription(program_.app)));
  QStringList heads{"Curve", QString::fromStdString(t.xTitle)};
  // An empty title means that axis gets no column. The row loop repeats the same tests to stay in
  // step: with only y2 titled there are three columns, and y2 lands in column 2.
  if (!t.y1Title.empty()) heads << QString::fromStdString(t.y1Title);
  if (!t.y2Title.empty()) heads << QString::fromStdString(t.y2Title);
  table_->setColumnCount(heads.size());
  table_->setHorizontalHeaderLabels(heads);
  table_->setRowCount(static_cast<int>(t.rows.size()));
  for (int i = 0; i < static_cast<int>(t.rows.size()); ++i) {
    const auto& r = t.rows[i];
    int col = 0;
    // The table owns the items and deletes the one a new item replaces. col advances with each
    // call, so the calls must follow the order of the headings.
    auto cell = [&](const std::string& s) { table_->setItem(i, col++, new QTableWidgetItem(QString::fromStdString(s))); };
    cell(r.curveName);
    cell(FieldText(r.x));
    if (!t.y1Title.empty()) cell(FieldText(r.y1));
    if (!t.y2Title.empty()) cell(FieldText(r.y2));
  }
}

void RegisterCurvesTable(Program& program) {
  // Both callbacks outlive this function and share the pointer. QPointer turns null when the
  // dialog is destroyed, so neither is left with a dangling window.
  auto window = std::make_shared<QPointer<CurvesTableWindow>>();
  program.setButtonAction("mnuCurvesTable", [&program, window] {
    if (!*window) *window = new CurvesTableWindow(program, program.mainWindow());
    (*window)->show();
    (*window)->raise();
    (*window)->activateWindow();
  });
  // This runs at every push (each point of a sweep): the plot is looked up
  // once, and its description is set only when it reads differently.
  auto plot = std::make_shared<QPointer<QWidget>>();
  program.onPush([&program, window, plot] {
    if (!*plot && program.mainWindow()) *plot = program.mainWindow()->findChild<QWidget*>("picScreen");
    if (QWidget* p = plot->data()) {
      TakePlotContext(program.app);
      const QString d = QString::fromStdString(PlotDescription(program.app));
      if (p->accessibleDescription() != d) p->setAccessibleDescription(d);
    }
    if (*window && (*window)->isVisible()) (*window)->refresh();
  });
}

}  // namespace kelvaro::qt
