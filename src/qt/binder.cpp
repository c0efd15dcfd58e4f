// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/binder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "qt/widget_kit.h"

namespace kelvaro::qt {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void PushCommon(QWidget* w, const Control& c) {
  // A control inside a hidden window is not "visible" to Qt; compare with the
  // widget's own flag instead.
  if (w->isHidden() == c.visible) w->setVisible(c.visible);
  if (w->isEnabled() != c.enabled) w->setEnabled(c.enabled);
}

// A screen reader hears what a person sees: a value label its value, a
// control named by its caption the caption it shows now. A name given apart
// from the caption ("Var1 log") stays.
void FollowCaption(QWidget* w, const QString& before, const QString& after) {
  if (w->property("valueInDescription").toBool()) {
    DescribeValue(w, after);
  } else if (w->property("valueOf").isValid()) {
    w->setAccessibleName(ValueName(w, after));
  } else if (w->accessibleName().isEmpty() || w->accessibleName() == before) {
    w->setAccessibleName(after);
  }
}

// A button shows its caption with its Alt letter marked; what it says (and
// what a screen reader hears as its name) is the caption without the mark.
void ShowCaption(QAbstractButton* b, const QString& caption, char letter) {
  const QString shown = WithMnemonic(caption, letter);
  if (b->text() == shown) return;
  const QString before = WithoutMnemonic(b->text());
  if (before != caption) FollowCaption(b, before, caption);
  b->setText(shown);
}

}  // namespace

void OnStateChange(QAbstractButton* button, QObject* context, std::function<void()> op) {
  const bool option = qobject_cast<QRadioButton*>(button) != nullptr;
  // Runs after the binder's own handler, which was connected first.
  QObject::connect(button, &QAbstractButton::toggled, context, [option, op = std::move(op)](bool on) {
    if (option && !on) return;
    op();
  });
}

QWidget* FormBinder::widget(const std::string& name) const {
  for (auto& e : entries_)
    if (e.name == name) return e.widget;
  return nullptr;
}

void FormBinder::push() {
  for (auto& e : entries_)
    if (e.widget) e.push(e.widget);
  // A value whose unit or name label may have changed after it was pushed.
  for (auto& e : entries_)
    if (auto* l = qobject_cast<QLabel*>(e.widget.data());
        l && (l->property("valueUnit").toString().startsWith('@') || l->property("valueOfLabel").isValid()) &&
        !l->property("valueInDescription").toBool())
      if (QString n = ValueName(l, l->text()); n != l->accessibleName()) l->setAccessibleName(n);
  pushWindow();
}

void FormBinder::pushWindow() {
  if (!root_ || !window_) return;
  if (root_->windowTitle() != Q(window_->caption)) root_->setWindowTitle(Q(window_->caption));
  if (root_->isWindow()) {
    // A window kept in front that has the main window as its parent stays in
    // front of it as its transient, and no more: held in front of every
    // window, it covered the program's other windows while they had the
    // focus. Only a window without a parent takes the stay-on-top hint.
    const bool wantOnTop = window_->topMost && !root_->parentWidget();
    bool onTop = root_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop != wantOnTop) {
      root_->setWindowFlag(Qt::WindowStaysOnTopHint, wantOnTop);
      if (window_->visible) root_->show();
    }
  }
  bool shouldShow = window_->loaded && window_->visible;
  if (shouldShow && root_->isHidden()) root_->show();
  if (!shouldShow && !root_->isHidden()) root_->hide();
}

void FormBinder::bindOne(const char* name, Label& c) {
  auto* w = root_->findChild<QLabel*>(name);
  if (!w) return;
  entries_.push_back({name, w, [&c](QWidget* x) {
                        auto* l = static_cast<QLabel*>(x);
                        if (l->text() != Q(c.caption)) {
                          FollowCaption(l, l->text(), Q(c.caption));
                          l->setText(Q(c.caption));
                        }
                        PushCommon(l, c);
                      }});
}

void FormBinder::bindOne(const char* name, TextBox& c) {
  auto* w = root_->findChild<QLineEdit*>(name);
  if (!w) return;
  // Every change of the text (typed, pasted, or set through the accessibility
  // interface) goes into the data; the program's own are pushed blocked.
  QObject::connect(w, &QLineEdit::textChanged, w, [&c](const QString& s) { c.text = s.toStdString(); });
  entries_.push_back({name, w, [&c](QWidget* x) {
                        auto* l = static_cast<QLineEdit*>(x);
                        if (l->text() != Q(c.text)) {
                          QSignalBlocker b(l);
                          l->setText(Q(c.text));
                        }
                        if (l->isReadOnly() != c.locked) l->setReadOnly(c.locked);
                        PushCommon(l, c);
                      }});
}

