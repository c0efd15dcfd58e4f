// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/library_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>

#include "common/number_text.h"
#include "library/tube_presets.h"
#include "qt/desktop_scale.h"
#include "qt/main_window.h"
#include "qt/program.h"

namespace kelvaro::qt {
namespace {

// Builds the library's Qt widgets and passes their input to the window logic. LibraryWindow keeps
// filter, sort order, selection and match settings in one LibraryWindowState; the widgets write
// into it, the Library functions work on it, and LibraryTableModel reads it by reference, so
// showTable has to follow a change of the shown rows. Button operations go through act, which
// includes that redraw. The save dialog's helper finds an existing window by its object name and
// refreshes it. RegisterLibraryWindow hooks this to the main window, after restoring a remembered
// server.
const char* const kLibraryServerKey = "libraryServer";

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Trims as well as converts, so a box holding just blanks reads as empty and the empty() checks on
// types and labels catch it: "  ECC83 " gives "ECC83".
std::string S(const QString& s) { return s.trimmed().toStdString(); }

template <class W>
W* Named(QWidget* parent, const char* name, const QString& accessible) {
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setAccessibleName(accessible);
  return w;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* b = Named<QPushButton>(parent, name, text);
  b->setText(text);
  return b;
}

// Finds the window by the object name its constructor sets, among the main window's children. A
// closed window is merely hidden, so it is found here too; null means that none has been created,
// or that there is no main window yet.
LibraryWindow* OpenLibraryWindow(Program& program) {
  auto* main = program.mainWindow();
  return main ? main->findChild<LibraryWindow*>("frmLibrary") : nullptr;
}

// "Save to Library" of the sweep or a quick test, then the table if shown.
void SaveWithDialog(Program& program, QWidget* parent, const QString& what, const std::string& type,
                    const std::function<bool(App&, const std::string&, const std::string&)>& save) {
  // The dialog's suggestions come from program.app, so pushAll runs before it is built. Cancelling
  // returns before anything is saved.
  program.pushAll();
  SaveToLibraryDialog dialog(program, parent, what, type);
  if (dialog.exec() != QDialog::Accepted) return;
  save(program.app, dialog.type(), dialog.label());
  // Runs whatever save returned, and for a hidden window as well, so its table is current when it
  // is shown again.
  if (auto* w = OpenLibraryWindow(program)) w->refresh();
  program.pushAll();
}

}  // namespace

// A table has no child rows: Qt asks with a valid parent when it looks for children of a cell, and
// the answer must then be 0.
int LibraryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(s_.shown.size());
}

int LibraryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(LibraryColumns().size());
}

QVariant LibraryTableModel::data(const QModelIndex& index, int role) const {
  // A cell cut short by its column shows whole as its tool tip.
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
  if (!index.isValid() || index.row() >= static_cast<int>(s_.shown.size())) return {};
  // Two steps lead to the entry: shown holds indices into entries, in view order. With shown = {4,
  // 1}, row 0 displays entries[4] and row 1 entries[1]. LibraryCells must give a cell for each of
  // LibraryColumns, since the column is not checked here.
  return Q(LibraryCells(s_.entries[s_.shown[index.row()]])[index.column()]);
}

QVariant LibraryTableModel::headerData(int section, Qt::Orientation o, int role) const {
  // Vertical headers and other roles keep Qt's defaults; section is an index into LibraryColumns,
  // and at() throws if it is out of range.
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
  return Q(LibraryColumns().at(section));
}

