// SPDX-License-Identifier: GPL-3.0-or-later
// The small widget factories every window builds with: each widget gets its
// control name as objectName, an accessible name and a fixed place.
#pragma once
#include <QFrame>
#include <QRect>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;

namespace kelvaro::qt {

// Design sizes are in twips; 15 twips are one pixel at 96 dpi.
constexpr int Tw(int twips) { return (twips + 7) / 15; }
inline QRect Twips(int x, int y, int w, int h) { return QRect(Tw(x), Tw(y), Tw(w), Tw(h)); }

// A widget named and placed.
template <class W>
W* Place(QWidget* parent, const QString& name, const QRect& r) {
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setGeometry(r);
  return w;
}

// A control named, placed and saying what it is.
template <class W>
W* Make(QWidget* parent, const QString& name, const QString& accessible, const QRect& r) {
  auto* w = Place<W>(parent, name, r);
  w->setAccessibleName(accessible);
  return w;
}

// A titled frame; a screen reader says its title without the padding
// unless `accessible` says otherwise.
QGroupBox* Frame(QWidget* parent, const QString& name, const QString& title, const QRect& r,
                 const QString& accessible = {});

// Static text nobody addresses, centred vertically.
QLabel* Caption(QWidget* parent, const QString& text, const QRect& r, Qt::Alignment a = Qt::AlignLeft);

// A named label whose text the program sets (a unit, a note).
QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& accessible, const QRect& r,
              Qt::Alignment a = Qt::AlignLeft);

// A label that shows a value: a screen reader hears what it is, the value
// and its unit ("Va DC 251.2 V"), kept up to date as the value changes. A
// unit "@lblName" is the text of that sibling label.
void ReadsValue(QLabel* label, const QString& what, const QString& unit = {});
// A read-out that changes many times a second: its name stays what it reads
// ("Va value") and the value with its unit is its accessible description,
// so a screen reader is not told of a new name at every change. With
// `wholeLength`, the description takes the text only once it is that long
// (a command string complete), not at every character.
void ValueInDescription(QLabel* label, int wholeLength = 0);
// The description such a read-out has for the text `value`.
void DescribeValue(QWidget* label, const QString& value);
// The name a screen reader hears for a value label with the text `value`.
// With the property "valueOfLabel" set to a sibling label's name, the value
// is named after that label's text ("mu value") while it has one.
QString ValueName(const QWidget* label, const QString& value);

// A read-out: a framed label the program writes results into.
QLabel* ReadOut(QWidget* parent, const QString& name, const QString& accessible, const QRect& r,
                Qt::Alignment a = Qt::AlignCenter, int frameStyle = QFrame::Panel | QFrame::Sunken,
                const QString& unit = {});

}  // namespace kelvaro::qt
