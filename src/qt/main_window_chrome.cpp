// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu bar, shortcuts, status bar, resizing, zoom and pan,
// copy, print and recent set-ups. The designed controls stay where build()
// puts them; this only adds around them.
#include "qt/main_window_chrome.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <filesystem>

#include "common/number_text.h"
#include "windows/setup_file_window_logic.h"
#include "measure/measurement_run.h"
#include "files/setup_file.h"
#include "windows/measure_controls.h"
#include "qt/main_window_protection.h"
#include "qt/plot_export.h"
#include "qt/program.h"
#include "qt/serial_port.h"
#include "windows/graph_window_logic.h"

// The resources live in a static library: registered on first use.
static void InitResources() { Q_INIT_RESOURCE(kelvaro); }

namespace kelvaro::qt {
namespace {

// Upper limit of the recent list, applied when a set-up is added. Up to 9 the number in front of
// an entry stays one digit, so each entry has a mnemonic key of its own.
constexpr int kRecentCount = 8;

// Each caller gets a short-lived QSettings of its own. Its destructor writes pending changes, so
// no caller has to sync.
std::unique_ptr<QSettings> SettingsOf(const ProgramOptions& o) { return ProgramSettings(o); }

bool IsSetupFilter(const std::string& filter) { return filter == kSetupFileFilter; }

// The README's first session, built into the program.
QString FirstSessionText() {
  // Q_INIT_RESOURCE cannot be used inside a namespace, hence the global helper. Without this call
  // the linker may drop the resource from the static library, and the open below would fail.
  InitResources();
  QFile f(":/kelvaro/README.md");
  if (!f.open(QIODevice::ReadOnly)) return "The guide could not be read.";
  const QString all = QString::fromUtf8(f.readAll());
  // Cuts one section out: from its heading up to the next second-level heading. "\n## " does not
  // match "\n### ", so subsections stay in. Without the heading the whole text is shown; without a
  // following one, -1 makes mid() run to the end.
  qsizetype from = all.indexOf("## A first session");
  if (from < 0) return all;
  qsizetype to = all.indexOf("\n## ", from + 1);
  return all.mid(from, to < 0 ? -1 : to - from);
}

// The set-up's boxes are named as the screen shows them: after the variable
// the measurement type puts beside them ("Va start", "Vs"), not after their
// place ("Var1 Start", "Const1"). Names change with the type only.
void NameSetupBoxesAfterTheirLabels(QWidget* window) {
  const struct {
    const char *control, *label, *what;
  } rows[] = {{"txtMeasStart", "lblNameVar1", " start"},  {"txtMeasStop", "lblNameVar1", " stop"},
              {"txtMeasNintv", "lblNameVar1", " Nintervals"}, {"chkMeasLog", "lblNameVar1", " log"},
              {"txtVar2", "lblNameVar2", " stepping values"}, {"txtConst1", "lblNameConst1", ""},
              {"txtConst2", "lblNameConst2", ""}};
  for (const auto& r : rows) {
    auto* w = window->findChild<QWidget*>(r.control);
    auto* l = window->findChild<QLabel*>(r.label);
    // A missing control or an empty label leaves the previous name standing, so a box never ends
    // up named just " start".
    if (!w || !l || l->text().trimmed().isEmpty()) continue;
    const QString name = l->text().trimmed() + r.what;
    // This runs after each push, and setting a name notifies screen readers, so an unchanged name
    // is not set again.
    if (w->accessibleName() != name) w->setAccessibleName(name);
  }
}

}  // namespace

// Wraps the real dialog and notes what it returned, for updateStatus() to pick up later. A path
// waiting in nextOpen is returned without showing the dialog and is used up by that one call.
std::string RememberingDialog::open(const std::string& filter, const std::string& initialDir) {
  std::string path;
  if (!nextOpen.empty()) {
    path = nextOpen;
    nextOpen.clear();
  } else {
    path = inner_->open(filter, initialDir);
  }
  // An empty path means no file was chosen; the record of the previous file then stays as it was.
  if (!path.empty()) {
    lastPath = path;
    lastFilter = filter;
    lastWasSave = false;
    // A counter instead of a comparison of paths: choosing the same file twice in a row still
    // counts as new for updateStatus().
    ++handedOut;
  }
  return path;
}

// Keeps the same record as open(), but does not look at nextOpen: a recent set-up can only answer
// an open request.
std::string RememberingDialog::save(const std::string& filter, const std::string& initialDir) {
  std::string path = inner_->save(filter, initialDir);
  if (!path.empty()) {
    lastPath = path;
    lastFilter = filter;
    lastWasSave = true;
    ++handedOut;
  }
  return path;
}

QSize MainWindow::designSize() const {
  // Before buildChrome() there are no bars to add, so the current size stands in. Afterwards it is
  // the designed size plus both bar heights: 1000 x 700 with bars of 22 and 24 gives 1000 x 746.
  return chrome_ ? QSize(chrome_->design.width(), chrome_->design.height() + chrome_->top + chrome_->bottom)
                 : size();
}

// Needs the controls already placed at their designed positions. The order inside matters: size
// and children are recorded first, then the bars are built and measured, then the children are
// moved down, and last the base geometries for layoutForSize() are taken.
void MainWindow::buildChrome() {
  chrome_ = std::make_unique<Chrome>();
  Chrome& c = *chrome_;
  c.design = size();
  // Listed before the menu and status bar exist, so that those two are not shifted with the
  // designed controls further down.
  const auto designed = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);

