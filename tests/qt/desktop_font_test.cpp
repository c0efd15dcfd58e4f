// SPDX-License-Identifier: GPL-3.0-or-later
// The windows with a larger desktop font: drawn larger as a whole, so that
// every caption still fits its widget.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "main_window_harness.h"
#include "open_windows.h"
#include "qt/lot_window.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

// The application font at `points` while it lives, as a desktop would give it.
struct DesktopFont {
  explicit DesktopFont(double points) {
    test_support::Qapp();
    saved = QApplication::font();
    QFont f = saved;
    if (points > 0) f.setPointSizeF(points);
    QApplication::setFont(f);
  }
  ~DesktopFont() { QApplication::setFont(saved); }
  QFont saved;
};

// The windows a user opens, all at once.
std::map<std::string, QWidget*> OpenAll(Harness& h) { return test_support::OpenAllWindows(h, true); }

QString Shown(const QString& text) {
  QString s;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    s += text[i];
  }
  return s;
}

// The room a button leaves its caption, as its style draws it.
QRect CaptionRoom(QAbstractButton* b) {
  QStyleOptionButton o;
  o.initFrom(b);
  o.text = b->text();
  if (qobject_cast<QCheckBox*>(b)) return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, b);
  if (qobject_cast<QRadioButton*>(b)) return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, b);
  return b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
}

// Labels and buttons of `window` whose text does not fit, with what it
// needs and has.
std::vector<std::string> Clipped(QWidget* window) {
  std::vector<std::string> out;
  auto report = [&out](QWidget* w, const QString& text, QSize need, QSize room) {
    if (need.width() <= room.width() && need.height() <= room.height()) return;
    out.push_back((w->objectName().isEmpty() ? QString("\"%1\"").arg(text) : w->objectName()).toStdString() + ": needs " +
                  std::to_string(need.width()) + "x" + std::to_string(need.height()) + ", has " +
                  std::to_string(room.width()) + "x" + std::to_string(room.height()));
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      const QString text = l->text();
      if (text.trimmed().isEmpty() || l->textFormat() == Qt::RichText) continue;
      const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
      const int flags = l->wordWrap() ? Qt::TextWordWrap : 0;
      const QRect need = fm.boundingRect(QRect(0, 0, l->wordWrap() ? room.width() : 100000, 100000), flags, text);
      report(l, text, need.size(), room.size());
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      const QString text = Shown(b->text());
      if (text.isEmpty()) continue;
      report(b, text, {fm.horizontalAdvance(text), fm.height()}, CaptionRoom(b).size());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->title().isEmpty()) continue;
      report(g, g->title(), {fm.horizontalAdvance(g->title()) + 2 * fm.averageCharWidth(), fm.height()}, g->size());
    }
  }
  return out;
}

void Shot(QWidget* w, const std::string& name, double points) {
  const char* dir = std::getenv("KELVARO_SCREENSHOTS");
  if (!dir) return;
  const double dpr = w->devicePixelRatioF();
  std::string file = std::string(dir) + "/" + name + (points > 0 ? "_" + std::to_string(int(points)) + "pt" : "");
  if (dpr != 1) file += "_" + QString::number(dpr).toStdString() + "x";
  w->grab().save(QString::fromStdString(file + ".png"));
}

TEST(DesktopFont, EveryCaptionFitsItsWidgetAtFourteenPoints) {
  DesktopFont font(14);
  Harness h;
  for (auto& [name, w] : OpenAll(h)) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(w);
    EXPECT_EQ(Clipped(w), std::vector<std::string>{});
    Shot(w, name, 14);
  }
  // The start button shows each step of a measurement in turn.
  auto& start = h.app().ui.Form1.cmdMeasStart;
  for (const char* caption : {"Heater on!", "Heating ...", "Heater 100% ...", "Heater off ...", "Measure Curve"}) {
    start.caption = caption;
    h.program->pushAll();
    EXPECT_EQ(Clipped(h.window()), std::vector<std::string>{}) << caption;
  }
}

// Every placed widget's design geometry, by the path of object names to it.
std::map<std::string, QRect> Placed(QWidget* window) {
  std::map<std::string, QRect> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || w->objectName().isEmpty() || !w->parentWidget() || w->parentWidget()->layout())
      continue;
    if (w->objectName() == "menuBar" || w->objectName() == "statusBar") continue;
    std::string path;
    for (QWidget* p = w; p != window; p = p->parentWidget()) path = p->objectName().toStdString() + "/" + path;
    if (path.find("qt_") != std::string::npos) continue;  // a part Qt places itself
    out[path] = w->geometry();
  }
  return out;
}

// The design font leaves the windows as designed (the screenshots of the
// two sizes side by side show it); a larger one scales every widget.
TEST(DesktopFont, AtALargerFontEveryWindowAndWidgetGrowsByTheFontsRatio) {
  std::map<std::string, std::map<std::string, QRect>> design;
  std::map<std::string, QSize> designSize;
  {
    DesktopFont font(0);
    Harness h;
    for (auto& [name, w] : OpenAll(h)) {
      Shot(w, name, 0);
      design[name] = Placed(w);
      designSize[name] = name == "Form1" ? h.window()->designSize() : w->size();
    }
  }
  DesktopFont font(14);
  Harness h;
  const double k = 14.0 / 9.0;
  auto near = [k](int large, int small) { return std::abs(large - small * k) <= 1.01; };
  // A caption the design left short of room is given it: larger, never smaller.
  auto wide = [k](int large, int small) { return large >= small * k - 1.01; };
  for (auto& [name, w] : OpenAll(h)) {
    SCOPED_TRACE(name);
    // The main window adds its menu and status bar, which follow their font.
    const QSize size = name == "Form1" ? h.window()->designSize() : w->size();
    EXPECT_TRUE(near(size.width(), designSize[name].width())) << size.width() << " from " << designSize[name].width();
    if (name != "Form1") {
      EXPECT_TRUE(near(size.height(), designSize[name].height()));
    }
    const auto placed = Placed(w);
    ASSERT_EQ(placed.size(), design[name].size());
    for (auto& [path, r] : placed) {
      const QRect d = design[name].at(path);
      EXPECT_TRUE(wide(r.width(), d.width()) && wide(r.height(), d.height()))
          << path << " is " << r.width() << "x" << r.height() << " from " << d.width() << "x" << d.height();
    }
  }
}

}  // namespace
}  // namespace kelvaro::qt
