// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse clicks and key presses as a user gives them, for headless tests.
#pragma once
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kelvaro::qt::test_support {

// The focus moves first (committing a box being edited), then press and
// release. Qt moves the focus itself only for events from the window system,
// so it is done here as it would do it.
inline void ClickAt(QWidget* w, QPoint at = {-1, -1}) {
  if (at.x() < 0) at = w->rect().center();
  if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) w->setFocus(Qt::MouseFocusReason);
  QPointF global = w->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

inline void PressKey(QWidget* w, int code, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}

}  // namespace kelvaro::qt::test_support
