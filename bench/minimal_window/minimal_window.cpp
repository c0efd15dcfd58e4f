// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of bench_startup: the smallest Qt Widgets program with a
// window (a QMainWindow holding a label), built with the program's flags and
// linked the same way. It ends after its first paint, as the program does
// with KELVARO_EXIT_AFTER_FIRST_PAINT set.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "qt/exit_after_first_paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QLabel("Kelvaro"));
  kelvaro::qt::ExitAfterFirstPaint hook(&window);
  window.show();
  return app.exec();
}
