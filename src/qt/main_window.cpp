// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "graph/derived_traces.h"
#include "graph/draw_picture.h"
#include "graph/overlays.h"
#include "windows/graph_window_logic.h"
#include "measure/measurement_run.h"
#include "measure/measurement_setup.h"
#include "qt/desktop_scale.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "qt/program.h"
#include "qt/main_window_chrome.h"
#include "qt/qimage_canvas.h"
#include "windows/main_window_logic.h"
#include "windows/startup.h"

namespace kelvaro::qt {
namespace {

// "MS Sans Serif" where it exists, otherwise a plain sans serif of the desktop.
QFont FormFont(double points, bool bold = false) {
  QFont f;
  f.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// Names a screen reader says for the controls whose caption does not.
const char* AccessibleNameOf(const std::string& name) {
  static const std::pair<const char*, const char*> names[] = {
      {"cboMeasType", "Measurement type"},
      {"txtNameVar1", "X variable"},
      {"txtMeasStart", "Var1 Start"},
      {"txtMeasStop", "Var1 Stop"},
      {"txtMeasNintv", "Var1 Nintervals"},
      {"chkMeasLog", "Var1 log"},
      {"txtVar2", "Stepping values"},
      {"txtConst1", "Const1"},
      {"txtConst2", "Const2"},
      {"cboIaRange", "Ia range"},
      {"cboIsRange", "Is range"},
      {"cboAverage", "Average"},
      {"cboCompliance", "Compliance"},
      {"txtDelay", "Delay"},
      {"ProgressBar1", "Progress"},
      {"lblRemaining", "Time left"},
      {"chkExtVheat", "Ext. heater supply"},
      {"txtVheat", "Ext. heater supply voltage"},
      {"cboXScale", "X scale"},
      {"txtXmin", "X min"},
      {"txtXmax", "X max"},
      {"txtXmajor", "X ticks"},
      {"lblXUnit", "X unit"},
      {"cboY1Var", "Y1 variable"},
      {"cboY2Var", "Y2 variable"},
      {"cboY1Marker", "Y1 marker"},
      {"cboY2Marker", "Y2 marker"},
      {"cboY1Line", "Y1 line"},
      {"cboY2Line", "Y2 line"},
      {"cboY1Scale", "Y1 scale"},
      {"cboY2Scale", "Y2 scale"},
      {"txtY1min", "Y1 min"},
      {"txtY1max", "Y1 max"},
      {"txtY1major", "Y1 ticks"},
      {"txtY2min", "Y2 min"},
      {"txtY2max", "Y2 max"},
      {"txtY2major", "Y2 ticks"},
      {"lblY1Unit", "Y1 unit"},
      {"lblY2Unit", "Y2 unit"},
      {"txtTitle", "Title"},
      {"optTitleTop", "Title location top"},
      {"optTitleGraph", "Title location graph"},
      {"optTitleOff", "Title location off"},
      {"txtDegree", "Poly Degree"},
      {"txtPmax", "Pmax"},
      {"picScreen", "Plot"},
  };
  for (auto& [n, a] : names)
    if (name == n) return a;
  // Null tells Control to use the caption instead.
  return nullptr;
}

// A control of the window; a screen reader says its caption unless the
// table above names it.
template <class W>
W* Control(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& text = {}) {
  auto* widget = Place<W>(parent, name, {x, y, w, h});
  // Decided at compile time, because combo boxes and progress bars have no setText and the
  // template would not compile for them.
  if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QAbstractButton, W> ||
                std::is_base_of_v<QLineEdit, W>) {
    if (!text.isEmpty()) widget->setText(text);
  }
  const char* acc = AccessibleNameOf(name);
  // Where there is neither a table entry nor a text the name stays empty, and the end of build
  // fills it from the caption in the control data.
  widget->setAccessibleName(acc ? QString(acc) : text);
  return widget;
}

// A static heading; its text is its accessible name.
QLabel* Heading(QWidget* parent, const char* name, int x, int y, int w, const QString& text,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = Control<QLabel>(parent, name, x, y, w, 18, text);
  l->setAlignment(align);
  return l;
}

// Right-aligned unless told otherwise, as suits the numbers most boxes hold; the names, the title
// and the list of stepping values ask for left.
QLineEdit* Box(QWidget* parent, const char* name, int x, int y, int w, bool right = true) {
  auto* b = Control<QLineEdit>(parent, name, x, y, w, 22);
  if (right) b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return b;
}

QComboBox* List(QWidget* parent, const char* name, int x, int y, int w) {
  auto* c = Control<QComboBox>(parent, name, x, y, w, 22);
  c->setEditable(false);
  return c;
}

}  // namespace

// ---- picScreen ----------------------------------------------------------------

PlotView::PlotView(QWidget* parent, std::function<const QImage*()> image) : QWidget(parent), image_(std::move(image)) {
  setObjectName("picScreen");
  setAccessibleName("Plot");
  // Taking the focus on a click commits a box being edited before the plot
  // reacts, as for every other control. Tab reaches it too: the keys pan,
  // zoom and reset it.
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background first, so paintEvent has to cover the exposed area itself,
  // with the picture or with white.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(QImageCanvas::kWidth, QImageCanvas::kHeight);
  resize(QImageCanvas::kWidth, QImageCanvas::kHeight);
}

QPointF PlotView::toUser(QPointF pixel, QSize size) {
  // Maps the widget, whatever its size, to x from -200 to 1300 and y from 1200 at the top to -200
  // at the bottom. On a widget of 750 x 700 the pixel (375, 350) gives x = -200 + 375 * 2 = 550
  // and y = 1200 - 350 * 2 = 500. A size of zero counts as 1 to avoid dividing by it.
  double w = size.width() > 0 ? size.width() : 1, h = size.height() > 0 ? size.height() : 1;
  return {-200.0 + pixel.x() * 1500.0 / w, 1200.0 - pixel.y() * 1400.0 / h};
}

QRect PlotView::toWidget(QRect device) const {
  if (device.isEmpty()) return {};
  // Device pixels rarely fall on whole widget pixels, so the area is rounded outwards and widened
  // by one. At a ratio of 1.5 the device span 10 to 20 becomes 6.67 to 13.33, then 6 to 14, and at
  // last 5 to 15.
  const double dpr = devicePixelRatioF();
  return QRectF(device.x() / dpr, device.y() / dpr, device.width() / dpr, device.height() / dpr)
      .toAlignedRect()
      .adjusted(-1, -1, 1, 1);
}

void PlotView::showChanges() {
  // With a damage source just the changed part is repainted, and nothing at all when that part is
  // empty; without one the whole plot is.
  if (takeDamage) {
    const QRect r = toWidget(takeDamage());
    if (!r.isEmpty()) update(r);
  } else {
    update();
  }
}

void PlotView::paintEvent(QPaintEvent* e) {
  ++paints_;
  QPainter p(this);
  // Asked for at each paint and not kept, since the canvas may have been resized and its image
  // replaced in between.
  const QImage* img = image_ ? image_() : nullptr;
  if (img && !img->isNull()) {
    const double dpr = devicePixelRatioF();
    if (img->size() == size() * dpr) {
      // The picture has the widget's size in device pixels: the part to paint
      // is copied one to one.
      const QRect r = e->rect();
      p.drawImage(QRectF(r), *img, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    } else {
      // The picture does not match the widget yet, so it is stretched over it until one of the
      // right size has been drawn.
      p.drawImage(QRectF(rect()), *img);
    }
    // What was drawn after the last repaint was asked for is in the picture
    // just painted, but perhaps outside the part painted: asked for as well.
    if (takeDamage) {
      const QRect rest = toWidget(takeDamage());
      // An area wholly inside the region just painted needs no second paint.
      if (!rest.isEmpty() && !e->region().contains(rest)) update(rest);
    }
    // Put off until this paint is over: the handler resizes the canvas and redraws, which would
    // change the image while the painter is still at work on it.
    if (onSurface && (img->size() != size() * devicePixelRatioF())) {
      // The screen's pixel ratio changed under the widget: a new picture next.
      QTimer::singleShot(0, this, [this] { onSurface(size(), devicePixelRatioF()); });
    }
  } else {
    p.fillRect(rect(), Qt::white);
  }
  if (banding_) {
    p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    // Normalized because the drag may run up or to the left, which gives a negative width or
    // height.
    p.drawRect(QRectF(bandFrom_, bandTo_).normalized());
  }
}

void PlotView::resizeEvent(QResizeEvent*) {
  if (onSurface) onSurface(size(), devicePixelRatioF());
}

void PlotView::mousePressEvent(QMouseEvent* e) {
  if (panning_) {
    // Other buttons wait for the pan to end; the pan's own button pressed
    // anew means its release went elsewhere (a window came up in between).
    if (e->button() != panButton_) return e->accept();
    // The old pan is closed and the press then handled below like a fresh one, so it can start a
    // new pan at once.
    endPan();
  }
  // Shift with the left button pans only without Ctrl; with both held the press falls through to
  // the zoom rectangle.
  if (e->button() == Qt::MiddleButton ||
      (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier) &&
       !(e->modifiers() & Qt::ControlModifier))) {
    // A pan, not a cursor click: the cursor stays where it is.
    panning_ = true;
    panButton_ = e->button();
    panLast_ = e->position();
    setCursor(Qt::ClosedHandCursor);
    e->accept();
    return;
  }
  if (e->button() == Qt::RightButton ||
      (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier))) {
    // A zoom rectangle, not a cursor click.
    banding_ = true;
    bandFrom_ = bandTo_ = e->position();
    e->accept();
    return;
  }
  // Remembered so that the release can tell a click begun on the plot from a release that ends
  // something else.
  pressed_ = true;
  QPointF u = toUser(e->position(), size());
  if (onMouseDown) onMouseDown(u.x(), u.y());
  e->accept();
}

