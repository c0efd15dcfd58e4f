// SPDX-License-Identifier: GPL-3.0-or-later
// The secondary windows and the main-window buttons that open them. Each
// window adds its own registration line here.
#include "qt/program.h"
#include "qt/calibration_window.h"
#include "qt/curves_table_window.h"
#include "qt/debug_window.h"
#include "qt/distortion_window.h"
#include "qt/library_window.h"
#include "qt/lot_window.h"
#include "qt/model_window.h"
#include "qt/quicktest_windows.h"
#include "qt/pin_window.h"
#include "qt/save_data_window.h"
#include "qt/save_plot_window.h"

namespace kelvaro::qt {

void RegisterWindows(Program& program) {
  (void)program;
  RegisterCalibrationWindow(program);
  RegisterDebugWindow(program);
  RegisterDistortionWindow(program);
  RegisterLibraryWindow(program);
  RegisterLotWindow(program);
  RegisterModelWindow(program);
  RegisterQuickTestWindows(program);
  RegisterSaveDataWindow(program);
  RegisterSavePlotWindow(program);
  RegisterPinWindow(program);
  RegisterSetupFileButtons(program);
  RegisterCurvesTable(program);
}

}  // namespace kelvaro::qt
