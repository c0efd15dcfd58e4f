// SPDX-License-Identifier: GPL-3.0-or-later
// The Lot window: its choices, the big "Next tube", Skip, Stop, the table
// that fills as the tubes are done, the matched sets and the report. Plain
// control data over one LotRun; the Qt window only shows it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lot/lot_report.h"
#include "lot/lot_run.h"
#include "shell/controls.h"

namespace kelvaro {

struct LotRow {
  std::vector<std::string> cells;  // as the report's columns
  bool pass = true;
  bool graded = false;
};

struct FrmLotControls {
  WindowState window{"Lot test"};
  ComboBox cboType;                 // the tube types of the presets
  OptionButton optQuickTest{{}, "Quick test", true};
  OptionButton optSweep{{}, "Sweep of the set-up in use"};
  TextBox txtCount{{}, "0"};        // 0: until Finish
  TextBox txtTolerance;             // "": each figure its own
  TextBox txtPrefix;
  ComboBox cboMatch;                // "no matching", "pairs", "quads"
  TextBox txtMatchTolerance{{}, "5"};
  Button cmdStart{{}, "Start"};
  Button cmdNext{{}, "Next tube"};
  Button cmdSkip{{}, "Skip"};
  Button cmdFinish{{}, "Finish"};
  Button cmdStop{{}, "Stop"};
  Label lblPrompt;
  Label lblNote;
  Label lblSets;                    // the matched sets, one per line
  Button cmdSaveReport{{}, "Save Report ..."};
  Button cmdSaveCsv{{}, "Save CSV ..."};

  template <class V>
  void visit(V&& v) {
    v("cboType", cboType); v("optQuickTest", optQuickTest); v("optSweep", optSweep);
    v("txtCount", txtCount); v("txtTolerance", txtTolerance); v("txtPrefix", txtPrefix);
    v("cboMatch", cboMatch); v("txtMatchTolerance", txtMatchTolerance);
    v("cmdStart", cmdStart); v("cmdNext", cmdNext); v("cmdSkip", cmdSkip); v("cmdFinish", cmdFinish);
    v("cmdStop", cmdStop); v("lblPrompt", lblPrompt); v("lblNote", lblNote); v("lblSets", lblSets);
    v("cmdSaveReport", cmdSaveReport); v("cmdSaveCsv", cmdSaveCsv);
  }
};

struct LotWindowState {
  FrmLotControls w;
  std::unique_ptr<LotRun> run;
  std::vector<std::string> columns;
  std::vector<LotRow> rows;
  // The tube going in and coming out (the simulated instrument's box).
  std::function<void()> onInsert, onRemove;
};

inline constexpr const char* kLotPdfFilter = "PDF document (*.pdf)|*.pdf";
inline constexpr const char* kLotCsvFilter = "CSV file (*.csv)|*.csv";

// Fills the type list and sets the buttons for a lot not yet started.
void LotWindow_Load(App& app, LotWindowState& s);
// Reads the choices and starts the lot; a choice that is not usable gets
// its message and nothing starts.
bool LotCmdStart_Click(App& app, LotWindowState& s);
// Measures the tube in the socket (the key Space), skips it, finishes.
void LotCmdNext_Click(App& app, LotWindowState& s);
void LotCmdSkip_Click(App& app, LotWindowState& s);
void LotCmdFinish_Click(App& app, LotWindowState& s);
// Stops now, during a tube too; what was done is kept.
void LotCmdStop_Click(App& app, LotWindowState& s);
// The CSV through the save dialog.
bool LotCmdSaveCsv_Click(App& app, LotWindowState& s);
// The report of the lot as it stands (for the PDF the Qt layer draws).
LotReport LotWindowReport(const LotWindowState& s);
// The controls after a change of the run: prompt, note, rows, sets, buttons.
void LotShow(LotWindowState& s);

}  // namespace kelvaro
