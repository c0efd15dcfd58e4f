// SPDX-License-Identifier: GPL-3.0-or-later
// The main window around its design: resizing, zoom and pan, menus and shortcuts,
// the status bar, copy and print, the place kept across runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QBackingStore>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>
#include <cstdio>
#include <map>
#include <memory>

#include "common/number_text.h"
#include "windows/setup_file_window_logic.h"
#include "main_window_harness.h"
#include "windows/measure_controls.h"
#include "qt/qimage_canvas.h"
#include "support/family_fixture.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

QRect Geometry(Harness& h, const char* name) {
  QWidget* w = h.find(name);
  return w ? QRect(w->mapTo(h.window(), QPoint(0, 0)), w->size()) : QRect();
}

TEST(MainWindowResize, PlotTakesTheRoomAndTheFramesKeepTheirSize) {
  Harness h;
  // A real sweep on the simulator: heater on, three curves.
  h.type("txtVar2", "100 150 200");
  h.enter("txtVar2");
  h.click("cmdMeasStart");
  h.click("cmdMeasStart");
  Pump();
  ASSERT_GT(h.app().st.mx(30, 0), 0) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
  auto* w = h.window();
  const QSize least = w->designSize();
  EXPECT_EQ(w->minimumSize(), least);
  EXPECT_EQ(w->size(), least);
  EXPECT_EQ(w->plot()->size(), QSize(551, 361));
  const double dpr = w->devicePixelRatioF();
  h.screenshot(dpr > 1 ? "main_window_2x.png" : "main_window_default.png");
  const QRect setup = Geometry(h, "frmSetup"), misc = Geometry(h, "frmCommunications");
  const QRect plot = Geometry(h, "picScreen"), y1 = Geometry(h, "cboY1Var"), keep = Geometry(h, "chkKeepPlot");

  w->resize(1920, 1200);
  Pump();
  const QSize grow(1920 - least.width(), 1200 - least.height());
  EXPECT_EQ(Geometry(h, "frmSetup"), setup);
  EXPECT_EQ(Geometry(h, "frmCommunications"), misc);
  EXPECT_EQ(Geometry(h, "picScreen").size(), plot.size() + grow);
  // The graph settings stay under the plot, in their order.
  EXPECT_GT(Geometry(h, "cboY1Var").top(), Geometry(h, "picScreen").bottom());
  EXPECT_EQ(Geometry(h, "cboY1Var").top() - y1.top(), grow.height());
  EXPECT_EQ(Geometry(h, "chkKeepPlot").top() - Geometry(h, "cboY1Var").top(), keep.top() - y1.top());
  EXPECT_LE(Geometry(h, "frmGraph").right(), 1920);
  EXPECT_LE(Geometry(h, "frmGraph").bottom(), 1200 - h.find("statusBar")->height());
  // The picture is drawn anew at the new size, markers at their old size.
  auto* canvas = h.program->plotCanvas();
  EXPECT_EQ(canvas->logicalSize(), plot.size() + grow);
  EXPECT_EQ(canvas->image().size(), (plot.size() + grow) * dpr);
  if (dpr == 1) h.screenshot("main_window_maximised.png");

  // Never smaller than designed.
  w->resize(400, 300);
  Pump();
  EXPECT_EQ(w->size(), least);
  EXPECT_EQ(canvas->logicalSize(), QSize(551, 361));
}

