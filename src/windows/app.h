// SPDX-License-Identifier: GPL-3.0-or-later
// The running program: the measurement session and the windows' controls.
// Window logic takes App&; the engine takes the MeasurementSession under it.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "calib/calibration_window.h"
#include "distortion/distortion_settings.h"
#include "distortion/distortion_window.h"
#include "files/pin_window.h"
#include "files/save_data_window.h"
#include "files/save_plot_window.h"
#include "graph/picture_memo.h"
#include "model/model_window.h"
#include "shell/debug_window.h"
#include "link/link_observer.h"
#include "platform/services.h"
#include "quicktest/quicktest_windows.h"
#include "shell/app_state.h"
#include "shell/measurement_session.h"
#include "shell/form1.h"

namespace kelvaro {

struct Forms {
  Form1Controls Form1;
  FrmComControls frmCom;
  FrmCalControls frmCal;
  FrmQTtriodeControls frmQTtriode;
  FrmQTpentodeControls frmQTpentode;
  FrmDistControls frmDist;
  FrmSaveDataControls frmSaveData;
  FrmSavePlotControls frmSavePlot;
  FrmPinControls frmPin;
  FrmModelControls frmModel;

  // The one list of the windows besides the main window: calls
  // v(formName, WindowState&) for each. Closing hides them and the unload
  // unloads them from this list; a new window adds its line here.
  template <class V>
  void visitWindows(V&& v) {
    v("frmCom", frmCom.window);
    v("frmCal", frmCal.window);
    v("frmQTtriode", frmQTtriode.window);
    v("frmQTpentode", frmQTpentode.window);
    v("frmDist", frmDist.window);
    v("frmSaveData", frmSaveData.window);
    v("frmSavePlot", frmSavePlot.window);
    v("frmPin", frmPin.window);
    v("frmModel", frmModel.window);
  }
};


struct App : MeasurementSession {
  App() {
    redraw = [this] {
      if (drawPicture) drawPicture(*this);
    };
  }
  Forms ui;
  // Redraw of the plot; start-up points it at RedrawPlot.
  std::function<void(App&)> drawPicture;
};

}  // namespace kelvaro
