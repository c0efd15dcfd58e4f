// SPDX-License-Identifier: GPL-3.0-or-later
// The program without its windows: the state of the measurement (set-up,
// curves, heater, link), the analyses' records and the services the engine
// calls. Engine operations take a MeasurementSession&; only the windows
// layer sees the windows' controls (App, which adds them).
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "distortion/distortion_settings.h"
#include "graph/picture_memo.h"
#include "link/link_observer.h"
#include "link/serial_link.h"
#include "model/model_session.h"
#include "platform/services.h"
#include "shell/app_state.h"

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

struct MeasurementSession {
  MeasurementSession() = default;
  MeasurementSession(const MeasurementSession&) = delete;
  MeasurementSession& operator=(const MeasurementSession&) = delete;
  virtual ~MeasurementSession() = default;

  AppState st;
  DistortionSettings dist;
  // The picture last drawn in full (the sweep draws only new points onto it).
  PictureMemo picture;
  ModelSession model;
  Services sv;
  // A result read together with its command, waiting for RecString.
  LinkAhead linkAhead;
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

  // Redraw of the plot by whoever shows it; none draws nothing.
  std::function<void()> redraw;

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

inline void Redraw(MeasurementSession& s) {
  if (s.redraw) s.redraw();
}

}  // namespace kelvaro