// During a sweep only the changed part of the plot is repainted; what the
// screen shows must still be the whole picture, point by point and at the
// end, also after a resize.
TEST(PlotView, TheScreenShowsThePictureWhileOnlyChangesAreRepainted) {
  Harness h;
  auto* w = h.window();
  auto* canvas = h.program->plotCanvas();
  // At a pixel ratio like 1.5 the plot's last device row and column are
  // shared with what lies beside it: left out.
  auto edge = [w] { return w->devicePixelRatioF() == std::floor(w->devicePixelRatioF()) ? 0 : 1; };
  // What the window holds to show, cut to the plot (in device pixels).
  auto onScreen = [&] {
    QWidget* plot = h.find("picScreen");
    QPaintDevice* store = w->backingStore()->paintDevice();
    if (store->devType() != QInternal::Image) return QImage();
    const QImage& all = *static_cast<QImage*>(store);
    const double dpr = w->devicePixelRatioF();
    const QRect at(plot->mapTo(w, QPoint(0, 0)) * dpr, plot->size() * dpr);
    return all.copy(at.adjusted(0, 0, -edge(), -edge())).convertToFormat(QImage::Format_RGB32);
  };
  auto picture = [&] {
    const QImage& img = canvas->image();
    return img.copy(0, 0, img.width() - edge(), img.height() - edge()).convertToFormat(QImage::Format_RGB32);
  };
  int checked = 0, differing = 0;
  auto draw = h.app().drawPicture;
  h.app().drawPicture = [&](App& a) {
    draw(a);
    if (a.st.intMeasStat == kMeasuring && a.picture.liveRows % 7 == 3) {
      Pump();
      ++checked;
      if (onScreen() != picture()) ++differing;
    }
  };
  h.type("txtVar2", "100 150 200");
  h.enter("txtVar2");
  h.click("cmdMeasStart");
  h.click("cmdMeasStart");
  Pump();
  EXPECT_GT(checked, 3);
  EXPECT_EQ(differing, 0) << "of " << checked;
  EXPECT_TRUE(onScreen() == picture());
  w->resize(1400, 900);
  Pump();
  EXPECT_TRUE(onScreen() == picture());
}

TEST(MainWindowResize, SizeAndPlaceAreKeptAcrossRuns) {
  test::TempDir dir;
  auto settings = dir.path() / "kelvaro.conf";
  auto run = [&](const std::function<void(MainWindow&)>& with) {
    test_support::Qapp();
    test::VirtualClock clock;
    test::MessageRecorder msg;
    ProgramOptions o;
    o.simulator = true;
    o.clock = &clock;
    o.messages = &msg;
    o.workDir = dir.path();
    o.rememberWindow = true;
    o.settingsFile = settings;
    Program p(o);
    p.start();
    Pump();
    with(*p.mainWindow());
    p.mainWindow()->close();
    Pump();
  };
  run([](MainWindow& w) {
    w.resize(1500, 1000);
    Pump();
  });
  run([](MainWindow& w) { EXPECT_EQ(w.size(), QSize(1500, 1000)); });
}

// A mouse event on the plot at a place given in plot units (0..1000 across
// the square).
void PlotMouse(PlotView* plot, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF px((at.x() + 200) * plot->width() / 1500.0, (1200 - at.y()) * plot->height() / 1400.0);
  QMouseEvent e(type, px, plot->mapToGlobal(px), button, held, mods);
  QCoreApplication::sendEvent(plot, &e);
}

struct Zoom : ::testing::Test {
  void SetUp() override {
    test::FillFamily(h.app(), test::Family{});
    h.app().st.graph.dblXmaxLimit = 300;  // the family's Va range
    Redraw(h.app());
    Pump();
  }
  // A press, a move and a release on the plot at two places.
  void drag(QPointF from, QPointF to, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    auto* plot = h.window()->plot();
    PlotMouse(plot, QEvent::MouseButtonPress, from, button, button, mods);
    PlotMouse(plot, QEvent::MouseMove, to, Qt::NoButton, button, mods);
    PlotMouse(plot, QEvent::MouseButtonRelease, to, button, Qt::NoButton, mods);
    Pump();
  }
  Harness h;
  GraphSettings& g = h.app().st.graph;
};

