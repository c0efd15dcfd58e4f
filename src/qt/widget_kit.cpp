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

void ReadsValue(QLabel* label, const QString& what, const QString& unit) {
  label->setProperty("valueOf", what);
  label->setProperty("valueUnit", unit);
  label->setAccessibleName(ValueName(label, label->text()));
}

void ValueInDescription(QLabel* label, int wholeLength) {
  label->setProperty("valueInDescription", true);
  label->setProperty("wholeLength", wholeLength);
  label->setAccessibleName(label->property("valueOf").toString());
  DescribeValue(label, label->text());
}

void DescribeValue(QWidget* label, const QString& value) {
  const int whole = label->property("wholeLength").toInt();
  if (whole > 0 && value.size() < whole && !value.isEmpty()) return;
  const QString name = label->property("valueOf").toString();
  // The same words as a value name, less the name itself.
  QString d = ValueName(label, value).mid(name.size()).trimmed();
  if (d != label->accessibleDescription()) label->setAccessibleDescription(d);
}

QString ValueName(const QWidget* label, const QString& value) {
  QString name = label->property("valueOf").toString();
  // A value whose figure is named by a label beside it ("mu") is that
  // figure's value while the label says something.
  const QString of = label->property("valueOfLabel").toString();
  if (!of.isEmpty() && label->parentWidget())
    if (auto* n = label->parentWidget()->findChild<QLabel*>(of); n && !n->text().trimmed().isEmpty())
      name = n->text().trimmed() + " value";
  const QString v = value.trimmed();
  if (v.isEmpty()) return name;
  name += " " + v;
  QString unit = label->property("valueUnit").toString();
  // A unit the program changes with the value ("mW" or "W") is read from
  // its own label.
  if (unit.startsWith('@') && label->parentWidget()) {
    auto* u = label->parentWidget()->findChild<QLabel*>(unit.mid(1));
    unit = u ? u->text() : QString();
  }
  if (!unit.isEmpty()) name += " " + unit;
  return name;
}

QLabel* ReadOut(QWidget* parent, const QString& name, const QString& accessible, const QRect& r, Qt::Alignment a,
                int frameStyle, const QString& unit) {
  auto* l = NamedLabel(parent, name, accessible, r, a);
  l->setFrameStyle(frameStyle);
  ReadsValue(l, accessible, unit);
  return l;
}

}  // namespace kelvaro::qt