void PlotView::mouseMoveEvent(QMouseEvent* e) {
  // The button may have been released where this widget did not hear of it; the move event still
  // shows which buttons are down.
  if (panning_ && !(e->buttons() & panButton_)) endPan();
  if (panning_) {
    // The picture follows the pointer: the axes shift the other way.
    const QPointF by = toUser(panLast_, size()) - toUser(e->position(), size());
    // Each step is measured from the previous position, so the steps add up to the whole drag. On
    // a widget 750 wide a move of 10 pixels to the right gives -20 units in x.
    panLast_ = e->position();
    if (!by.isNull() && onPan) onPan(by);
    e->accept();
    return;
  }
  if (!banding_) return QWidget::mouseMoveEvent(e);
  bandTo_ = e->position();
  update();
}

void PlotView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    // The second press opens no rectangle, and with the flag cleared the release that follows does
    // not zoom again after the reset.
    banding_ = false;
    if (onResetZoom) onResetZoom();
    e->accept();
    return;
  }
  // Qt sends this event in place of the second press, so without the call every other click of a
  // quick series would be lost.
  mousePressEvent(e);
}

void PlotView::wheelEvent(QWheelEvent* e) {
  // One notch is 120 units. A delta of 240 gives two steps and a factor of 0.8 * 0.8 = 0.64, and
  // -120 gives 1 / 0.8 = 1.25. The division drops the remainder, so a delta below one notch counts
  // as no step and is left to the parent.
  const int steps = e->angleDelta().y() / 120;
  if (steps == 0 || !onWheel) return e->ignore();
  // A notch forward shows 4/5 of the range, one back 5/4.
  onWheel(toUser(e->position(), size()), std::pow(0.8, steps));
  e->accept();
}