void LibraryWindow::showEvent(QShowEvent* e) {
  // QPushButtons in a QDialog start as auto-default, so Enter in the Find box would press one of
  // them. Doing this on show covers the buttons of both tabs, whichever function created them.
  for (auto* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  QDialog::showEvent(e);
}

// The build order matters: refresh comes last because it fills widgets that the steps before it
// create, namely file_ here, type_ and table_ in buildTable and matchType_ in buildMatching.
LibraryWindow::LibraryWindow(Program& program, QWidget* parent) : QDialog(parent, Qt::Window), program_(program) {
  setObjectName("frmLibrary");
  setWindowTitle("Library");
  setAccessibleName("Library");
  resize(860, 520);
  // Laid out by its layouts; only its first size and the columns' widths
  // follow a larger desktop font.
  ScaleToDesktop(this);
  auto* top = new QVBoxLayout(this);
  auto* bar = Named<QMenuBar>(this, "mnuLibraryBar", "Library menu bar");
  auto* fileMenu = bar->addMenu("&File");
  fileMenu->setObjectName("mnuLibraryFileMenu");
  fileMenu->setAccessibleName("File menu");
  auto* import = fileMenu->addAction("&Import...");
  import->setObjectName("mnuLibraryImport");
  connect(import, &QAction::triggered, this, [this] { importCsv(); });
  auto* menu = bar->addMenu("&Library");
  menu->setObjectName("mnuLibrary");
  auto* server = menu->addAction("Connect to Server ...");
  server->setObjectName("mnuLibraryConnect");
  auto* other = menu->addAction("Other Library File ...");
  other->setObjectName("mnuLibraryFile");
  top->setMenuBar(bar);
  connect(server, &QAction::triggered, this, [this] { connectToServer(); });
  connect(other, &QAction::triggered, this, [this] { chooseFile(); });
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel("Library:", this));
  file_ = Named<QLabel>(this, "lblLibraryFile", "Library file or server");
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fileRow->addWidget(file_, 1);
  auto* choose = Button(this, "cmdLibraryFile", "Other Library ...");
  fileRow->addWidget(choose);
  top->addLayout(fileRow);
  connect(choose, &QPushButton::clicked, this, [this] { chooseFile(); });

  tabs_ = Named<QTabWidget>(this, "tabLibrary", "Library views");
  auto* tablePage = new QWidget(tabs_);
  auto* matchPage = new QWidget(tabs_);
  buildTable(tablePage);
  buildMatching(matchPage);
  tabs_->addTab(tablePage, "Measurements");
  tabs_->addTab(matchPage, "Matching");
  top->addWidget(tabs_, 1);
  refresh();
}