TEST_F(Zoom, RectangleSwitchesToManualWithItsLimitsAndResetRestores) {
  const double x0 = g.dblXmin, x1 = g.dblXmax, y1max = g.dblY1max;
  ASSERT_LT(x0, x1);
  // Both ways of dragging: right button, and Ctrl with the left.
  for (auto [button, mods] : {std::pair{Qt::RightButton, Qt::KeyboardModifiers(Qt::NoModifier)},
                              std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
    drag({500, 500}, {250, 1000}, button, mods);  // the second quarter of X, the upper half of Y1
    EXPECT_EQ(g.intXScale, 1);
    EXPECT_EQ(g.intY1Scale, 1);
    EXPECT_EQ(h.find<QComboBox>("cboXScale")->currentIndex(), 1);
    // 75..150 V and 8.75..17.5 mA, widened to whole steps of 10 V and 1 mA.
    ASSERT_EQ(x0, 0);
    ASSERT_EQ(x1, 300);
    ASSERT_EQ(y1max, 17.5);
    EXPECT_EQ(g.dblXmin, 70);
    EXPECT_EQ(g.dblXmax, 150);
    EXPECT_EQ(g.intXmajor, 8);
    EXPECT_EQ(g.dblY1min, 8);
    EXPECT_EQ(g.dblY1max, 18);
    EXPECT_EQ(g.intY1major, 10);
    EXPECT_EQ(h.find<QLineEdit>("txtXmax")->text().toStdString(), FieldText(g.dblXmax));
    EXPECT_FALSE(h.app().st.cursor.blnCursor) << "a zoom drag is not a cursor click";
    h.window()->resetZoom();
    Pump();
    EXPECT_EQ(g.intXScale, 0);
    EXPECT_EQ(g.intY1Scale, 0);
    EXPECT_DOUBLE_EQ(g.dblXmax, x1);
    EXPECT_DOUBLE_EQ(g.dblY1max, y1max);
  }
  // A slip of the mouse zooms nothing.
  drag({500, 500}, {503, 498}, Qt::RightButton);
  EXPECT_EQ(g.intXScale, 0);
}

TEST_F(Zoom, WheelZoomsAboutThePointerAndDoubleRightClickRestores) {
  const double x0 = g.dblXmin, x1 = g.dblXmax;
  const double under = x0 + (x1 - x0) / 4;
  auto* plot = h.window()->plot();
  const QPointF at((250.0 + 200) * plot->width() / 1500.0, (1200 - 500.0) * plot->height() / 1400.0);
  QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(plot, &wheel);
  Pump();
  EXPECT_EQ(g.intXScale, 1);
  // About 4/5 of the range on readable limits (0..240 becomes 0..250 in
  // steps of 50); the value under the pointer stays within half a step.
  EXPECT_EQ(g.dblXmin, 0);
  EXPECT_EQ(g.dblXmax, 250);
  EXPECT_EQ(g.intXmajor, 5);
  EXPECT_NEAR(g.dblXmin + 0.25 * (g.dblXmax - g.dblXmin), under, 25);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, plot->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(plot, &dbl);
  Pump();
  EXPECT_EQ(g.intXScale, 0);
  EXPECT_DOUBLE_EQ(g.dblXmax, x1);
}

TEST(Pan, MiddleOrShiftDragPansLiveAndLeavesTheCursorWhereItIs) {
  // A real sweep on the simulator, so that the clicks, which commit the
  // fields, find the set-up they show: Vg -10..0 V, three curves.
  Harness h;
  h.type("txtVar2", "100 150 200");
  h.enter("txtVar2");
  h.click("cmdMeasStart");
  h.click("cmdMeasStart");
  Pump();
  ASSERT_GT(h.app().st.mx(30, 0), 0) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
  GraphSettings& g = h.app().st.graph;
  const double x0 = g.dblXmin, x1 = g.dblXmax, y0 = g.dblY1min, y1 = g.dblY1max;
  ASSERT_EQ(g.intXScale, 0);
  auto* plot = h.window()->plot();
  const auto& cursor = h.app().st.cursor;
  for (auto [button, mods] : {std::pair{Qt::MiddleButton, Qt::KeyboardModifiers(Qt::NoModifier)},
                              std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    // A plain left click places the cursor on the plot.
    h.click(plot, plot->rect().center());
    ASSERT_TRUE(cursor.blnCursor);
    ASSERT_NE(cursor.intCursorAxis, 0) << "the click found a curve";
    const double cv = cursor.dblCursorV, cy = cursor.dblCursorY;

    // Grab the picture and carry it right and down in two steps: the axes
    // follow at every step, towards smaller X and larger Y.
    PlotMouse(plot, QEvent::MouseButtonPress, {500, 500}, button, button, mods);
    EXPECT_EQ(plot->cursor().shape(), Qt::ClosedHandCursor);
    const int paints = plot->paints();
    PlotMouse(plot, QEvent::MouseMove, {550, 450}, Qt::NoButton, button, mods);
    Pump();
    EXPECT_EQ(g.intXScale, 1);
    EXPECT_EQ(g.intY1Scale, 1);
    EXPECT_NEAR(g.dblXmin, x0 - (x1 - x0) / 20, 1e-6);
    EXPECT_GT(plot->paints(), paints) << "the picture follows the drag";
    PlotMouse(plot, QEvent::MouseMove, {600, 400}, Qt::NoButton, button, mods);
    PlotMouse(plot, QEvent::MouseButtonRelease, {600, 400}, button, Qt::NoButton, mods);
    Pump();
    EXPECT_NE(plot->cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_NEAR(g.dblXmin, x0 - (x1 - x0) / 10, 1e-6);
    EXPECT_NEAR(g.dblXmax, x1 - (x1 - x0) / 10, 1e-6);
    EXPECT_NEAR(g.dblY1min, y0 + (y1 - y0) / 10, 1e-6);
    EXPECT_EQ(h.find<QComboBox>("cboY1Scale")->currentIndex(), 1);
    EXPECT_EQ(h.find<QLineEdit>("txtXmin")->text().toStdString(), FieldText(g.dblXmin));
    // The pan did not place the cursor anew: its mark moved with the
    // picture and stays on the point it was put on.
    EXPECT_TRUE(cursor.blnCursor);
    EXPECT_EQ(cursor.dblCursorV, cv);
    EXPECT_EQ(cursor.dblCursorY, cy);
    EXPECT_EQ(cursor.intCursorX, std::lround((cv - g.dblXmin) * 1000 / (g.dblXmax - g.dblXmin)));
    EXPECT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
    if (button == Qt::MiddleButton) h.screenshot("main_window_panned.png");
    h.window()->resetZoom();
    Pump();
    EXPECT_EQ(g.intXScale, 0);
    EXPECT_DOUBLE_EQ(g.dblXmin, x0);
    EXPECT_DOUBLE_EQ(g.dblY1max, y1);
  }

  // Shift and the arrow keys on the focused plot pan by a tenth; where an
  // axis is at its limit nothing changes, not even the scaling mode.
  plot->setFocus(Qt::MouseFocusReason);
  auto shifted = [plot](int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier);
    QCoreApplication::sendEvent(plot, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ShiftModifier);
    QCoreApplication::sendEvent(plot, &release);
    Pump();
  };
  shifted(Qt::Key_Down);
  EXPECT_EQ(g.intXScale, 0) << "Y1 is at its minimum already";
  EXPECT_DOUBLE_EQ(g.dblY1min, y0);
  shifted(Qt::Key_Left);
  EXPECT_EQ(g.intXScale, 1);
  EXPECT_NEAR(g.dblXmin, x0 - (x1 - x0) / 10, 1e-9);
  shifted(Qt::Key_Up);
  EXPECT_NEAR(g.dblY1min, y0 + (y1 - y0) / 10, 1e-9);
  // A plain left click still moves the cursor.
  h.click(plot, QPoint(plot->width() * 3 / 5, plot->height() / 2));
  EXPECT_TRUE(cursor.blnCursor);
  EXPECT_NEAR(cursor.intCursorX, 0.6 * 1500 - 200, 3);

  // Wheel in over the steep part of the curves, put the cursor on one and
  // carry the picture a little: short labels, the mark on its curve.
  h.window()->resetZoom();
  Pump();
  auto* view = h.window()->plot();
  auto wheelAt = [&](QPointF u) {
    const QPointF at((u.x() + 200) * view->width() / 1500.0, (1200 - u.y()) * view->height() / 1400.0);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    Pump();
  };
  for (int i = 0; i < 3; ++i) wheelAt({950, 50});
  const QPointF on((780.0 + 200) * view->width() / 1500.0, (1200 - 300.0) * view->height() / 1400.0);
  h.click(view, on.toPoint());
  ASSERT_TRUE(cursor.blnCursor);
  PlotMouse(view, QEvent::MouseButtonPress, {500, 500}, Qt::MiddleButton, Qt::MiddleButton);
  PlotMouse(view, QEvent::MouseMove, {470, 480}, Qt::NoButton, Qt::MiddleButton);
  PlotMouse(view, QEvent::MouseButtonRelease, {470, 480}, Qt::MiddleButton, Qt::NoButton);
  Pump();
  EXPECT_EQ(g.intXScale, 1);
  for (const char* box : {"txtXmin", "txtXmax", "txtY1min", "txtY1max"})
    EXPECT_LE(h.find<QLineEdit>(box)->text().size(), 6) << box << " " << h.find<QLineEdit>(box)->text().toStdString();
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  h.screenshot("main_window_zoomed.png");
}

std::string Shell(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p.get())) out += buf;
  return out;
}

