// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/widget_kit.h"

#include <QGroupBox>
#include <QLabel>

namespace kelvaro::qt {

QGroupBox* Frame(QWidget* parent, const QString& name, const QString& title, const QRect& r,
                 const QString& accessible) {
  auto* g = Make<QGroupBox>(parent, name, accessible.isEmpty() ? title.trimmed() : accessible, r);
  g->setTitle(title);
  return g;
}

QLabel* Caption(QWidget* parent, const QString& text, const QRect& r, Qt::Alignment a) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(a | Qt::AlignVCenter);
  l->setGeometry(r);
  return l;
}

QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& accessible, const QRect& r, Qt::Alignment a) {
  auto* l = Make<QLabel>(parent, name, accessible, r);
  l->setAlignment(a | Qt::AlignVCenter);
  return l;
}

QLabel* ReadOut(QWidget* parent, const QString& name, const QString& accessible, const QRect& r, Qt::Alignment a,
                int frameStyle) {
  auto* l = NamedLabel(parent, name, accessible, r, a);
  l->setFrameStyle(frameStyle);
  return l;
}

}  // namespace kelvaro::qt