void PlotView::keyPressEvent(QKeyEvent* e) {
  // Shift as well: "+" needs it on most keyboards.
  if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return QWidget::keyPressEvent(e);
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  // The arrows alone move the cursor over the points: along its curve, or to
  // the curve above or below.
  auto step = [this, e](int points, int curves) {
    if (onCursorKey) onCursorKey(points, curves);
    e->accept();
  };
  QPointF by;
  switch (e->key()) {
    // With Shift they pan, a tenth of the plot square per press.
    case Qt::Key_Left:
      if (!shift) return step(-1, 0);
      by = {-100, 0};
      break;
    case Qt::Key_Right:
      if (!shift) return step(1, 0);
      by = {100, 0};
      break;
    case Qt::Key_Up:
      if (!shift) return step(0, 1);
      by = {0, 100};
      break;
    case Qt::Key_Down:
      if (!shift) return step(0, -1);
      by = {0, -100};
      break;
    case Qt::Key_Home:
      if (onResetZoom) onResetZoom();
      return e->accept();
    // Both keys zoom in, so "+" works with or without Shift where it shares a key with "=".
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
      // About the middle of the picture, as a notch of the wheel there.
      if (onWheel) onWheel(toUser(QPointF(width() / 2.0, height() / 2.0), size()), e->key() == Qt::Key_Minus ? 1.25 : 0.8);
      return e->accept();
    // Keys without a use here must reach the base class, or the parent widgets would not see them.
    default: return QWidget::keyPressEvent(e);
  }
  // Only the shifted arrows get this far; the other cases have returned by now.
  if (onPan) onPan(by);
  e->accept();
}

// A pan can end in a press, a move or a release. They all come here, so that the flag, the button
// and the hand cursor are cleared together.
void PlotView::endPan() {
  panning_ = false;
  panButton_ = Qt::NoButton;
  unsetCursor();
}