// With the plot focused the arrow keys walk the cursor over the measured
// points, and the status bar says where it is in words, as the picture does.
TEST(PlotKeys, ArrowsWalkTheCursorAndTheStatusBarReadsIt) {
  Harness h;
  h.type("txtVar2", "100 150 200");
  h.enter("txtVar2");
  h.click("cmdMeasStart");
  h.click("cmdMeasStart");
  Pump();
  ASSERT_GT(h.app().st.mx(30, 0), 0) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
  auto* plot = h.window()->plot();
  auto* readOut = h.find<QLabel>("lblStatusCursor");
  EXPECT_EQ(readOut->accessibleName(), "Cursor");
  EXPECT_TRUE(readOut->text().isEmpty());
  plot->setFocus(Qt::TabFocusReason);
  auto press = [&](int key) {
    h.key(plot, key);
    Pump();
    return readOut->text().toStdString();
  };
  // The first press puts it on the first point of the first curve.
  EXPECT_EQ(press(Qt::Key_Right).rfind("Va 100 V: Vg -10.00 V, Ia ", 0), 0u) << readOut->text().toStdString();
  std::string last;
  for (int i = 0; i < 12; ++i) last = press(Qt::Key_Right);
  EXPECT_EQ(last.rfind("Va 100 V: Vg 0.00 V, Ia ", 0), 0u) << last;
  EXPECT_EQ(press(Qt::Key_Up).rfind("Va 150 V: Vg 0.00 V, Ia ", 0), 0u) << readOut->text().toStdString();
  EXPECT_EQ(press(Qt::Key_Down).rfind("Va 100 V: Vg 0.00 V, Ia ", 0), 0u) << readOut->text().toStdString();
  EXPECT_EQ(readOut->accessibleDescription(), readOut->text());
  // The picture holds the same read-out, and the axes did not move.
  EXPECT_EQ(h.app().st.cursor.strTip, readOut->text().toStdString());
  EXPECT_EQ(h.app().st.graph.intXScale, 0);
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  h.screenshot("main_window_keyboard_cursor.png");
}

