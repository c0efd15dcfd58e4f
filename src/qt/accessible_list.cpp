// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/accessible_list.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace kelvaro::qt {
namespace {

// The same shape as Qt's: the popup list as child 0, the edit box of an
// editable list as child 1, the popup opened by the press action.
class NamedList : public QAccessibleWidget {
 public:
  // The role passed here is what tools announce; whatever is not overridden below comes from
  // QAccessibleWidget.
  explicit NamedList(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

  // Must agree with child() and indexOfChild(): index 1 exists only while the list is editable.
  int childCount() const override { return list() && list()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    QComboBox* c = list();
    if (!c) return nullptr;
    if (index == 0) return QAccessible::queryAccessibleInterface(c->view());
    if (index == 1 && c->isEditable()) return QAccessible::queryAccessibleInterface(c->lineEdit());
    return nullptr;
  }
  // The reverse of child(). It compares the widgets behind the interfaces, and gives -1 for null
  // or a widget that is neither popup list nor edit box.
  int indexOfChild(const QAccessibleInterface* child) const override {
    QComboBox* c = list();
    if (!c || !child) return -1;
    if (child->object() == c->view()) return 0;
    if (c->isEditable() && child->object() == c->lineEdit()) return 1;
    return -1;
  }
  // x and y are screen coordinates, so the edit box is mapped to the screen first: at (100, 200)
  // and 80 by 20 in size, it contains (179, 219) but not (180, 220).
  QAccessibleInterface* childAt(int x, int y) const override {
    QComboBox* c = list();
    if (c && c->isEditable()) {
      QLineEdit* e = c->lineEdit();
      if (QRect(e->mapToGlobal(QPoint(0, 0)), e->size()).contains(x, y)) return child(1);
    }
    return nullptr;
  }
  // The edit box of an editable list is where the typing goes.
  QAccessibleInterface* focusChild() const override { return list() && list()->isEditable() ? child(1) : nullptr; }

  QString text(QAccessible::Text t) const override {
    QComboBox* c = list();
    if (!c) return {};
    // An editable list may hold typed text that matches no entry, so its value is read from the
    // edit box.
    if (t == QAccessible::Value) return c->isEditable() ? c->lineEdit()->text() : c->currentText();
    const QString s = QAccessibleWidget::text(t);
    // The nested call asks for Value, which returns above, so it goes no deeper.
    if (t == QAccessible::Name && s.isEmpty()) return text(QAccessible::Value);
    return s;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (QComboBox* c = list()) {
      s.editable = c->isEditable();
      s.expandable = true;
      // Read from the popup on each query; collapsed is set as its opposite so the two cannot
      // disagree.
      s.expanded = c->view()->isVisible();
      s.collapsed = !s.expanded;
    }
    return s;
  }

  QStringList actionNames() const override {
    QStringList names{showMenuAction(), pressAction()};
    // The base class may offer the same actions, so only names not yet listed are added.
    for (const QString& n : QAccessibleWidget::actionNames())
      if (!names.contains(n)) names << n;
    return names;
  }
  void doAction(const QString& action) override {
    QComboBox* c = list();
    // Either action toggles the popup: a second call closes what the first opened.
    if (c && (action == showMenuAction() || action == pressAction())) {
      if (c->view()->isVisible())
        c->hidePopup();
      else
        c->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == showMenuAction() || action == pressAction())
      return {QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  // Null once the widget is gone, which is why callers test the result before using it.
  QComboBox* list() const { return qobject_cast<QComboBox*>(object()); }
};

// The cast also accepts classes derived from QComboBox. Null for any other object lets Qt go on to
// its other factories; a returned interface belongs to Qt, which deletes it.
QAccessibleInterface* NamedListFactory(const QString&, QObject* object) {
  if (auto* c = qobject_cast<QComboBox*>(object)) return new NamedList(c);
  return nullptr;
}

}  // namespace

void UseNamedListsForAssistiveTools() {
  // A static's initialiser runs on the first call only, so the factory is installed once.
  static const bool installed = [] {
    QAccessible::installFactory(NamedListFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kelvaro::qt