void PlotView::mouseReleaseEvent(QMouseEvent* e) {
  if (panning_) {
    // The release of another button is swallowed and the pan goes on.
    if (e->button() == panButton_) endPan();
    e->accept();
    return;
  }
  if (banding_) {
    banding_ = false;
    bandTo_ = e->position();
    update();
    // The corners are passed as they were dragged, start first, so the receiver cannot count on
    // the first being the upper left one.
    if (onZoomRect) onZoomRect(toUser(bandFrom_, size()), toUser(bandTo_, size()));
    e->accept();
    return;
  }
  // A click needs both its press and its release on the plot; dragging off before letting go
  // cancels it.
  bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  pressed_ = false;
  if (click && onClick) onClick();
  e->accept();
}

// ---- Form1 --------------------------------------------------------------------

MainWindow::MainWindow(Program& program) : program_(program) {
  setObjectName("Form1");
  setFont(FormFont(9.75));
  // The order matters. build places the widgets in unscaled pixels and ScaleToDesktop then adjusts
  // them; the binder and connectEvents need the finished widgets, and connectEvents also uses
  // plot_, which build sets.
  build();
  ScaleToDesktop(this);
  buildChrome();
  binder_.attach(this, program_.app.ui.Form1);
  FitCaptions(this);
  connectEvents();
  program_.registerForm("Form1", &binder_);
}

MainWindow::~MainWindow() {
  // The program holds a pointer to binder_, which is about to be destroyed with the window.
  program_.unregisterForm("Form1");
  // The canvas belongs to the program and its callback captures this window, so it must not be
  // called from now on.
  if (auto* c = program_.plotCanvas()) c->onChanged = nullptr;
  // The timer that waits for a running measurement is a child of the window and goes with it, so a
  // shutdown it has not completed is done here.
  if (close_.begun() && !close_.finished()) ShutDown(program_.app);
}