void FormBinder::bindOne(const char* name, Button& c) {
  auto* w = root_->findChild<QAbstractButton*>(name);
  if (!w) return;
  const char letter = MnemonicOf(root_->objectName(), name);
  entries_.push_back({name, w, [&c, letter](QWidget* x) {
                        auto* b = static_cast<QAbstractButton*>(x);
                        ShowCaption(b, Q(c.caption), letter);
                        PushCommon(b, c);
                      }});
}

void FormBinder::bindOne(const char* name, CheckBox& c) {
  auto* w = root_->findChild<QCheckBox*>(name);
  if (!w) return;
  // The program's own changes are pushed with signals blocked, so toggled()
  // comes from the user or an assistive tool, before the window's own slot.
  QObject::connect(w, &QCheckBox::toggled, w, [&c](bool on) { c.value = on; });
  const char letter = MnemonicOf(root_->objectName(), name);
  entries_.push_back({name, w, [&c, letter](QWidget* x) {
                        auto* b = static_cast<QCheckBox*>(x);
                        if (b->isChecked() != c.value) {
                          QSignalBlocker bl(b);
                          b->setChecked(c.value);
                        }
                        if (!c.caption.empty()) ShowCaption(b, Q(c.caption), letter);
                        PushCommon(b, c);
                      }});
}

void FormBinder::bindOne(const char* name, OptionButton& c) {
  auto* w = root_->findChild<QRadioButton*>(name);
  if (!w) return;
  // The buttons of a frame stay auto-exclusive, so that assistive tools hear
  // radio buttons (Qt reports a non-exclusive one as a check box) and the
  // arrow keys move the selection within the frame. Clicking the selected
  // button leaves it selected. The logic still decides: the window's slot
  // sets every button of the group, and a push that clears the selected one
  // lifts the exclusivity for that moment.
  QObject::connect(w, &QRadioButton::toggled, w, [&c](bool on) {
    if (on) c.value = true;
  });
  entries_.push_back({name, w, [&c](QWidget* x) {
                        auto* b = static_cast<QRadioButton*>(x);
                        if (b->isChecked() != c.value) {
                          QSignalBlocker bl(b);
                          if (!c.value) b->setAutoExclusive(false);
                          b->setChecked(c.value);
                          b->setAutoExclusive(true);
                        }
                        if (!c.caption.empty()) ShowCaption(b, Q(c.caption), 0);
                        PushCommon(b, c);
                      }});
}

void FormBinder::bindOne(const char* name, ComboBox& c) {
  auto* w = root_->findChild<QComboBox*>(name);
  if (!w) return;
  QObject::connect(w, &QComboBox::activated, w, [&c](int i) { c.select(i); });
  entries_.push_back({name, w, [&c](QWidget* x) {
                        auto* b = static_cast<QComboBox*>(x);
                        bool same = b->count() == static_cast<int>(c.items.size());
                        for (int i = 0; same && i < b->count(); ++i) same = b->itemText(i) == Q(c.items[i]);
                        QSignalBlocker bl(b);
                        if (!same) {
                          b->clear();
                          for (auto& s : c.items) b->addItem(Q(s));
                        }
                        if (b->currentIndex() != c.listIndex) b->setCurrentIndex(c.listIndex);
                        PushCommon(b, c);
                      }});
}

void FormBinder::bindOne(const char* name, ProgressBar& c) {
  auto* w = root_->findChild<QProgressBar*>(name);
  if (!w) return;
  entries_.push_back({name, w, [&c](QWidget* x) {
                        auto* b = static_cast<QProgressBar*>(x);
                        int lo = static_cast<int>(c.min), hi = static_cast<int>(c.max);
                        if (b->minimum() != lo || b->maximum() != hi) b->setRange(lo, hi);
                        double v = std::clamp(c.value, c.min, c.max);
                        int iv = static_cast<int>(std::lround(v));
                        if (b->value() != iv) b->setValue(iv);
                        const bool showText = !c.text.empty();
                        if (b->isTextVisible() != showText) b->setTextVisible(showText);
                        if (showText && b->format() != Q(c.text)) b->setFormat(Q(c.text));
                        PushCommon(b, c);
                      }});
}

void FormBinder::bindOne(const char* name, Slider& c) {
  auto* w = root_->findChild<QSlider*>(name);
  if (!w) return;
  QObject::connect(w, &QSlider::actionTriggered, w, [w, &c](int) { c.value = w->sliderPosition(); });
  QObject::connect(w, &QSlider::sliderReleased, w, [w, &c]() { c.value = w->value(); });
  entries_.push_back({name, w, [&c](QWidget* x) {
                        auto* s = static_cast<QSlider*>(x);
                        QSignalBlocker bl(s);
                        if (s->minimum() != c.min || s->maximum() != c.max) s->setRange(c.min, c.max);
                        if (s->singleStep() != c.smallChange) s->setSingleStep(c.smallChange);
                        if (s->pageStep() != c.largeChange) s->setPageStep(c.largeChange);
                        if (s->value() != c.value && !s->isSliderDown()) s->setValue(c.value);
                        PushCommon(s, c);
                      }});
}

}  // namespace kelvaro::qt