  c.menu = new QMenuBar(this);
  c.menu->setObjectName("menuBar");
  c.menu->setAccessibleName("Menu bar");
  auto button = [this, &c](QMenu* m, const QString& text, const char* name, QKeySequence key = {}) {
    auto* a = m->addAction(text);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setObjectName(QString("mnu_") + name);
    c.buttonActions.push_back({a, name});
    // The entry clicks the real button instead of calling the operation, so both go through the
    // same handler. The button is looked up by name at the moment of use.
    connect(a, &QAction::triggered, this, [this, n = QString(name)] {
      auto* b = findChild<QAbstractButton*>(n);
      // A shortcut can fire without its menu having been opened, so the state set by syncMenus()
      // may be old. The button itself is asked again here.
      if (b && b->isEnabled() && b->isVisible()) b->click();
    });
    return a;
  };
  auto check = [this, &c](QMenu* m, const QString& text, const char* name) {
    auto* a = m->addAction(text);
    a->setCheckable(true);
    a->setObjectName(QString("mnu_") + name);
    c.checkActions.push_back({a, name});
    // Uses triggered, not toggled: syncMenus() calls setChecked(), which emits toggled, and that
    // would click the switch back while the menu is only being brought up to date.
    connect(a, &QAction::triggered, this, [this, n = QString(name)] {
      if (auto* b = findChild<QAbstractButton*>(n); b && b->isEnabled()) b->click();
    });
  };