void MainWindow::build() {
  // 14970 x 9420 twips.
  setFixedSize(Tw(14970), Tw(9420));

  // ---- "Measurement Set-Up" ----
  auto* setup = Frame(this, "frmSetup", "Measurement Set-Up", {8, 4, 398, 424});
  Control<QLabel>(setup, "lblSelectMeasType", 10, 22, 250, 18);
  List(setup, "cboMeasType", 10, 42, 378);

  Control<QLabel>(setup, "lblMeasStart", 92, 72, 74, 18)->setAlignment(Qt::AlignCenter);
  Control<QLabel>(setup, "lblMeasStop", 172, 72, 74, 18)->setAlignment(Qt::AlignCenter);
  Control<QLabel>(setup, "lblMeasNsteps", 252, 72, 74, 18)->setAlignment(Qt::AlignCenter);
  Control<QLabel>(setup, "lblMeasLog", 338, 72, 40, 18)->setAlignment(Qt::AlignCenter);
  Control<QLabel>(setup, "lblNameVar1", 10, 93, 78, 18);
  Control<QCheckBox>(setup, "chkMeasLog", 350, 92, 22, 20)->setAccessibleName("Var1 log");

  Control<QLabel>(setup, "lblMeasSteppingVariable", 10, 126, 370, 18);
  Control<QLabel>(setup, "lblNameVar2", 10, 147, 78, 18);
  Box(setup, "txtVar2", 92, 145, Tw(4335), false);

  Control<QLabel>(setup, "lblMeasConstants", 10, 180, 150, 18);
  Control<QLabel>(setup, "lblNameConst1", 10, 201, 40, 18);
  Box(setup, "txtConst1", 52, 199, 74);
  Control<QLabel>(setup, "lblNameConst2", 146, 201, 40, 18);
  Box(setup, "txtConst2", 188, 199, 74);
  Control<QPushButton>(setup, "cmdPinsOn", 308, 197, 80, 26);

  Control<QLabel>(setup, "lblRange", 10, 240, 80, 18);
  Control<QLabel>(setup, "lblIa", 76, 240, 14, 18);
  List(setup, "cboIaRange", 92, 238, 120);
  Control<QLabel>(setup, "lblIs", 228, 240, 14, 18);
  List(setup, "cboIsRange", 246, 238, 120);
  Control<QLabel>(setup, "lblAverage", 10, 272, 80, 18);
  List(setup, "cboAverage", 92, 270, 120);
  Control<QCheckBox>(setup, "ChkVglow", 246, 270, 120, 22);
  Control<QLabel>(setup, "lblCompliance", 10, 304, 80, 18);
  List(setup, "cboCompliance", 92, 302, 120);
  Control<QLabel>(setup, "lblDelay", 246, 304, 50, 18);
  Box(setup, "txtDelay", 298, 302, 68);

  // On Linux a drop-down list is read out by its value; the label beside it
  // says what it is, through the buddy relation. Lists without a label of
  // their own carry their name as the description too.
  for (auto [label, list] : {std::pair{"lblSelectMeasType", "cboMeasType"}, std::pair{"lblIa", "cboIaRange"},
                             std::pair{"lblIs", "cboIsRange"}, std::pair{"lblAverage", "cboAverage"},
                             std::pair{"lblCompliance", "cboCompliance"}, std::pair{"lblDelay", "txtDelay"}})
    setup->findChild<QLabel*>(label)->setBuddy(setup->findChild<QWidget*>(list));

  Control<QPushButton>(setup, "cmdMeasStart", 10, 340, 180, 40);
  // Lies exactly over the Start button and, being made later, is stacked above it, so the button
  // can be seen only while this label is hidden.
  auto* busy = Control<QLabel>(setup, "lblInProgress", 10, 340, 180, 40);
  busy->setFont(FormFont(13.5));
  busy->setAlignment(Qt::AlignCenter);
  Control<QPushButton>(setup, "cmdMeasStop", 200, 340, 110, 40);
  Control<QCheckBox>(setup, "chkBeep", 322, 350, 70, 22);
  auto* bar = Control<QProgressBar>(setup, "ProgressBar1", 10, 392, 206, 20);
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  bar->setAlignment(Qt::AlignCenter);
  Control<QLabel>(setup, "lblRemaining", 220, 392, 84, 20)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Control<QPushButton>(setup, "cmdQT", 308, 388, 80, 28);

  // The Var1 boxes lie on the window itself, beside the frame's Var1 labels.
  Box(this, "txtMeasStart", 8 + 92, 4 + 91, 74);
  // The 8 and 4 are the frame's own position in the window; adding them puts the box under its
  // heading, which is placed inside the frame. Made after the frame, the boxes are stacked above
  // it.
  Box(this, "txtMeasStop", 8 + 172, 4 + 91, 74);
  Box(this, "txtMeasNintv", 8 + 252, 4 + 91, 74);

  // ---- "Miscellaneous" ----
  auto* misc = Frame(this, "frmCommunications", "Miscellaneous", {8, 434, 398, 186});
  Control<QPushButton>(misc, "cmdDebugCom", 10, 24, 88, 30);
  Control<QPushButton>(misc, "cmdCalibration", 105, 24, 88, 30);
  Control<QPushButton>(misc, "cmdSave", 200, 24, 88, 30);
  Control<QPushButton>(misc, "cmdSavePlot", 295, 24, 93, 30);
  Control<QCheckBox>(misc, "chkExtVheat", 14, 74, 22, 22)->setAccessibleName("Ext. heater supply");
  Control<QLabel>(misc, "lblExtVheat", 36, 76, 150, 18)->setAlignment(Qt::AlignCenter);
  Box(misc, "txtVheat", 196, 74, 70);
  Control<QPushButton>(misc, "cmdModel", 295, 70, 93, 30);
  Control<QPushButton>(misc, "cmdLibrary", 10, 100, 183, 24, "Library");
  Control<QPushButton>(misc, "cmdSaveLibrary", 205, 100, 183, 24, "Save to Library");
  Control<QPushButton>(misc, "cmdOpenSetup", 10, 128, 183, 34);
  Control<QPushButton>(misc, "cmdSaveSetup", 205, 128, 183, 34);

  // ---- "Curve Output" ----
  auto* graph = Frame(this, "frmGraph", "Curve Output", {414, 4, 576, 616});
  // Null without a canvas, for which the plot paints plain white.
  plot_ = new PlotView(graph, [this]() -> const QImage* {
    auto* c = program_.plotCanvas();
    return c ? &c->image() : nullptr;
  });
  plot_->move(12, 22);

  // Axis rows under the plot: name or variable, marker and line, scale,
  // min, max, ticks, unit.
  const int top = 390, row = 27;
  Heading(graph, "lblHeadAxis", 36, top, 92, "Axis", Qt::AlignCenter);
  Heading(graph, "lblHeadStyle", 132, top, 148, "-----  Style  -----", Qt::AlignCenter);
  Heading(graph, "lblHeadScale", 284, top, 84, "Scale", Qt::AlignCenter);
  Heading(graph, "lblHeadMin", 372, top, 62, "Min.", Qt::AlignCenter);
  Heading(graph, "lblHeadMax", 438, top, 62, "Max.", Qt::AlignCenter);
  Heading(graph, "lblHeadTicks", 498, top, 44, " Ticks", Qt::AlignCenter);
  const char* rows[] = {"X", "Y1", "Y2"};
  const char* rowNames[] = {"lblRowX", "lblRowY1", "lblRowY2"};
  for (int i = 0; i < 3; ++i) Heading(graph, rowNames[i], 10, top + 20 + i * row + 2, 24, rows[i]);
  int y = top + 20;
  Box(graph, "txtNameVar1", 36, y, 92, false);
  List(graph, "cboXScale", 284, y, 84);
  Box(graph, "txtXmin", 372, y, 62);
  Box(graph, "txtXmax", 438, y, 62);
  Box(graph, "txtXmajor", 504, y, 32);
  Heading(graph, "lblXUnit", 539, y + 2, 36, "V");
  QFont markerFont = FormFont(9.75);
  markerFont.setFamilies({"Wingdings", "DejaVu Sans"});
  // The loop below picks the names by position, so both rows must keep this order: variable,
  // marker, line, scale, minimum, maximum, ticks, unit.
  const char* yNames[2][9] = {
      {"cboY1Var", "cboY1Marker", "cboY1Line", "cboY1Scale", "txtY1min", "txtY1max", "txtY1major", "lblY1Unit"},
      {"cboY2Var", "cboY2Marker", "cboY2Line", "cboY2Scale", "txtY2min", "txtY2max", "txtY2major", "lblY2Unit"}};
  for (int i = 0; i < 2; ++i) {
    // The X row comes first, so Y1 is at 390 + 20 + 27 = 437 and Y2 at 464.
    y = top + 20 + (i + 1) * row;
    List(graph, yNames[i][0], 36, y, 92);
    List(graph, yNames[i][1], 132, y, 52)->setFont(markerFont);
    List(graph, yNames[i][2], 188, y, 92);
    List(graph, yNames[i][3], 284, y, 84);
    Box(graph, yNames[i][4], 372, y, 62);
    Box(graph, yNames[i][5], 438, y, 62);
    Box(graph, yNames[i][6], 504, y, 32);
    Heading(graph, yNames[i][7], 539, y + 2, 36, "mA");
  }

  // Bottom row: the three switches, the title with its location, degree and
  // Pmax, and the buttons.
  const int b = top + 20 + 3 * row + 10;
  // The row starts at 390 + 20 + 3 * 27 + 10 = 501, ten pixels below the space of the Y2 row.
  Control<QCheckBox>(graph, "chkKeepPlot", 12, b, 100, 22);
  Control<QCheckBox>(graph, "chkColor", 12, b + 26, 100, 22);
  Control<QCheckBox>(graph, "chkGrid", 12, b + 52, 100, 22);
  Heading(graph, "lblTitle", 116, b + 2, 40, "Title:");
  Box(graph, "txtTitle", 158, b, 150, false);
  auto* where = Frame(graph, "frmTitleLocation", "location", {116, b + 28, 192, 50}, "Title location");
  // Radio buttons with the same parent exclude each other in Qt; a frame of their own keeps these
  // three a separate group.
  Control<QRadioButton>(where, "optTitleTop", 8, 22, 52, 22);
  Control<QRadioButton>(where, "optTitleGraph", 62, 22, 66, 22);
  Control<QRadioButton>(where, "optTitleOff", 132, 22, 52, 22);
  Heading(graph, "lblDegree", 320, b + 2, 88, "Poly Degree:");
  Box(graph, "txtDegree", 410, b, 40);
  Heading(graph, "lblPmax", 320, b + 30, 88, "Pmax:");
  Box(graph, "txtPmax", 410, b + 28, 40);
  Heading(graph, "lblPmaxUnit", 454, b + 30, 14, "W");
  Control<QPushButton>(graph, "cmdStore", 474, b - 2, 90, 26);
  Control<QPushButton>(graph, "cmdClear", 474, b + 26, 90, 26);
  Control<QPushButton>(graph, "cmdDistortion", 474, b + 54, 90, 26);

  // Tab goes through the set-up in reading order, the Var1 boxes included.
  const char* order[] = {"cboMeasType", "txtMeasStart", "txtMeasStop", "txtMeasNintv", "chkMeasLog", "txtVar2",
                         "txtConst1", "txtConst2", "cmdPinsOn", "cboIaRange", "cboIsRange", "cboAverage", "ChkVglow",
                         "cboCompliance", "txtDelay", "cmdMeasStart", "cmdMeasStop", "chkBeep", "cmdQT"};
  // Each call links one pair, so the chain has to be built from front to back. By default the Var1
  // boxes would come after the whole set-up frame, because they were made later.
  for (std::size_t i = 1; i < std::size(order); ++i)
    setTabOrder(findChild<QWidget*>(order[i - 1]), findChild<QWidget*>(order[i]));
  // Labels that show a value the program sets say it.
  for (const char* name : {"lblXUnit", "lblY1Unit", "lblY2Unit", "lblRemaining"})
    if (auto* l = findChild<QLabel*>(name)) ReadsValue(l, QString(AccessibleNameOf(name)));

  // Captions come from the control data; accessible names of captioned
  // controls follow their caption.
  auto& f = program_.app.ui.Form1;
  f.visit([this](const char* name, auto& ctl) {
    using C = std::decay_t<decltype(ctl)>;
    if constexpr (std::is_same_v<C, Label> || std::is_same_v<C, Button> || std::is_same_v<C, CheckBox> ||
                  std::is_same_v<C, OptionButton>) {
      // Names given earlier, from the table or by hand, are kept. A control in the data that has
      // no widget here is passed over.
      if (auto* w = findChild<QWidget*>(name); w && w->accessibleName().isEmpty())
        w->setAccessibleName(QString::fromStdString(ctl.caption));
    }
  });
}

