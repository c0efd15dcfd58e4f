// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up benchmark's hook. With KELVARO_EXIT_AFTER_FIRST_PAINT set in
// the environment, a program ends itself (exit code 0) right after its main
// window has painted for the first time, so bench_startup can time starts
// one after another. Without the variable nothing is installed and the
// program runs as always. With KELVARO_FIRST_PAINT_FD naming an open file
// descriptor as well, one byte is written to it the moment the paint pass is
// over, so the time to the first picture does not include the ending.
#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

namespace kelvaro::qt {

class ExitAfterFirstPaint : public QObject {
 public:
  explicit ExitAfterFirstPaint(QWidget* window) {
    if (window && qEnvironmentVariableIsSet("KELVARO_EXIT_AFTER_FIRST_PAINT")) window->installEventFilter(this);
  }
  // True once the exit was asked for. The first paint can come while
  // start-up still processes events itself, before the main loop runs: then
  // main() must return instead of entering the loop.
  bool exited() const { return exited_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      watched->removeEventFilter(this);
      // The window's children paint in the same pass, after it: end once that
      // pass is over. exit() also ends a message box's loop, if one is open.
      QTimer::singleShot(0, this, [this] {
        bool ok = false;
        const int fd = qEnvironmentVariableIntValue("KELVARO_FIRST_PAINT_FD", &ok);
        if (ok && fd > 2 && ::write(fd, "p", 1) != 1) {
          // The benchmark reading it is gone; ending is all that is left.
        }
        exited_ = true;
        QCoreApplication::exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
  bool exited_ = false;
};

}  // namespace kelvaro::qt
