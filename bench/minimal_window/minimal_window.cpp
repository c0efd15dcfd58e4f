// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of bench_startup: the smallest Qt Widgets program with a
// window (a QMainWindow holding a label), built with the program's flags and
// linked the same way. It ends after its first paint, as the program does
// with KELVARO_EXIT_AFTER_FIRST_PAINT set.
//
// With --like-main it holds instead what the program's main window holds, in
// plain Qt widgets of the same kinds and numbers at about their places: a
// menu bar of five menus and 31 entries, a status bar of four labels, four
// frames with 38 labels, 20 boxes, 14 lists, 16 buttons, 7 check boxes,
// 3 option buttons, a progress bar and a 551 x 361 picture, all in view. That is what
// the toolkit alone needs for such a window, none of the program's work.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <cstring>

#include "qt/exit_after_first_paint.h"

namespace {

class Picture : public QWidget {
 public:
  explicit Picture(QWidget* parent) : QWidget(parent), image_(551, 361, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    QPainter p(&image_);
    p.drawRect(73, 51, 367, 258);
    p.drawText(80, 40, "Ia (mA)");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image_);
  }

 private:
  QImage image_;
};

QWidget* LikeMain(QMainWindow& window) {
  const char* menus[] = {"&File", "&Measure", "&View", "&Tools", "&Help"};
  const int entries[] = {10, 6, 5, 6, 4};
  for (int m = 0; m < 5; ++m) {
    QMenu* menu = window.menuBar()->addMenu(menus[m]);
    for (int i = 0; i < entries[m]; ++i) menu->addAction(QString("Entry %1").arg(i + 1));
  }
  for (const char* s : {"Com Port 1 (/dev/ttyUSB0)", "Supply 19.5 V", "idle", ""})
    window.statusBar()->addWidget(new QLabel(s));

  auto* central = new QWidget;
  central->setMinimumSize(998, 628);
  auto frame = [central](QWidget* parent, const char* title, QRect at) {
    auto* f = new QGroupBox(title, parent ? parent : central);
    f->setGeometry(at);
    return f;
  };
  QGroupBox* setup = frame(nullptr, "Measurement Set-Up", {8, 4, 398, 426});
  QGroupBox* misc = frame(nullptr, "Miscellaneous", {8, 434, 398, 186});
  QGroupBox* graph = frame(nullptr, "Curve Output", {414, 4, 576, 616});
  QGroupBox* where = frame(graph, "location", {300, 560, 200, 50});
  // Every control lies inside its frame, so all of them are painted.
  auto place = [](QWidget* w, int x, int y, int width, int height) { w->setGeometry(x, y, width, height); };
  for (int i = 0; i < 20; ++i) {
    const int x = 10 + (i / 10) * 190, y = 24 + (i % 10) * 38;
    place(new QLabel(QString("Label %1").arg(i), setup), x, y + 2, 60, 18);
    place(new QLineEdit(QString::number(i * 12.5), setup), x + 65, y, 74, 22);
  }
  for (int i = 0; i < 16; ++i)
    place(new QPushButton(QString("Button %1").arg(i), misc), 10 + (i % 4) * 95, 24 + (i / 4) * 38, 88, 30);
  place(new Picture(graph), 12, 22, 551, 361);
  for (int i = 0; i < 14; ++i) {
    auto* c = new QComboBox(graph);
    c->addItems({"Automatic", "Manual", "Track"});
    place(c, 12 + (i % 7) * 80, 390 + (i / 7) * 28, 74, 22);
  }
  for (int i = 0; i < 18; ++i) place(new QLabel(QString("Label %1").arg(i), graph), 12 + (i % 6) * 90, 450 + (i / 6) * 24, 84, 18);
  for (int i = 0; i < 7; ++i) place(new QCheckBox(QString("Check %1").arg(i), graph), 12 + (i % 4) * 70, 530 + (i / 4) * 26, 66, 22);
  for (int i = 0; i < 3; ++i) place(new QRadioButton(QString("Option %1").arg(i), where), 8 + i * 64, 22, 62, 22);
  auto* bar = new QProgressBar(graph);
  place(bar, 12, 586, 270, 20);
  bar->setValue(40);
  return central;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  if (argc > 1 && std::strcmp(argv[1], "--like-main") == 0)
    window.setCentralWidget(LikeMain(window));
  else
    window.setCentralWidget(new QLabel("Kelvaro"));
  kelvaro::qt::ExitAfterFirstPaint hook(&window);
  window.show();
  return app.exec();
}