void MainWindow::act(const std::function<void()>& op) {
  RunWindowOperation(program_.app, op);
  // The operation may let events through in which the window is closed, so this is asked
  // afterwards; once closing has begun it does its own pushing.
  if (!close_.begun()) program_.pushAll();
}

void MainWindow::connectButton(const char* name, std::function<void()> op) {
  auto* b = findChild<QAbstractButton*>(name);
  // A name without a widget is passed over silently, so a misspelt one shows only as a button that
  // does nothing.
  if (!b) return;
  // Check boxes and radio buttons act on a change of their state, plain buttons on the click.
  if (b->isCheckable())
    OnStateChange(b, this, [this, op = std::move(op)] { act(op); });
  else
    connect(b, &QAbstractButton::clicked, this, [this, op = std::move(op)] { act(op); });
}

void MainWindow::connectWindowButton(const char* name) {
  // Looked up once, while the window is being built, so an action must be registered with the
  // program before that to take effect.
  auto action = program_.buttonAction(name);
  bool enabled = static_cast<bool>(action);
  program_.app.ui.Form1.visit([&](const char* n, auto& ctl) {
    if constexpr (std::is_same_v<std::decay_t<decltype(ctl)>, Button>) {
      // Set in the control data and not on the widget, since the data is what gets pushed to the
      // widgets. A button without an action is shown disabled.
      if (std::string(n) == name) ctl.enabled = enabled;
    }
  });
  if (enabled) connectButton(name, std::move(action));
}

