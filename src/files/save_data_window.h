// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of the "Save Data" window: the quantity to export and the three
// export buttons. The window is discarded after every export, so each
// opening starts again with "Ia" and "Add Text" ticked.
#pragma once
#include <array>

#include "shell/controls.h"

namespace kelvaro {

struct FrmSaveDataControls {
  WindowState window{"Save Data"};

  Button cmdSaveMeasMX{{}, "Save Measurement Matrix"};
  Button cmdSaveBlock{{}, "Save as Block"};
  Button cmdSaveList{{}, "Save as List"};
  Button cmdSaveCsv{{}, "Save as CSV"};
  CheckBox chkAddText{{}, "Add Text", true};
  // Frame "Parameter: "
  std::array<OptionButton, 7> Option1{{{{}, "Ia", true},
                                       {{}, "Is"},
                                       {{}, "fitted Ia"},
                                       {{}, "dIa/dV"},
                                       {{}, "dV/dIa"},
                                       {{}, "Ia stored"},
                                       {{}, "Is stored"}}};

  template <class V>
  void visit(V&& v) {
    v("cmdSaveMeasMX", cmdSaveMeasMX); v("cmdSaveBlock", cmdSaveBlock); v("cmdSaveList", cmdSaveList);
    v("cmdSaveCsv", cmdSaveCsv);
    v("chkAddText", chkAddText);
    for (int i = 0; i < 7; ++i) v(IndexedName("Option1", i).c_str(), Option1[i]);
  }
};

}  // namespace kelvaro
