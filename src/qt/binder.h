// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps Qt widgets and the plain control data of a form in step. Widgets are
// found by objectName (= control name). User edits go into the data at once;
// push() shows the data. Window-specific code connects the events to the
// operations after attach(), so the data is current when an operation runs.
#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qt/mnemonics.h"
#include "shell/controls.h"

class QAbstractButton;

namespace kelvaro::qt {

// Runs `op` once for every change of a check box's or option button's state
// that the program did not make itself: by mouse, keyboard or an assistive
// tool (which toggles without a click). An option button is selected, never
// cleared, by its user; the logic clears the others.
void OnStateChange(QAbstractButton* button, QObject* context, std::function<void()> op);

class FormBinder {
 public:
  FormBinder() = default;
  FormBinder(const FormBinder&) = delete;
  FormBinder& operator=(const FormBinder&) = delete;

  // Binds every control of `form` to the widget of the same name under `root`
  // (controls without a widget are skipped) and the window state to `root`.
  // A caption is shown with its Alt letter from the window's mnemonic table.
  template <class Form>
  void attach(QWidget* root, Form& form) {
    root_ = root;
    window_ = &form.window;
    entries_.clear();
    form.visit([this](const char* name, auto& ctl) { bindOne(name, ctl); });
    push();
    ApplyMnemonics(root);
  }

  // Data -> widgets (only what changed since the last push).
  void push();
  // Shows or hides the window as its state says.
  void pushWindow();
  QWidget* root() const { return root_; }
  QWidget* widget(const std::string& name) const;

 private:
  struct Entry {
    std::string name;
    QPointer<QWidget> widget;
    std::function<void(QWidget*)> push;
  };
  void bindOne(const char* name, Label& c);
  void bindOne(const char* name, TextBox& c);
  void bindOne(const char* name, Button& c);
  void bindOne(const char* name, CheckBox& c);
  void bindOne(const char* name, OptionButton& c);
  void bindOne(const char* name, ComboBox& c);
  void bindOne(const char* name, ProgressBar& c);
  void bindOne(const char* name, Slider& c);

  QPointer<QWidget> root_;
  WindowState* window_ = nullptr;
  std::vector<Entry> entries_;
};

}  // namespace kelvaro::qt
