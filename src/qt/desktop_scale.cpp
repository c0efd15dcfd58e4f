// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/desktop_scale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kelvaro::qt {
namespace {

constexpr const char* kScaleProperty = "layoutScale";

struct Scale {
  double font = 1;      // for the windows' own fonts (in points)
  double geometry = 1;  // for pixel lengths
};

Scale Current() {
  const QFont f = QApplication::font();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  double points = f.pointSizeF();
  if (points <= 0 && f.pixelSize() > 0) points = f.pixelSize() * 72.0 / dpi;
  if (points <= 0) return {};
  Scale s;
  s.font = std::max(1.0, points / kDesignFontPoints);
  // A point is more pixels at a logical resolution above 96 dpi.
  s.geometry = std::max(1.0, s.font * dpi / 96.0);
  return s;
}

int By(double g, int v) { return static_cast<int>(std::lround(v * g)); }

// Edges are scaled, not sizes, so widgets that touch still touch.
QRect By(double g, const QRect& r) {
  const int x = By(g, r.x()), y = By(g, r.y());
  return {x, y, By(g, r.x() + r.width()) - x, By(g, r.y() + r.height()) - y};
}

void ScaleLimits(QWidget* w, double g) {
  const QSize least = w->minimumSize(), most = w->maximumSize();
  auto limit = [g](int v) { return v >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : By(g, v); };
  w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  w->setMinimumSize(By(g, least.width()), By(g, least.height()));
  w->setMaximumSize(limit(most.width()), limit(most.height()));
}

// Plain containers are walked into; a compound widget (a list, a table, a
// spin box) places its own parts.
bool IsContainer(const QWidget* w) {
  return qobject_cast<const QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
         w->metaObject() == &QFrame::staticMetaObject;
}

void ScaleChildren(QWidget* parent, double g) {
  if (parent->layout()) return;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    // Read first: a larger least size resizes the widget.
    const QRect at = w->geometry();
    ScaleLimits(w, g);
    w->setGeometry(By(g, at));
    if (IsContainer(w)) ScaleChildren(w, g);
  }
}

// The width (or, for a wrapped label, the height) a widget's caption needs
// beyond what it has, and where its text is aligned.
struct Shortfall {
  int pixels = 0;
  Qt::Alignment align = Qt::AlignLeft;
  bool height = false;
};

Shortfall ShortOf(QWidget* w) {
  const QFontMetrics fm(w->font());
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->textFormat() == Qt::RichText || l->text().trimmed().isEmpty()) return {};
    const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->wordWrap())
      return {fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, l->text()).height() -
                  room.height(),
              l->alignment() & Qt::AlignVertical_Mask, true};
    return {fm.boundingRect(QRect(0, 0, 100000, 100000), 0, l->text()).width() - room.width(),
            l->alignment() & Qt::AlignHorizontal_Mask};
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (b->text().isEmpty()) return {};
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    QStyle::SubElement part = QStyle::SE_PushButtonContents;
    Qt::Alignment align = Qt::AlignHCenter;
    if (qobject_cast<QCheckBox*>(b)) part = QStyle::SE_CheckBoxContents, align = Qt::AlignLeft;
    if (qobject_cast<QRadioButton*>(b)) part = QStyle::SE_RadioButtonContents, align = Qt::AlignLeft;
    QString shown = b->text();
    shown.remove(QRegularExpression("&(?!&)"));
    return {fm.horizontalAdvance(shown) - b->style()->subElementRect(part, &o, b).width(), align};
  }
  return {};
}

}  // namespace

void ScaleToDesktop(QWidget* window) {
  const Scale s = Current();
  if (s.geometry == 1 && s.font == 1) return;
  window->setProperty(kScaleProperty, s.geometry);
  // A window that sets its own font does not follow the desktop's: its
  // fonts (and those its widgets set) grow by the same ratio. The others
  // have the application font already.
  if (window->testAttribute(Qt::WA_SetFont) && s.font != 1) {
    std::vector<std::pair<QWidget*, QFont>> own{{window, window->font()}};
    for (QWidget* w : window->findChildren<QWidget*>())
      if (w->window() == window && w->testAttribute(Qt::WA_SetFont)) own.push_back({w, w->font()});
    for (auto& [w, f] : own) {
      if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * s.font);
      else if (f.pixelSize() > 0) f.setPixelSize(By(s.font, f.pixelSize()));
      w->setFont(f);
    }
  }
  if (s.geometry == 1) return;
  const QSize size = window->size();
  ScaleLimits(window, s.geometry);
  window->resize(By(s.geometry, size.width()), By(s.geometry, size.height()));
  ScaleChildren(window, s.geometry);
}

void FitCaptions(QWidget* window) {
  if (LayoutScale(window) == 1) return;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->parentWidget() || w->parentWidget()->layout()) continue;
    const Shortfall s = ShortOf(w);
    if (s.pixels <= 0) continue;
    QRect r = w->geometry();
    if (s.height) {
      // Wrapped lines are a little taller than the ratio: the label grows
      // away from the edge its text keeps to.
      if (s.align & Qt::AlignBottom) r.setTop(r.top() - s.pixels);
      else if (s.align & Qt::AlignVCenter) r.adjust(0, -s.pixels / 2, 0, s.pixels - s.pixels / 2);
      else r.setBottom(r.bottom() + s.pixels);
    } else if (s.align & Qt::AlignRight) r.setLeft(r.left() - s.pixels);
    else if (s.align & Qt::AlignHCenter) r.adjust(-s.pixels / 2, 0, s.pixels - s.pixels / 2, 0);
    else r.setRight(r.right() + s.pixels);
    w->setGeometry(r);
  }
}

double LayoutScale(const QWidget* w) {
  const QVariant v = w ? w->window()->property(kScaleProperty) : QVariant();
  return v.isValid() ? v.toDouble() : 1.0;
}

int Scaled(const QWidget* w, int pixels) { return By(LayoutScale(w), pixels); }

}  // namespace kelvaro::qt
