// SPDX-License-Identifier: GPL-3.0-or-later
// The main window Form1: a thin shell over Form1Controls.
#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "qt/binder.h"
#include "qt/widget_kit.h"
#include "windows/closing.h"

class QLineEdit;
class QPrinter;

namespace kelvaro {
class IMessages;
class ISerialPort;
}  // namespace kelvaro

namespace kelvaro::qt {

class Program;

// picScreen: shows the persistent plot image at its real size and reports
// mouse presses and clicks in user coordinates.
class PlotView : public QWidget {
  Q_OBJECT
 public:
  PlotView(QWidget* parent, std::function<const QImage*()> image);
  // The user coordinate system of the plot: x -200..1300, y 1200..-200.
  static QPointF toUser(QPointF pixel, QSize size);
  std::function<void(double x, double y)> onMouseDown;
  std::function<void()> onClick;
  // The widget's size or the screen's pixel ratio changed: the picture must
  // be drawn anew at that size.
  std::function<void(QSize size, double dpr)> onSurface;
  // Zoom: a rectangle dragged with the right button (or Ctrl and the left
  // one), the wheel about the pointer, a double right click to restore. All
  // positions in user coordinates.
  std::function<void(QPointF from, QPointF to)> onZoomRect;
  std::function<void(QPointF at, double factor)> onWheel;
  std::function<void()> onResetZoom;
  // The arrow keys: the cursor `points` along its curve, or to the curve
  // above (`curves` +1) or below (-1).
  std::function<void(int points, int curves)> onCursorKey;
  // Pan: a drag with the middle button (or Shift and the left one) moves the
  // picture with the pointer, Shift and an arrow key by a tenth of the plot. Gives
  // how far the axes shift, in user coordinates (a drag to the right shows
  // smaller X).
  std::function<void(QPointF by)> onPan;
  // What of the picture changed since it was last asked, in device pixels;
  // only that is repainted (a sweep point is a few pixels of a picture that
  // may be 25 MB on a HiDPI screen).
  std::function<QRect()> takeDamage;
  // Repaints what changed of the picture.
  void showChanges();
  int paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void endPan();
  QRect toWidget(QRect device) const;

  std::function<const QImage*()> image_;
  bool pressed_ = false;
  bool banding_ = false;
  QPointF bandFrom_, bandTo_;
  bool panning_ = false;
  Qt::MouseButton panButton_ = Qt::NoButton;
  QPointF panLast_;
  int paints_ = 0;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(Program& program);
  ~MainWindow() override;

  PlotView* plot() const { return plot_; }
  // The smallest size: the window as designed, with its menu and status bar.
  QSize designSize() const;
  // Asks where "Print ..." goes; the print dialog unless a test says.
  std::function<bool(QPrinter&)> choosePrinter;
  // Scaling from before the first zoom, restored by "Reset zoom".
  void resetZoom();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build();
  // Menu bar, status bar and the layout that lets the plot take the room
  // (main_window_chrome.cpp).
  void buildChrome();
  void connectChrome();
  void layoutForSize();
  void syncMenus();
  void rememberSetup(const QString& path);
  void rebuildRecent();
  void updateStatus();
  void saveWindowPlace();
  QString aboutText() const;
  void showFirstSession();
  // Esc stops a running sweep or quick test from any window of the program.
  bool catchEscape(QObject* watched, QEvent* e);
  void connectEvents();
  void connectButton(const char* name, std::function<void()> op);
  void connectWindowButton(const char* name);
  void watchBox(QLineEdit* box);
  // Runs an operation of an event (RunWindowOperation), then shows the data
  // it changed.
  void act(const std::function<void()>& op);
  void commit(QLineEdit* box);

  Program& program_;
  FormBinder binder_;
  PlotView* plot_ = nullptr;
  struct Chrome;
  std::unique_ptr<Chrome> chrome_;
  bool committing_ = false;
  MainWindowClose close_;
};

}  // namespace kelvaro::qt
