// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of the communication debug window. The link, the command builders
// and the result decoder write into them whether the window is shown or not.
#pragma once
#include <array>

#include "shell/controls.h"

namespace kelvaro {

struct FrmComControls {
  WindowState window{"Communications"};

  // "Com Port" frame
  ComboBox cboComNumber;
  Button cmdCloseCom{{}, "Close Comport"};
  Button cmdEsc{{}, "Send esc"};

  // "Communication Debug" frame: set-points of the last command
  Label lblValueVa{{}, "---"}, lblValueVs{{}, "---"}, lblValueVg{{}, "---"}, lblValueVf{{}, "---"};
  Label lblIntegerVa{{}, "---"}, lblIntegerVs{{}, "---"}, lblIntegerVg{{}, "---"}, lblIntegerVf{{}, "---"};
  Label lblStringVa{{}, "---"}, lblStringVs{{}, "---"}, lblStringVg{{}, "---"}, lblStringVf{{}, "---"};
  // codes of the last settings command
  Label lblIaGain{{}, "--"}, lblIsGain{{}, "--"}, lblAverage{{}, "--"}, lblCompliance{{}, "--"};
  // characters sent and echoed
  Label lblStringSend{{}, "0000000000000000"}, lblStringEcho{{}, "0000000000000000"};
  // last result; index 1..8 used (Ia, Ia comp, Is, Is Comp, Va, Vs, Vpower, Vneg)
  Label lblStat{{}, "--"};
  std::array<Label, 9> lblStr{}, lblInt{}, lblVal{};
  Label lblIaRetGainHex{{}, "--"}, lblIaRetGainDec{{}, "---"}, lblIsRetGainHex{{}, "--"}, lblIsRetGainDec{{}, "---"};
  Label lblActualAverage{{}, "---"};
  Button cmdPing{{}, "ping"};
  CheckBox chkDebug{{}, "debug"};
  CheckBox chkcorrection{{}, "Voltage Corr.", true};
  // A remark on how the port was opened (low-latency mode refused).
  Label lblLinkNote{{false, true}, ""};

  FrmComControls() {
    for (int i = 1; i <= 8; ++i) {
      lblStr[i].caption = "---";
      lblInt[i].caption = "---";
      lblVal[i].caption = "---";
    }
  }

  template <class V>
  void visit(V&& v) {
    v("cboComNumber", cboComNumber); v("cmdCloseCom", cmdCloseCom); v("cmdEsc", cmdEsc);
    v("lblValueVa", lblValueVa); v("lblValueVs", lblValueVs); v("lblValueVg", lblValueVg); v("lblValueVf", lblValueVf);
    v("lblIntegerVa", lblIntegerVa); v("lblIntegerVs", lblIntegerVs); v("lblIntegerVg", lblIntegerVg);
    v("lblIntegerVf", lblIntegerVf); v("lblStringVa", lblStringVa); v("lblStringVs", lblStringVs);
    v("lblStringVg", lblStringVg); v("lblStringVf", lblStringVf);
    v("lblIaGain", lblIaGain); v("lblIsGain", lblIsGain); v("lblAverage", lblAverage); v("lblCompliance", lblCompliance);
    v("lblStringSend", lblStringSend); v("lblStringEcho", lblStringEcho); v("lblStat", lblStat);
    for (int i = 1; i <= 8; ++i) {
      v(IndexedName("lblStr", i).c_str(), lblStr[i]);
      v(IndexedName("lblInt", i).c_str(), lblInt[i]);
      v(IndexedName("lblVal", i).c_str(), lblVal[i]);
    }
    v("lblIaRetGainHex", lblIaRetGainHex); v("lblIaRetGainDec", lblIaRetGainDec);
    v("lblIsRetGainHex", lblIsRetGainHex); v("lblIsRetGainDec", lblIsRetGainDec);
    v("lblActualAverage", lblActualAverage); v("cmdPing", cmdPing); v("chkDebug", chkDebug);
    v("chkcorrection", chkcorrection); v("lblLinkNote", lblLinkNote);
  }
};

}  // namespace kelvaro
