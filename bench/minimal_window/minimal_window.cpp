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
// 3 option buttons, a progress bar and a 551 x 361 picture. That is what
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
  const QRect frames[] = {{8, 4, 398, 426}, {8, 434, 398, 186}, {414, 4, 576, 616}, {600, 520, 200, 60}};
  QGroupBox* box[4];
  for (int i = 0; i < 4; ++i) {
    box[i] = new QGroupBox(QString("Frame %1").arg(i + 1), central);
    box[i]->setGeometry(frames[i]);
  }
  auto place = [](QWidget* w, int x, int y, int width, int height) { w->setGeometry(x, y, width, height); };
  for (int i = 0; i < 38; ++i) place(new QLabel(QString("Label %1").arg(i), box[i % 3]), 10 + (i / 12) * 120, 24 + (i % 12) * 30, 60, 18);
  for (int i = 0; i < 20; ++i) place(new QLineEdit(QString::number(i * 12.5), box[i % 2]), 80 + (i / 10) * 140, 24 + (i % 10) * 36, 74, 22);
  for (int i = 0; i < 14; ++i) {
    auto* c = new QComboBox(box[i % 3]);
    c->addItems({"Automatic", "Manual", "Track"});
    place(c, 200 + (i / 7) * 100, 24 + (i % 7) * 40, 94, 22);
  }
  for (int i = 0; i < 16; ++i) place(new QPushButton(QString("Button %1").arg(i), box[i % 2]), 10 + (i % 4) * 95, 300 + (i / 4) * 32, 88, 30);
  for (int i = 0; i < 7; ++i) place(new QCheckBox(QString("Check %1").arg(i), box[2]), 20 + i * 70, 500, 70, 22);
  for (int i = 0; i < 3; ++i) place(new QRadioButton(QString("Option %1").arg(i), box[3]), 10 + i * 60, 24, 60, 22);
  auto* bar = new QProgressBar(box[0]);
  place(bar, 12, 390, 200, 20);
  bar->setValue(40);
  place(new Picture(box[2]), 12, 22, 551, 361);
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