// Lays out the filters, the table and its buttons, then connects them. Filtering and sorting are
// not done by the view: each handler changes s_, lets LibraryApplyView work out the shown rows
// again and calls showTable.
void LibraryWindow::buildTable(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel("Type:", page));
  type_ = Named<QComboBox>(page, "cboLibraryType", "Type filter");
  type_->setMinimumWidth(130);
  filters->addWidget(type_);
  filters->addWidget(new QLabel("Find:", page));
  filter_ = Named<QLineEdit>(page, "txtLibraryFind", "Find");
  filter_->setPlaceholderText("label, date, figures or notes");
  filters->addWidget(filter_, 1);
  v->addLayout(filters);

  // The model holds a reference to s_, not a copy. Both belong to this window, and s_ has to
  // outlive the model's use of it.
  model_ = new LibraryTableModel(s_, this);
  table_ = Named<QTableView>(page, "grdLibrary", "Measurements and quick tests");
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  // The header gives just the arrow and the clicks. QTableView's own sorting stays off, as the
  // order is that of s_.shown.
  table_->horizontalHeader()->setSortIndicatorShown(true);
  table_->horizontalHeader()->setSectionsClickable(true);
  table_->setColumnWidth(0, Scaled(this, 90));
  table_->setColumnWidth(1, Scaled(this, 70));
  table_->setColumnWidth(2, Scaled(this, 64));
  table_->setColumnWidth(3, Scaled(this, 140));
  table_->setColumnWidth(4, Scaled(this, 270));  // "sweep: " and the measurement type's name
  v->addWidget(table_, 1);

  auto* buttons = new QHBoxLayout;
  auto* open = Button(page, "cmdLibraryOpen", "Open");
  auto* stored = Button(page, "cmdLibraryStored", "Load as Stored");
  auto* del = Button(page, "cmdLibraryDelete", "Delete");
  auto* csv = Button(page, "cmdLibraryExport", "Export CSV");
  for (auto* b : {open, stored, del, csv}) buttons->addWidget(b);
  buttons->addStretch(1);
  v->addLayout(buttons);

  // activated comes from the user's choice alone, so showTypes can refill the list without running
  // this. Item 0 is "All types" and stands for an empty filter.
  connect(type_, &QComboBox::activated, this, [this](int i) {
    s_.typeFilter = i <= 0 ? std::string() : S(type_->itemText(i));
    LibraryApplyView(s_);
    showTable();
  });
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& t) {
    s_.textFilter = S(t);
    LibraryApplyView(s_);
    showTable();
  });
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
    // A second click on the same column reverses it, while a new column starts in its own
    // direction. From column 0, a click on column 3 sorts descending, another one ascending, and a
    // click on column 1 then starts ascending.
    if (s_.sortColumn == col)
      s_.ascending = !s_.ascending;
    else {
      s_.sortColumn = col;
      s_.ascending = col != 3;  // dates newest first
    }
    LibraryApplyView(s_);
    showTable();
  });
  // Must come after setModel, which creates the selection model connected here. showing_ is set
  // while showTable reloads and selects, so the view's own updates do not overwrite the remembered
  // row; -1 stands for no row.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (!showing_) s_.selected = i.isValid() ? i.row() : -1;
  });
  connect(open, &QPushButton::clicked, this, [this] { act([this](App& a) { LibraryOpenSelected(a, s_); }); });
  connect(table_, &QTableView::doubleClicked, this,
          [this] { act([this](App& a) { LibraryOpenSelected(a, s_); }); });
  connect(stored, &QPushButton::clicked, this,
          [this] { act([this](App& a) { LibraryLoadSelectedAsStored(a, s_); }); });
  connect(del, &QPushButton::clicked, this, [this] { act([this](App& a) { LibraryDeleteSelected(a, s_); }); });
  connect(csv, &QPushButton::clicked, this, [this] { act([this](App& a) { LibraryExportCsv(a, s_); }); });
}