TEST(MainWindowKeys, ShortcutsReachTheirButtons) {
  Harness h;
  auto* w = h.window();
  // Ctrl+S: Save Setup through the shared dialog.
  h.dialog.paths.push_back((h.dir.path() / "a.kvs").string());
  QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
  Pump();
  EXPECT_TRUE(std::filesystem::exists(h.dir.path() / "a.kvs"));
  ASSERT_FALSE(h.dialog.filters.empty());
  EXPECT_EQ(h.dialog.filters.back(), kSetupFileFilter);
  EXPECT_EQ(h.find<QLabel>("lblStatusFile")->text(), "Saved a.kvs");
  // ... which is now a recent set-up.
  auto* recent = w->findChild<QAction*>("mnuRecent1");
  ASSERT_TRUE(recent);
  EXPECT_TRUE(recent->text().contains("a.kvs"));
  // Ctrl+O asks for a set-up to open.
  const auto asked = h.dialog.filters.size();
  QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
  Pump();
  EXPECT_EQ(h.dialog.filters.size(), asked + 1);
  // F5: heater on, then the sweep (its button's caption says which).
  QTest::keyClick(w, Qt::Key_F5);
  Pump();
  EXPECT_EQ(h.app().st.intMeasStat, kReady) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
  EXPECT_EQ(h.find<QLabel>("lblStatusInstrument")->text().isEmpty(), false);
  EXPECT_TRUE(h.find<QLabel>("lblStatusSupply")->text().startsWith("Supply ")) << "the ping's supply voltage";
  // Ctrl+P: the plot printed (here into a PDF) as one page.
  auto pdf = (h.dir.path() / "print.pdf").string();
  w->choosePrinter = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
  Pump();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (!Shell("command -v pdfinfo").empty()) {
    EXPECT_NE(Shell("pdfinfo '" + pdf + "'").find("Pages:           1\n"), std::string::npos);
  }
  // Ctrl+C in the plot: the picture on the clipboard; in a box it stays text.
  QApplication::clipboard()->clear();
  w->plot()->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(w->plot(), Qt::Key_C, Qt::ControlModifier);
  Pump();
  EXPECT_EQ(QApplication::clipboard()->image().size(), w->plot()->size() * w->plot()->devicePixelRatioF());
  QApplication::clipboard()->clear();
  auto* title = h.find<QLineEdit>("txtTitle");
  title->setFocus(Qt::MouseFocusReason);
  title->selectAll();
  QTest::keyClick(title, Qt::Key_C, Qt::ControlModifier);
  Pump();
  EXPECT_TRUE(QApplication::clipboard()->image().isNull());
  EXPECT_EQ(QApplication::clipboard()->text(), title->text());
  // Ctrl+Q closes the program's window.
  QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
  Pump();
  EXPECT_FALSE(w->isVisible());
}

