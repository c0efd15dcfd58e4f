// SPDX-License-Identifier: GPL-3.0-or-later
// Plain data of the windows' controls. The logic reads and writes these; the
// Qt layer only shows them and turns widget events into calls of operations.
//
// Every form struct offers visit(v), calling v(name, control) for each of its
// controls, with the control's name as its objectName in the Qt layer. Arrays
// of controls are visited as name + index ("lblStr1", "optVersion0").
#pragma once
#include <string>
#include <vector>

namespace kelvaro {

struct Control {
  bool visible = true;
  bool enabled = true;
};

struct Label : Control {
  std::string caption;
};

struct TextBox : Control {
  std::string text;
  bool locked = false;  // read-only
};

struct Button : Control {
  std::string caption;
};

struct CheckBox : Control {
  std::string caption;
  bool value = false;
};

struct OptionButton : Control {
  std::string caption;
  bool value = false;
};

struct ComboBox : Control {
  std::vector<std::string> items;
  int listIndex = -1;  // -1: nothing selected
  // Current entry's text, or "" when nothing is selected.
  std::string text() const {
    return listIndex >= 0 && listIndex < static_cast<int>(items.size()) ? items[listIndex] : std::string();
  }
  void select(int i) { listIndex = (i >= 0 && i < static_cast<int>(items.size())) ? i : -1; }
};

struct ProgressBar : Control {
  double value = 0;
  double min = 0;
  double max = 100;
  // Shown on the bar when not empty ("12 of 40").
  std::string text;
};

struct Slider : Control {
  int value = 0;
  int min = 0;
  int max = 100;
  int smallChange = 1;
  int largeChange = 5;
};

// State of a window as a whole. A window that is not loaded has its design
// state; writing to its controls loads it (without showing it).
struct WindowState {
  std::string caption;
  bool loaded = false;
  bool visible = false;
  bool topMost = false;
};

// Names of control arrays: ("lblStr", 3) -> "lblStr3".
inline std::string IndexedName(const char* base, int i) { return std::string(base) + std::to_string(i); }

}  // namespace kelvaro