void LibraryWindow::buildMatching(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  matchType_ = Named<QComboBox>(page, "cboMatchType", "Type to match");
  matchType_->setEditable(true);
  matchType_->setMinimumWidth(130);
  form->addRow("Type:", matchType_);

  auto* kindRow = new QHBoxLayout;
  auto* triode = Named<QRadioButton>(page, "optMatchTriode", "Triode quick tests");
  triode->setText("triode quick tests");
  triode->setChecked(true);
  auto* pentode = Named<QRadioButton>(page, "optMatchPentode", "Pentode quick tests");
  pentode->setText("pentode quick tests");
  kindRow->addWidget(triode);
  kindRow->addWidget(pentode);
  kindRow->addStretch(1);
  form->addRow("Compare:", kindRow);

  auto* figRow = new QHBoxLayout;
  // name is the widget's object name, figure the key kept in s_.matchFigures, and text what the
  // user reads. They differ for "Is", whose caption adds "(pentodes)" while the key stays short.
  struct Fig {
    const char *name, *figure, *text;
  };
  const Fig figs[] = {{"chkMatchIa", "Ia", "Ia"}, {"chkMatchGm", "gm", "gm"}, {"chkMatchRa", "Ra", "Ra"},
                      {"chkMatchMu", "mu", "mu"}, {"chkMatchIs", "Is", "Is (pentodes)"}};
  std::vector<std::pair<QCheckBox*, std::string>> boxes;
  for (const auto& f : figs) {
    auto* c = Named<QCheckBox>(page, f.name, QString("Compare ") + f.text);
    c->setText(f.text);
    c->setChecked(std::find(s_.matchFigures.begin(), s_.matchFigures.end(), f.figure) != s_.matchFigures.end());
    figRow->addWidget(c);
    boxes.emplace_back(c, f.figure);
  }
  figRow->addStretch(1);
  form->addRow("Figures:", figRow);

  auto* sizeRow = new QHBoxLayout;
  auto* size = Named<QComboBox>(page, "cboMatchSize", "Set size");
  // The order counts: the Match handler reads index 1 as sets of 4 and the other one as sets of 2.
  size->addItems({"pairs", "quads"});
  sizeRow->addWidget(size);
  sizeRow->addWidget(new QLabel("Tolerance:", page));
  tolerance_ = Named<QLineEdit>(page, "txtMatchTolerance", "Tolerance (%)");
  tolerance_->setText(Q(FieldText(s_.matchTolerance)));
  tolerance_->setMaximumWidth(70);
  sizeRow->addWidget(tolerance_);
  sizeRow->addWidget(new QLabel("%", page));
  auto* run = Button(page, "cmdMatch", "Match");
  run_ = run;
  sizeRow->addSpacing(20);
  sizeRow->addWidget(run);
  // While matching: how much of its time is used, and "Stop" to keep the
  // best sets found so far.
  matchProgress_ = Named<QProgressBar>(page, "prgMatch", "Matching progress");
  matchProgress_->setRange(0, 100);
  matchProgress_->setMaximumWidth(160);
  matchProgress_->hide();
  sizeRow->addWidget(matchProgress_);
  matchStop_ = Button(page, "cmdMatchStop", "Stop");
  matchStop_->hide();
  sizeRow->addWidget(matchStop_);
  sizeRow->addStretch(1);
  form->addRow("Sets of:", sizeRow);
  v->addLayout(form);
  // Just sets a flag. The running match sees it at its next progress call, so the best sets so far
  // are still returned and listed.
  connect(matchStop_, &QPushButton::clicked, this, [this] { stopAsked_ = true; });

  result_ = Named<QListWidget>(page, "lstMatch", "Matched sets");
  result_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  v->addWidget(result_, 1);
  auto* resultButtons = new QHBoxLayout;
  auto* copy = Button(page, "cmdMatchCopy", "Copy");
  auto* exportCsv = Button(page, "cmdMatchExport", "Export CSV");
  resultButtons->addWidget(copy);
  resultButtons->addWidget(exportCsv);
  resultButtons->addStretch(1);
  v->addLayout(resultButtons);
  // The whole result as text, for a mail or a note.
  connect(copy, &QPushButton::clicked, this, [this] {
    // Lines come from s_, not from the list widget, so rows selected there make no difference to
    // what is copied.
    QStringList lines;
    for (const auto& line : LibraryMatchLines(s_)) lines << Q(line);
    QApplication::clipboard()->setText(lines.join("\n"));
  });
  connect(exportCsv, &QPushButton::clicked, this,
          [this] { act([this](App& a) { LibraryExportMatchCsv(a, s_); }); });

  // Copies the form into s_, runs the match inside this click and then lists the result. The
  // captured pointers and the boxes vector are copies, because the locals of buildMatching are
  // gone by the time of a click.
  connect(run, &QPushButton::clicked, this, [this, triode, size, boxes] {
    s_.matchType = S(matchType_->currentText());
    s_.matchKind = triode->isChecked() ? library::QuickKind::Triode : library::QuickKind::Pentode;
    s_.matchSize = size->currentIndex() == 1 ? 4 : 2;
    s_.matchFigures.clear();
    // "Is" counts for pentodes alone. With Ia, gm and Is ticked, a triode match compares {Ia, gm}
    // and a pentode match {Ia, gm, Is}; the tick itself is left as it was.
    for (const auto& [box, fig] : boxes)
      if (box->isChecked() && (fig != "Is" || s_.matchKind == library::QuickKind::Pentode))
        s_.matchFigures.push_back(fig);
    double tol = 0;
    // Text that is not a number is passed on as -1, so it cannot be taken for a typed tolerance of
    // 0.
    if (!ParseNumber(S(tolerance_->text()), tol)) tol = -1;
    s_.matchTolerance = tol;
    // Cleared before the start, or a Stop from the previous match would end this one at its first
    // progress call. Match is disabled because events are handled during the run, and a second
    // click would start a match inside the first.
    stopAsked_ = false;
    run_->setEnabled(false);
    matchProgress_->setValue(0);
    matchProgress_->show();
    matchStop_->show();
    act([this](App& a) {
      // done is a fraction from 0 to 1: 0.5 sets the bar to 50, and parts of a percent are cut
      // off. The match runs on the GUI thread, so without processEvents the bar would not repaint
      // and the click on Stop would not arrive. Returning false asks the match to end.
      LibraryRunMatch(a, s_, [this](double done) {
        matchProgress_->setValue(static_cast<int>(done * 100));
        QCoreApplication::processEvents();
        return !stopAsked_;
      });
    });
    matchProgress_->hide();
    matchStop_->hide();
    run_->setEnabled(true);
    result_->clear();
    for (const auto& line : LibraryMatchLines(s_)) result_->addItem(Q(line));
  });
}