// Store, Clear, Library and Save to Library, far down the Tab order, have
// keys of their own that work from a box too; each reaches its own button.
TEST(MainWindowKeys, PlotAndLibraryButtonsHaveKeys) {
  Harness h;
  h.click("cmdMeasStart");
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady);
  const struct {
    const char* button;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } keys[] = {{"cmdStore", Qt::Key_T, Qt::ControlModifier},
              {"cmdClear", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier},
              {"cmdLibrary", Qt::Key_L, Qt::ControlModifier},
              {"cmdSaveLibrary", Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier}};
  std::map<std::string, int> clicks;
  for (const auto& k : keys) {
    auto* b = h.find<QAbstractButton>(k.button);
    ASSERT_TRUE(b && b->isEnabled()) << k.button;
    // Only the count: what the buttons open is tested with their windows.
    QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(b, &QAbstractButton::clicked, [&clicks, n = std::string(k.button)] { ++clicks[n]; });
  }
  auto* title = h.find<QLineEdit>("txtTitle");
  const QString typed = title->text();
  for (const auto& k : keys) {
    SCOPED_TRACE(k.button);
    title->setFocus(Qt::MouseFocusReason);
    Pump();
    const auto before = clicks;
    QTest::keyClick(title, k.key, k.mods);
    Pump();
    EXPECT_EQ(clicks[k.button], before.count(k.button) ? before.at(k.button) + 1 : 1);
    int all = 0;
    for (auto& [n, c] : clicks) all += c;
    int allBefore = 0;
    for (auto& [n, c] : before) allBefore += c;
    EXPECT_EQ(all, allBefore + 1) << "one key, one button";
  }
  EXPECT_EQ(title->text(), typed) << "the keys do not type into the box";
}

TEST(MainWindowKeys, EscapeStopsASweepFromAnotherWindowAndTheStatusFollows) {
  Harness h;
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady);
  // The debug window has the keys while the sweep runs.
  h.click("cmdDebugCom");
  QWidget* other = h.program->window("frmCom");
  ASSERT_TRUE(other);
  int points = 0;
  QString during;
  std::string bar;
  auto draw = h.app().drawPicture;
  h.app().drawPicture = [&](App& a) {
    draw(a);
    if (a.st.intMeasStat != kMeasuring || ++points != 3) return;
    h.program->pushAll();
    during = h.find<QLabel>("lblStatusState")->text();
    bar = a.ui.Form1.ProgressBar1.text;
    QTest::keyClick(other, Qt::Key_Escape);
  };
  h.click("cmdMeasStart");
  Pump();
  // The same count as the bar's text, with the heater.
  EXPECT_EQ(bar.substr(0, 5), "3 of ");
  EXPECT_EQ(during.toStdString().rfind("heater on, sweep " + bar + " points", 0), 0u) << during.toStdString();
  EXPECT_EQ(h.app().st.intMeasStat, kReady);
  EXPECT_LT(points, 10) << "the sweep ran on after Esc";
  EXPECT_EQ(h.find<QLabel>("lblStatusState")->text(), "heater on, ready");
  // Esc while idle is left to the windows (a dialog closes with it).
  EXPECT_TRUE(other->isVisible());
}

}  // namespace
}  // namespace kelvaro::qt
