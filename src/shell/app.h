// SPDX-License-Identifier: GPL-3.0-or-later
// The running program: state, the windows' controls, and the services the
// logic calls. Operations are free functions taking App&.
#pragma once
#include <filesystem>
#include <functional>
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
#include "shell/form1.h"

namespace kelvaro {

struct Services {
  ISerialPort* serial = nullptr;
  IClock* clock = nullptr;
  IEventPump* pump = nullptr;
  IMessages* msg = nullptr;
  IFileDialog* dialog = nullptr;
  ITone* tone = nullptr;
  PlotCanvas* canvas = nullptr;
  IView* view = nullptr;
  // The traffic view of the link (the debug window); none draws nothing.
  ILinkObserver* traffic = nullptr;
};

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

struct App {
  AppState st;
  Forms ui;
  DistortionSettings dist;
  // The picture last drawn in full (the sweep draws only new points onto it).
  PictureMemo picture;
  ModelSession model;
  Services sv;
  // Folder of the files named without a directory (calibration, pins,
  // curves.txt, the default plot bitmap) and where the file dialogs open:
  // the process's working directory unless a test sets another.
  std::filesystem::path workDir = std::filesystem::current_path();
  // Folder of the last file opened or saved through the dialog, where the
  // next dialog opens (the front end keeps it across runs); empty = workDir.
  std::filesystem::path lastDir;
  // The tube library in use; empty means "kelvaro-library.sqlite" in workDir.
  std::filesystem::path libraryFile;
  // The tube type last saved to the library or chosen for a quick test:
  // what "Save to Library" proposes.
  std::string lastLibraryType;

  // Redraw of the plot; start-up points it at DrawPicture. Lower layers call
  // Redraw(app) so they do not depend on the graph code.
  std::function<void(App&)> drawPicture;

  // Shortcuts for the services.
  void warn(const std::string& text) { sv.msg->show(text, MsgIcon::Exclamation); }
  void inform(const std::string& text) { sv.msg->show(text, MsgIcon::None); }
  bool ask(const std::string& text) { return sv.msg->askYesNo(text); }
  bool askDefaultNo(const std::string& text) { return sv.msg->askYesNoDefaultNo(text); }
  void repaint(const char* form) {
    if (sv.view) sv.view->repaint(form);
  }
  void processEvents() {
    if (sv.pump) sv.pump->processEvents();
  }
  std::filesystem::path workPath(const std::string& name) const { return workDir / name; }
};

inline void Redraw(App& app) {
  if (app.drawPicture) app.drawPicture(app);
}

}  // namespace kelvaro