void MainWindow::watchBox(QLineEdit* box) {
  // Two ways lead to commit: Enter through the signal below, and leaving the box through
  // eventFilter.
  box->installEventFilter(this);
  connect(box, &QLineEdit::returnPressed, this, [this, box] { commit(box); });
}

void MainWindow::commit(QLineEdit* box) {
  // committing_ stops a second round: the commit may show a message or move the focus, and the box
  // could then lose the focus again while its first commit is still running.
  if (close_.begun() || committing_ || box->isReadOnly()) return;
  committing_ = true;
  std::string name = box->objectName().toStdString();
  act([this, &name] { CommitBox(program_.app, name); });
  committing_ = false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (catchEscape(watched, e)) return true;
  if (e->type() == QEvent::FocusOut) {
    // Leaving a box commits it; a message box or a list popping up is not
    // leaving it.
    auto reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason) {
      if (auto* box = qobject_cast<QLineEdit*>(watched)) commit(box);
    }
  }
  // A focus event is passed on even after a commit, because the box still needs it to stop
  // editing.
  return QWidget::eventFilter(watched, e);
}

void MainWindow::connectEvents() {
  auto& app = program_.app;
  // Boxes whose kind is None get no handler, so neither Enter nor leaving them starts an
  // operation.
  for (auto* box : findChildren<QLineEdit*>())
    if (CommitKindOf(box->objectName().toStdString()) != CommitKind::None) watchBox(box);

  connectButton("cmdMeasStart", [&app] { CmdMeasStart_Asked(app); });
  connectButton("cmdMeasStop", [&app] { CmdMeasStop_Click(app); });
  connectButton("ChkVglow", [&app] { ChkVglow_Click(app); });
  connectButton("chkExtVheat", [&app] { ChkExtVheat_Click(app); });
  connectButton("chkColor", [&app] { GraphControl_Click(app); });
  connectButton("chkGrid", [&app] { GraphControl_Click(app); });
  connectButton("optTitleTop", [&app] { OptTitle_Click(app, kTitleTop); });
  connectButton("optTitleGraph", [&app] { OptTitle_Click(app, kTitleGraph); });
  connectButton("optTitleOff", [&app] { OptTitle_Click(app, kTitleOff); });
  connectButton("cmdStore", [&app] { CmdStore_Click(app); });
  connectButton("cmdClear", [&app] { CmdClear_Click(app); });
  for (const char* name : {"cmdDebugCom", "cmdCalibration", "cmdSave", "cmdSavePlot", "cmdOpenSetup", "cmdSaveSetup",
                           "cmdPinsOn", "cmdQT", "cmdDistortion", "cmdModel", "cmdLibrary", "cmdSaveLibrary"})
    connectWindowButton(name);

  // activated is sent only when the user picks an entry, so values the program puts into a list do
  // not set off its operation.
  auto onList = [this](const char* name, std::function<void()> op) {
    if (auto* c = findChild<QComboBox*>(name))
      connect(c, &QComboBox::activated, this, [this, op = std::move(op)](int) { act(op); });
  };
  onList("cboMeasType", [&app] { CboMeasType_Click(app); });
  for (const char* name : {"cboY1Var", "cboY2Var", "cboXScale", "cboY1Line", "cboY1Marker", "cboY1Scale", "cboY2Line",
                           "cboY2Marker", "cboY2Scale"})
    onList(name, [&app] { GraphControl_Click(app); });

  // A plain click makes two operations: this one at the press, with the position in plot units,
  // and onClick at the release.
  plot_->onMouseDown = [this, &app](double x, double y) { act([&app, x, y] { PicScreen_MouseDown(app, x, y); }); };
  plot_->onCursorKey = [this, &app](int points, int curves) {
    act([&app, points, curves] { PicScreen_KeyCursor(app, points, curves); });
  };
  plot_->onClick = [this, &app] { act([&app] { PicScreen_Click(app); }); };
  if (auto* c = program_.plotCanvas()) {
    plot_->takeDamage = [c] { return c->takeDamage(); };
    // The changed part is shown at the next round of events; the event pump
    // of a sweep asks for it at once, before it serves the events.
    c->onChanged = [this] { QTimer::singleShot(0, plot_, [this] { plot_->showChanges(); }); };
  }
  plot_->onSurface = [this, &app](QSize size, double dpr) {
    auto* c = program_.plotCanvas();
    // Stops when the canvas already has this size and ratio, so a repeated request costs no
    // redraw, and also once closing has begun.
    if (!c || close_.begun() || (c->logicalSize() == size && c->devicePixelRatio() == dpr)) return;
    c->resize(size.width(), size.height(), dpr);
    // Comes between the resize and the redraw, so that what was kept for the old size is not
    // reused on the new canvas.
    ForgetPicture(app);
    act([&app] { Redraw(app); });
  };
  connectChrome();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  auto& app = program_.app;
  // The question is put only at the first close; one that arrives during the shutdown is accepted
  // without asking again.
  if (!close_.begun()) {
    // Nothing is lost or left powered without the user's word.
    const std::string question = QuitQuestion(app);
    // An empty question means there is nothing to confirm. A refusal ignores the event, and the
    // window stays open with nothing changed.
    if (!question.empty() && !app.askDefaultNo(question)) {
      e->ignore();
      return;
    }
  }
  e->accept();
  if (close_.begun()) return;
  saveWindowPlace();
  // Taken off the list before the shutdown starts, so the pushes below no longer reach this
  // window's widgets.
  program_.unregisterForm("Form1");
  // True when a measurement loop is still running further down the call stack; it has to unwind
  // before the shutdown can be completed.
  const bool waitForLoop = close_.begin(app);
  program_.pushAll();
  if (!waitForLoop) {
    close_.finishWhenIdle(app);
    program_.pushAll();
    return;
  }
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, [this, poll] {
    // With an interval of 0 the timer fires on each round of events, so this is tried again and
    // again until the loop has ended, without blocking the loop meanwhile.
    if (!close_.finishWhenIdle(program_.app)) return;
    poll->stop();
    program_.pushAll();
  });
  poll->start(0);
}

}  // namespace kelvaro::qt
