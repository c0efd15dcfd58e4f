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
  int paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::function<const QImage*()> image_;
  bool pressed_ = false;
  int paints_ = 0;
};

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(Program& program);
  ~MainWindow() override;

  PlotView* plot() const { return plot_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build();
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
  bool committing_ = false;
  MainWindowClose close_;
};

}  // namespace kelvaro::qt
