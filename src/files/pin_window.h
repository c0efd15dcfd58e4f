// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of the "Pins" window: one list per socket position (top cap and
// pins 1 to 12), filled from the pin file when the window loads.
#pragma once
#include <array>
#include <string>

#include "shell/controls.h"

namespace kelvaro {

inline constexpr int kPinLists = 13;

struct FrmPinControls {
  WindowState window{"Pins"};

  // Frame "Connections"
  std::array<ComboBox, kPinLists> cboPin{};
  std::array<Label, kPinLists> Label2{};
  Button cmdPinsClear{{}, "Clear"};

  FrmPinControls() {
    Label2[0].caption = "TOP";
    for (int i = 1; i < kPinLists; ++i) Label2[i].caption = std::to_string(i);
  }

  template <class V>
  void visit(V&& v) {
    for (int i = 0; i < kPinLists; ++i) {
      v(IndexedName("Label2", i).c_str(), Label2[i]);
      v(IndexedName("cboPin", i).c_str(), cboPin[i]);
    }
    v("cmdPinsClear", cmdPinsClear);
  }
};

}  // namespace kelvaro