// Wraps an operation on the library in the updates it needs: pushAll before and after it, and
// showTable in between because op may have changed s_. It returns when op has finished, so callers
// can use the result in s_ straight away.
void LibraryWindow::act(const std::function<void(App&)>& op) {
  program_.pushAll();
  op(program_.app);
  showTable();
  program_.pushAll();
}

void LibraryWindow::chooseFile() {
  const std::string current = LibraryFile(program_.app).string();
  // A server address is no path for a file dialog to start from, so the dialog then opens at the
  // default library file in the work folder.
  const std::string start =
      library::IsServerAddress(current) ? program_.app.workPath(library::kDefaultLibraryFile).string() : current;
  // A save dialog, so that a library that does not exist yet can be named. The overwrite question
  // is turned off because picking an existing file means using it, not replacing it.
  QString path = QFileDialog::getSaveFileName(this, "Tube library", Q(start),
                                              "Tube library (*.sqlite)", nullptr, QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return;
  program_.app.libraryFile = path.toStdString();
  // A file chosen here is for this run; the next start goes back to the
  // default file.
  if (program_.options().rememberWindow) ProgramSettings(program_.options())->remove(kLibraryServerKey);
  refresh();
}

void LibraryWindow::connectToServer() {
  ConnectServerDialog dialog(this, library::IsServerAddress(LibraryFile(program_.app).string())
                                       ? library::ShownAddress(LibraryFile(program_.app).string())
                                       : std::string());
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string uri = dialog.address();
  // Checked before anything changes: on a wrong address the current library and the remembered
  // server both stay as they are.
  if (!library::IsServerAddress(uri)) {
    program_.app.warn("\"" + uri + "\" is not a server address. It begins with postgresql://, for example "
                      "postgresql://user@host/database.");
    return;
  }
  // The address goes in as typed for this run, while the settings below get the ShownAddress form
  // of it.
  program_.app.libraryFile = uri;
  // Kept without any password: libpq finds it in ~/.pgpass, PGPASSFILE or
  // a service file at the next start.
  if (program_.options().rememberWindow)
    ProgramSettings(program_.options())->setValue(kLibraryServerKey, Q(library::ShownAddress(uri)));
  refresh();
}

// Leaves libraryFile alone in three cases: settings are not remembered, KELVARO_LIBRARY is set to
// something, or the stored text is not a server address. A variable that is set but empty counts
// as not set.
void RestoreLibraryServer(Program& program) {
  if (!program.options().rememberWindow) return;
  if (const char* env = std::getenv("KELVARO_LIBRARY"); env && *env) return;
  auto uri = S(ProgramSettings(program.options())->value(kLibraryServerKey).toString());
  if (library::IsServerAddress(uri)) program.app.libraryFile = uri;
}

ConnectServerDialog::ConnectServerDialog(QWidget* parent, const std::string& address) : QDialog(parent) {
  setObjectName("frmConnectServer");
  setWindowTitle("Connect to Server");
  setAccessibleName("Connect to Server");
  auto* top = new QVBoxLayout(this);
  auto* note = new QLabel(
      "The shared tube library on a PostgreSQL server, as a libpq address:\n"
      "postgresql://user@host/database (a port after the host as host:5433).\n"
      "The password is taken from ~/.pgpass, PGPASSFILE or a service file;\n"
      "a password typed into the address is used for this run only and is not kept.",
      this);
  top->addWidget(note);
  address_ = Named<QLineEdit>(this, "txtServerAddress", "Server address");
  address_->setText(Q(address));
  address_->setPlaceholderText("postgresql://user@host/database");
  address_->setMinimumWidth(420);
  top->addWidget(address_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("cmdConnectServerButtons");
  buttons->button(QDialogButtonBox::Ok)->setObjectName("cmdConnectServerOk");
  // The standard OK button is kept and merely renamed, so it still has the accept role that the
  // accepted signal below depends on.
  buttons->button(QDialogButtonBox::Ok)->setText("Connect");
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName("Connect");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cmdConnectServerCancel");
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName("Cancel");
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::string ConnectServerDialog::address() const { return S(address_->text()); }

// Asks for type and kind in a modal dialog on the stack, then hands both to LibraryImportCsv. The
// two radio buttons share one parent, so Qt keeps them exclusive without a button group.
void LibraryWindow::importCsv() {
  QDialog ask(this);
  ask.setObjectName("frmLibraryImport");
  ask.setWindowTitle("Import Tubes");
  ask.setAccessibleName("Import Tubes");
  auto* form = new QFormLayout(&ask);
  auto* note = new QLabel("Each row of the CSV file becomes a quick test of a tube of this type in " +
                              Q(LibraryFile(program_.app).string()) + ".",
                          &ask);
  note->setWordWrap(true);
  form->addRow(note);
  auto* type = Named<QComboBox>(&ask, "cboImportType", "Tube type of the file's tubes");
  type->setEditable(true);
  for (const auto& t : SaveToLibraryTypes(program_.app)) type->addItem(Q(t));
  form->addRow("Tube type:", type);
  auto* kinds = new QHBoxLayout;
  auto* triode = Named<QRadioButton>(&ask, "optImportTriode", "Triode quick tests");
  triode->setText("triode quick tests");
  auto* pentode = Named<QRadioButton>(&ask, "optImportPentode", "Pentode quick tests");
  pentode->setText("pentode quick tests");
  kinds->addWidget(triode);
  kinds->addWidget(pentode);
  form->addRow("As:", kinds);
  // The kind follows the type's preset until chosen.
  auto follow = [triode, pentode](const QString& t) {
    // A type without a preset, such as a name typed halfway, counts as a triode; pentode is ticked
    // only when a built-in preset of that kind is found.
    const auto* p = library::FindPreset(library::BuiltInPresets(), S(t));
    (p && p->kind == library::QuickKind::Pentode ? pentode : triode)->setChecked(true);
  };
  // Called once by hand, since the connection is made after the list was filled and the first type
  // would otherwise set no kind.
  follow(type->currentText());
  connect(type, &QComboBox::currentTextChanged, &ask, follow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
  buttons->setObjectName("cmdImportButtons");
  buttons->setAccessibleName("Choose the file or cancel");
  buttons->button(QDialogButtonBox::Ok)->setText("Choose File...");
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
  if (ask.exec() != QDialog::Accepted) return;
  const std::string t = S(type->currentText());
  const auto kind = pentode->isChecked() ? library::QuickKind::Pentode : library::QuickKind::Triode;
  act([this, t, kind](App& a) { LibraryImportCsv(a, s_, t, kind); });
  // act redraws the table but not the type lists, and the import may have brought in a type they
  // do not hold yet.
  showTypes();
}

// The state is read first, as both show functions display what it holds.
void LibraryWindow::refresh() {
  LibraryRefresh(program_.app, s_);
  showTypes();
  showTable();
}

// Refills both type lists and puts the earlier choices back, because clear() drops them. The
// filter's list gets "All types" in front; the matching list has types alone, so the same type
// sits one place lower there.
void LibraryWindow::showTypes() {
  auto types = LibraryTypes(program_.app);
  type_->clear();
  type_->addItem("All types");
  matchType_->clear();
  for (const auto& t : types) {
    type_->addItem(Q(t));
    matchType_->addItem(Q(t));
  }
  // Not found gives -1 and "All types" is 0, so both end as item 0 with an empty filter. With
  // types {ECC83, EL84} and the filter EL84, at is 2 and the choice stays.
  int at = type_->findText(Q(s_.typeFilter));
  type_->setCurrentIndex(at > 0 ? at : 0);
  if (at <= 0) s_.typeFilter.clear();
  // matchType is set when Match is pressed, so it is empty before the first match and the list
  // then stays on its first type.
  if (!s_.matchType.empty()) matchType_->setCurrentText(Q(s_.matchType));
}

void LibraryWindow::showTable() {
  // Held until the row is selected again, so that the current-row handler ignores changes made
  // here and s_.selected survives the reload.
  showing_ = true;
  file_->setText(Q(library::ShownAddress(LibraryFile(program_.app).string())));
  // The rows in s_ have already changed by now; the reset tells the view to ask for counts and
  // cells afresh. It also drops the view's selection, which is why the row is selected again
  // afterwards.
  model_->reload();
  table_->horizontalHeader()->setSortIndicator(s_.sortColumn, s_.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  if (s_.selected >= 0) table_->selectRow(s_.selected);
  showing_ = false;
}

SaveToLibraryDialog::SaveToLibraryDialog(Program& program, QWidget* parent, const QString& what,
                                         const std::string& type)
    : QDialog(parent), program_(program) {
  setObjectName("frmSaveLibrary");
  setWindowTitle("Save to Library");
  auto* form = new QFormLayout(this);
  auto* note = new QLabel("Save the " + what + " to " + Q(library::ShownAddress(LibraryFile(program.app).string())) + " as", this);
  note->setWordWrap(true);
  form->addRow(note);
  type_ = Named<QComboBox>(this, "cboLibraryTubeType", "Tube type");
  type_->setEditable(true);
  for (const auto& t : SaveToLibraryTypes(program.app)) type_->addItem(Q(t));
  // The type last used, not merely the first of the list.
  type_->setCurrentText(Q(type.empty() ? ProposedLibraryType(program.app) : type));
  form->addRow("Tube type:", type_);
  label_ = Named<QLineEdit>(this, "txtLibraryLabel", "Label");
  // Comes after the type is set, because the suggested label depends on it.
  label_->setText(Q(SuggestLibraryLabel(program.app, S(type_->currentText()))));
  form->addRow("Label:", label_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("cmdSaveLibraryButtons");
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // Accepting by hand keeps the dialog open with its input after the warning. The constructor's
    // parameter hides the method type(), hence this->.
    if (this->type().empty() || this->label().empty()) {
      program_.app.warn("A tube needs a type and a label.");
      return;
    }
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // textEdited reports the user's typing but not setText, so the suggestions made below do not
  // count as edits. After the first keystroke in the label, a new type leaves it alone.
  connect(label_, &QLineEdit::textEdited, this, [this] { labelEdited_ = true; });
  connect(type_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!labelEdited_) label_->setText(Q(SuggestLibraryLabel(program_.app, S(t))));
  });
}

std::string SaveToLibraryDialog::type() const { return S(type_->currentText()); }
std::string SaveToLibraryDialog::label() const { return S(label_->text()); }

// Makes the fixed window 36 pixels taller and sets the row into the new strip. Positions are taken
// after the resize: a height of 400 becomes 436, y is 402, and the 28-pixel controls end at 430, 6
// above the edge.
void AddQuickTestLibraryRow(QWidget* window, Program& program, bool triode) {
  window->setFixedSize(window->width(), window->height() + 36);
  int y = window->height() - 34;
  auto* caption = new QLabel("Tube type:", window);
  caption->setGeometry(16, y, 70, 28);
  auto* type = Named<QComboBox>(window, "cboTubeType", "Tube type");
  type->setEditable(true);
  // Without this, Enter would add the typed text to the list, although the list is meant to hold
  // the presets of this kind.
  type->setInsertPolicy(QComboBox::NoInsert);
  // The typing goes into the list's edit box: it is heard by the same name.
  type->lineEdit()->setAccessibleName("Tube type");
  type->setGeometry(90, y, 150, 28);
  auto kind = triode ? library::QuickKind::Triode : library::QuickKind::Pentode;
  // Clears the edit box together with the list and puts a blank entry first, so no preset is
  // chosen after filling. It is captured by copy below, which works since it holds a pointer to
  // the box.
  auto fill = [&program, type, kind] {
    type->clear();
    type->addItem("");
    for (const auto& name : QuickTestPresetNames(program.app, kind)) type->addItem(Q(name));
  };
  fill();
  auto* note = Named<QLabel>(window, "lblTubeTypeNote", "Datasheet condition");
  note->setGeometry(250, y, 300, 28);
  auto* keep = Button(window, "cmdKeepPreset", "Keep as Preset");
  // Both buttons are placed from the right edge. In a window 900 wide, Save spans 742 to 892 and
  // Keep 604 to 734, with gaps of 8.
  keep->setGeometry(window->width() - 8 - 150 - 8 - 130, y, 130, 28);
  auto* save = Button(window, "cmdSaveLibrary", "Save to Library");
  save->setGeometry(window->width() - 8 - 150, y, 150, 28);
  // The window may be on screen already: new children show with it.
  for (QWidget* c : std::initializer_list<QWidget*>{caption, type, note, keep, save}) c->show();

  // activated is not sent for changes made by code, so fill and setCurrentText do not apply a
  // preset by themselves. The blank entry does nothing, and the note changes only if the preset
  // was taken.
  QObject::connect(type, &QComboBox::activated, window, [&program, type, note, kind](int) {
    std::string name = S(type->currentText());
    if (name.empty()) return;
    program.pushAll();
    if (ChooseQuickTestPreset(program.app, kind, name)) note->setText(Q(QuickTestPresetNote(program.app, name)));
    program.pushAll();
  });
  QObject::connect(keep, &QPushButton::clicked, window, [&program, type, note, kind, fill] {
    // Read before fill runs, as that empties the box; the name is then put back as the current
    // text. If keeping fails, list, text and note stay unchanged.
    std::string name = S(type->currentText());
    program.pushAll();
    if (KeepQuickTestPreset(program.app, kind, name)) {
      fill();
      type->setCurrentText(Q(name));
      note->setText(Q(QuickTestPresetNote(program.app, name)));
    }
    program.pushAll();
  });
  QObject::connect(save, &QPushButton::clicked, window, [&program, window, type, kind] {
    SaveWithDialog(program, window, "quick test", S(type->currentText()),
                   [kind](App& app, const std::string& t, const std::string& l) {
                     return SaveQuickTestToLibrary(app, kind, t, l);
                   });
  });
}

void RegisterLibraryWindow(Program& program) {
  // Has to run before a window is created, because the LibraryWindow constructor reads the library
  // at once.
  RestoreLibraryServer(program);
  program.setButtonAction("cmdLibrary", [&program] {
    // One window is created at the first press and reused after that. A new one has refreshed
    // itself in its constructor, so just a reused one is refreshed here; raise and activateWindow
    // bring it forward if it was already open behind others.
    auto* w = OpenLibraryWindow(program);
    if (!w) w = new LibraryWindow(program, program.mainWindow());
    else w->refresh();
    w->show();
    w->raise();
    w->activateWindow();
  });
  program.setButtonAction("cmdSaveLibrary", [&program] {
    SaveWithDialog(program, program.mainWindow(), "measurement", {}, SaveSweepToLibrary);
  });
}

}  // namespace kelvaro::qt