  QMenu* file = c.menu->addMenu("&File");
  button(file, "&Open Setup ...", "cmdOpenSetup", QKeySequence::Open);
  button(file, "&Save Setup ...", "cmdSaveSetup", QKeySequence::Save);
  c.recentMenu = file->addMenu("Recent Setups");
  c.recentMenu->setObjectName("mnuRecent");
  file->addSeparator();
  button(file, "Save &Data ...", "cmdSave");
  button(file, "Save &Plot ...", "cmdSavePlot");
  button(file, "&Library ...", "cmdLibrary", QKeySequence(Qt::CTRL | Qt::Key_L));
  button(file, "Save to Librar&y ...", "cmdSaveLibrary", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
  c.copyPlot = file->addAction("&Copy Plot");
  c.copyPlot->setObjectName("mnu_copyPlot");
  c.copyPlot->setShortcut(QKeySequence::Copy);
  // Ctrl+C copies the plot where the plot has the focus; in a box it copies text.
  c.copyPlot->setShortcutContext(Qt::WidgetShortcut);
  // With a widget shortcut the key works only on a widget that holds the action, so the plot needs
  // it as well as the menu.
  plot_->addAction(c.copyPlot);
  connect(c.copyPlot, &QAction::triggered, this, [this] {
    act([this] {
      auto& app = program_.app;
      QImage img = RenderPlot(app, plot_->size(), plot_->devicePixelRatioF());
      QApplication::clipboard()->setImage(img);
    });
  });
  auto* print = file->addAction("P&rint ...");
  print->setObjectName("mnu_print");
  print->setShortcut(QKeySequence::Print);
  connect(print, &QAction::triggered, this, [this] {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // An installed choosePrinter replaces the dialog and may set up the printer itself. False from
    // either way leaves without printing.
    bool go = choosePrinter ? choosePrinter(printer) : [&] {
      QPrintDialog dialog(&printer, this);
      return dialog.exec() == QDialog::Accepted;
    }();
    if (!go) return;
    act([this, &printer] {
      QPainter p;
      if (!p.begin(&printer)) {
        program_.app.warn("The plot could not be printed: the printer could not be started.");
        return;
      }
      // The plot keeps its proportions, as large as the page allows.
      const QRectF page = printer.pageRect(QPrinter::DevicePixel);
      // Device pixels per 1/96 inch, which makes the plot's widget pixels a physical size: at 600
      // dpi the unit is 6.25.
      const double unit = printer.resolution() / 96.0;
      QSizeF s(plot_->width(), plot_->height());
      // Fitted in 1/96 inch units, then turned back into device pixels. A page of 6600 x 4800 at
      // 600 dpi is 1056 x 768 units; a plot of 800 x 600 grows to 1024 x 768 and is painted at
      // 6400 x 4800.
      s.scale(page.size() / unit, Qt::KeepAspectRatio);
      PaintPlot(program_.app, p, s * unit, unit);
      p.end();
    });
  });
  file->addSeparator();
  auto* quit = file->addAction("&Quit");
  quit->setObjectName("mnu_quit");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Quit goes through close(), so it meets the same closeEvent() as the window's own close button.
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* measure = c.menu->addMenu("&Measure");
  button(measure, "Heater on / &Measure", "cmdMeasStart", QKeySequence(Qt::Key_F5));
  // Esc itself is caught for the whole program (eventFilter), so it also
  // reaches the button from the other windows.
  button(measure, "&Abort\tEsc", "cmdMeasStop");
  button(measure, "&Quick Test ...", "cmdQT");
  button(measure, "&Distortion ...", "cmdDistortion");
  button(measure, "M&odel ...", "cmdModel");

  QMenu* view = c.menu->addMenu("&View");
  check(view, "&Keep Plot", "chkKeepPlot");
  check(view, "&Color", "chkColor");
  check(view, "&Grid", "chkGrid");
  // The plot's two buttons, far down the Tab order, are at hand here.
  button(view, "&Store", "cmdStore", QKeySequence(Qt::CTRL | Qt::Key_T));
  button(view, "Cl&ear", "cmdClear", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
  view->addSeparator();
  auto* reset = view->addAction("&Reset zoom");
  reset->setObjectName("mnu_resetZoom");
  connect(reset, &QAction::triggered, this, [this] { resetZoom(); });
  // The plot's own palette is the default; the classic colours stay at
  // hand.
  auto* classic = view->addAction("Classic c&olours");
  classic->setObjectName("mnuClassicColours");
  classic->setCheckable(true);
  // Here toggled is right: the action itself holds the choice and mirrors no button, so a change
  // made from code must redraw too.
  connect(classic, &QAction::toggled, this, [this](bool on) {
    act([this, on] {
      program_.app.st.graph.blnClassicColors = on;
      Redraw(program_.app);
    });
  });
  auto* table = view->addAction("Curves as &table ...");
  table->setObjectName("mnuCurvesTable");
  connect(table, &QAction::triggered, this, [this] {
    // The table has no button in this window to click, so its operation is fetched by name; an
    // empty one is skipped.
    if (auto a = program_.buttonAction("mnuCurvesTable")) a();
  });

  QMenu* tools = c.menu->addMenu("&Tools");
  button(tools, "&Cal. ...", "cmdCalibration");
  button(tools, "&Debug ...", "cmdDebugCom");
  button(tools, "&Pins ...", "cmdPinsOn");
  auto* lot = tools->addAction("&Lot test ...");
  lot->setObjectName("mnu_lotTest");
  connect(lot, &QAction::triggered, this, [this] {
    if (auto open = program_.buttonAction("cmdLotTest")) open();
  });

  QMenu* help = c.menu->addMenu("&Help");
  auto* guide = help->addAction("&First session ...");
  guide->setObjectName("mnu_firstSession");
  connect(guide, &QAction::triggered, this, [this] { showFirstSession(); });
  auto* about = help->addAction("&About Kelvaro ...");
  about->setObjectName("mnu_about");
  connect(about, &QAction::triggered, this, [this] { QMessageBox::about(this, "About Kelvaro", aboutText()); });

  // The menus follow the buttons and switches they stand for.
  for (QMenu* m : {file, measure, view, tools})
    connect(m, &QMenu::aboutToShow, this, [this] { syncMenus(); });
  c.menu->adjustSize();
  // Taken once the menus are filled, since the bar's height comes from its entries. designSize()
  // and the shift of the controls depend on it.
  c.top = c.menu->sizeHint().height();

  c.status = new QStatusBar(this);
  c.status->setObjectName("statusBar");
  c.status->setAccessibleName("Status");
  auto label = [&c](const char* name, const char* accessible) {
    auto* l = new QLabel(c.status);
    l->setObjectName(name);
    l->setAccessibleName(accessible);
    l->setContentsMargins(6, 0, 10, 0);
    return l;
  };
  c.instrument = label("lblStatusInstrument", "Instrument");
  c.supply = label("lblStatusSupply", "Supply voltage");
  c.state = label("lblStatusState", "State");
  c.lastFile = label("lblStatusFile", "Last file saved");
  c.cursor = label("lblStatusCursor", "Cursor");
  c.status->addWidget(c.instrument);
  c.status->addWidget(c.supply);
  // The stretch gives the state text the spare width. The cursor and file labels are permanent
  // widgets, which a temporary status message does not cover.
  c.status->addWidget(c.state, 1);
  c.status->addPermanentWidget(c.cursor);
  c.status->addPermanentWidget(c.lastFile);
  // act() is private, so it is handed over wrapped in a lambda. This comes before the bar's height
  // is read, because the call receives the status bar too.
  AddProtection(this, measure, c.status, program_, [this](const std::function<void()>& op) { act(op); });
  c.bottom = c.status->sizeHint().height();

  for (QWidget* w : designed) w->move(w->pos() + QPoint(0, c.top));
  auto* graph = findChild<QGroupBox*>("frmGraph");
  // Recorded after the move, so the menu's height is already included and layoutForSize() adds
  // only the growth.
  c.graphBase = graph->geometry();
  c.plotBase = plot_->geometry();
  // Remembers the controls that start at or below the plot's lower edge. Each layout starts from
  // these stored positions, so repeated resizing adds up no rounding errors.
  for (QWidget* w : graph->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != plot_ && w->y() >= c.plotBase.bottom()) c.underPlot.push_back({w, w->geometry()});

  setMinimumSize(designSize());
  // Opens the maximum to Qt's own limit; otherwise an earlier fixed size would keep the window
  // from growing.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(designSize());
  // Called directly because a hidden window gets its resize event only when it is shown, and
  // resizing to the same size sends none.
  layoutForSize();
}

void MainWindow::connectChrome() {
  Chrome& c = *chrome_;
  auto& app = program_.app;
  // The wrapper takes the present dialog before the pointer is replaced below; the other order
  // would make it wrap itself. The chrome owns it, so it must outlive any use through
  // app.sv.dialog.
  c.dialog = std::make_unique<RememberingDialog>(app.sv.dialog);
  app.sv.dialog = c.dialog.get();
  // Installed on the application, not on this window, so that keys pressed in the program's other
  // windows are seen as well.
  qApp->installEventFilter(this);

  plot_->onZoomRect = [this, &app](QPointF a, QPointF b) {
    // Zooming, wheel, pan and reset share the one state in chrome_->zoom, and each runs through
    // act() so that the changed axes are shown.
    act([this, &app, a, b] { ZoomToRect(app, chrome_->zoom, a.x(), a.y(), b.x(), b.y()); });
  };
  plot_->onWheel = [this, &app](QPointF at, double factor) {
    act([this, &app, at, factor] { ZoomAbout(app, chrome_->zoom, at.x(), at.y(), factor); });
  };
  plot_->onResetZoom = [this] { resetZoom(); };
  plot_->onPan = [this, &app](QPointF by) { act([this, &app, by] { PanBy(app, chrome_->zoom, by.x(), by.y()); }); };

  // Without this option the list starts empty and lasts only for the session. The geometry is
  // restored after buildChrome() has set the limits.
  if (program_.options().rememberWindow) {
    auto s = SettingsOf(program_.options());
    c.recent = s->value("recentSetups").toStringList();
    const QByteArray geometry = s->value("mainWindow/geometry").toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
  }
  rebuildRecent();
  // Before a pump serves its events: the status and what changed of the plot.
  program_.afterPush = [this] {
    NameSetupBoxesAfterTheirLabels(this);
    updateStatus();
    plot_->showChanges();
  };
  // The first push may be some time away, so names and status are filled once by hand.
  NameSetupBoxesAfterTheirLabels(this);
  updateStatus();
}

void MainWindow::resetZoom() {
  act([this] { ResetZoom(program_.app, chrome_->zoom); });
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutForSize();
}

void MainWindow::layoutForSize() {
  // A resize event can arrive before the chrome is built; there is nothing to lay out then.
  if (!chrome_) return;
  Chrome& c = *chrome_;
  const QSize least = designSize();
  // Growth beyond the design, never negative. With a design of 1000 x 746 and a window of 1200 x
  // 846, dx is 200 and dy 100: the plot gains both in full, while the controls below it move 100
  // right and 100 down.
  const int dx = std::max(0, width() - least.width()), dy = std::max(0, height() - least.height());
  c.menu->setGeometry(0, 0, width(), c.top);
  c.status->setGeometry(0, height() - c.bottom, width(), c.bottom);
  if (auto* graph = findChild<QGroupBox*>("frmGraph")) graph->setGeometry(c.graphBase.adjusted(0, 0, dx, dy));
  plot_->resize(c.plotBase.size() + QSize(dx, dy));
  // The graph settings stay under the plot, centred below it.
  for (auto& p : c.underPlot)
    if (p.widget) p.widget->move(p.at.topLeft() + QPoint(dx / 2, dy));
}

void MainWindow::syncMenus() {
  Chrome& c = *chrome_;
  for (auto& [a, name] : c.buttonActions) {
    auto* b = findChild<QAbstractButton*>(name);
    // Visibility counts as well, so a menu does not offer a button that the window is not showing.
    a->setEnabled(b && b->isEnabled() && b->isVisible());
  }
  for (auto& [a, name] : c.checkActions) {
    auto* b = findChild<QAbstractButton*>(name);
    a->setEnabled(b && b->isEnabled());
    a->setChecked(b && b->isChecked());
  }
}

void MainWindow::rememberSetup(const QString& path) {
  Chrome& c = *chrome_;
  // The absolute path makes different relative spellings of a file one entry. Removing before
  // prepending moves a known file to the front: A, B, C becomes C, A, B when C is used again.
  const QString full = QFileInfo(path).absoluteFilePath();
  c.recent.removeAll(full);
  c.recent.prepend(full);
  while (c.recent.size() > kRecentCount) c.recent.removeLast();
  if (program_.options().rememberWindow) SettingsOf(program_.options())->setValue("recentSetups", c.recent);
  rebuildRecent();
}

void MainWindow::rebuildRecent() {
  Chrome& c = *chrome_;
  // Clearing also deletes the old actions, which the menu owns, so pointers to them must not be
  // kept across a rebuild.
  c.recentMenu->clear();
  int n = 0;
  for (const QString& path : c.recent) {
    auto* a = c.recentMenu->addAction(QString("&%1 %2").arg(++n).arg(QFileInfo(path).fileName()));
    a->setToolTip(path);
    a->setObjectName(QString("mnuRecent%1").arg(n));
    connect(a, &QAction::triggered, this, [this, path] {
      auto* b = findChild<QAbstractButton*>("cmdOpenSetup");
      if (!b || !b->isEnabled()) return;
      // Set just before the click, so the button's own handler receives this path in place of a
      // dialog.
      chrome_->dialog->nextOpen = path.toStdString();
      b->click();
      // If the handler did not ask for a file, the path is still waiting; left there, it would
      // answer the next ordinary open.
      chrome_->dialog->nextOpen.clear();
    });
  }
  c.recentMenu->setEnabled(n > 0);
}

namespace {

// The state changes a user waits for without watching the bar: the heater
// ready, a sweep at its end, a quick test done, a ramp or sweep stopped by a
// link fault. Each sweep point and each step of the ramp is not one.
bool IsStatusAnnouncement(const QString& before, const QString& now) {
  if (before.isEmpty()) return false;  // the first text at the start
  if (now == "heater on, ready") return true;
  if (now.startsWith("sweep finished") || now.startsWith("sweep stopped") || now.startsWith("heater ramp stopped"))
    return true;
  // The caller asks only after the text has changed, so whatever follows a running quick test
  // means that it has ended.
  return before == "quick test running";
}

// Tells assistive tools of a state change. The description change the label
// already sent is what every bridge reports; the alert asks for it to be
// spoken, and newer Qt versions have an announcement of its own.
void AnnounceStatus(QLabel* label, const QString& text) {
  // With no assistive tool listening there is nobody to tell, and the events are not built.
  if (!QAccessible::isActive()) return;
  QAccessibleEvent alert(label, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent announcement(label, text);
  QAccessible::updateAccessibility(&announcement);
#else
  (void)text;
#endif
}

}  // namespace

void MainWindow::updateStatus() {
  // Once closing has begun the labels are left alone.
  if (!chrome_ || close_.begun()) return;
  Chrome& c = *chrome_;
  auto& app = program_.app;
  // A file the dialog handed out and that now exists was opened or saved.
  if (c.dialog && c.dialog->handedOut != c.dialogSeen) {
    // Marked as seen before the checks, so each file handed out is looked at once.
    c.dialogSeen = c.dialog->handedOut;
    const std::string& path = c.dialog->lastPath;
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as not existing.
    if (std::filesystem::exists(path, ec)) {
      // Only a save changes the "Saved" label, while a set-up joins the recent list whether it was
      // opened or saved.
      if (c.dialog->lastWasSave) program_.lastFileSaved = path;
      if (IsSetupFilter(c.dialog->lastFilter)) rememberSetup(QString::fromStdString(path));
    }
  }
  // A label named for what it shows gives its text as the description, so a
  // screen reader hears "State" and what the state is.
  auto set = [](QLabel* l, const QString& text) {
    // The result tells the caller whether the text is new. Unchanged text is not set again, which
    // spares screen readers a notice on each push.
    if (l->text() == text) return false;
    l->setText(text);
    l->setAccessibleDescription(text);
    return true;
  };
  // Must be read before set() overwrites the label, since the announcement depends on the old and
  // the new text.
  const QString stateBefore = c.state->text();
  const int port = app.st.cal.intCOMport;
  set(c.instrument, program_.options().simulator
                        ? QString("simulated instrument")
                        : QString("Com Port %1 (%2)").arg(port).arg(QString::fromStdString(DeviceForPort(port))));
  set(c.supply, app.st.dblVsupMeas > 0 ? QString("Supply %1 V").arg(QString::fromStdString(FieldText(
                                             Decimals(app.st.dblVsupMeas, 2))))
                                       : QString("Supply not measured"));
  const QString state = QString::fromStdString(StatusStateText(app, c.statusWatch));
  // set() stands first because it also does the update; with the test in front, unannounced states
  // would never reach the label.
  if (set(c.state, state) && IsStatusAnnouncement(stateBefore, state)) AnnounceStatus(c.state, state);
  UpdateProtectionStatus(this, program_);
  // Where the plot's cursor is, in words; spoken as the arrow keys move it.
  const QString tip = QString::fromStdString(app.st.cursor.strTip);
  // Again set() comes first. The position is spoken only while the plot has the focus, so changes
  // made from elsewhere do not interrupt the user.
  if (set(c.cursor, tip) && !tip.isEmpty() && plot_->hasFocus()) AnnounceStatus(c.cursor, tip);
  set(c.lastFile, program_.lastFileSaved.empty()
                      ? QString()
                      : "Saved " + QFileInfo(QString::fromStdString(program_.lastFileSaved)).fileName());
  c.lastFile->setToolTip(QString::fromStdString(program_.lastFileSaved));
}

void MainWindow::saveWindowPlace() {
  if (!program_.options().rememberWindow) return;
  auto s = SettingsOf(program_.options());
  s->setValue("mainWindow/geometry", saveGeometry());
  s->setValue("recentSetups", chrome_->recent);
}

QString MainWindow::aboutText() const {
  // qVersion() is the Qt library running now and QT_VERSION_STR the one compiled against; with a
  // shared Qt they can differ.
  return QString("<b>Kelvaro V6.1</b> control program<br>"
                 "Program %1, Qt %2 (built with %3), ALGLIB %4")
      .arg(PROJECT_VERSION_TEXT, qVersion(), QT_VERSION_STR, ALGLIB_VERSION_TEXT);
}

void MainWindow::showFirstSession() {
  // The dialog is built on first use and found again by name later, so reopening brings back the
  // same window. It is shown without blocking the main window.
  auto* w = findChild<QDialog*>("frmFirstSession");
  if (!w) {
    w = new QDialog(this);
    w->setObjectName("frmFirstSession");
    w->setWindowTitle("Kelvaro - a first session");
    w->setAccessibleName("A first session");
    auto* text = new QTextBrowser(w);
    text->setObjectName("txtFirstSession");
    text->setAccessibleName("A first session");
    text->setOpenExternalLinks(false);
    text->setMarkdown(FirstSessionText());
    auto* lay = new QVBoxLayout(w);
    lay->addWidget(text);
    w->resize(640, 560);
  }
  w->show();
  w->raise();
}

bool MainWindow::catchEscape(QObject*, QEvent* e) {
  if (e->type() != QEvent::KeyPress || close_.begun() || !chrome_) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  const int state = program_.app.st.intMeasStat;
  // Esc is taken only inside the measurement loop while measuring or heating. At other times it
  // passes on and keeps its usual meaning, such as closing a dialog.
  if (k->key() != Qt::Key_Escape || !InMeasurementLoop(program_.app) || (state != kMeasuring && state != kHeating))
    return false;
  act([this] { CmdMeasStop_Click(program_.app); });
  // True reports the key as used, so that one press does not also act on the window that has the
  // focus.
  return true;
}

}  // namespace kelvaro::qt
