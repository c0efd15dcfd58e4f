// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window has around its design: the menu bar, the status bar,
// the room the plot takes when the window grows, the zoom and the recent
// set-ups.
#pragma once
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStringList>
#include <functional>
#include <vector>

#include "graph/plot_zoom.h"
#include "qt/main_window.h"
#include "windows/main_window_logic.h"

class QPrinter;

namespace kelvaro::qt {

// The shared file dialog, remembering what it last handed out; a recent
// set-up is opened by giving its name to the next "Open".
class RememberingDialog : public IFileDialog {
 public:
  explicit RememberingDialog(IFileDialog* inner) : inner_(inner) {}
  std::string open(const std::string& filter, const std::string& initialDir) override;
  std::string save(const std::string& filter, const std::string& initialDir) override;
  IFileDialog* inner() const { return inner_; }
  std::string nextOpen;
  std::string lastPath, lastFilter;
  bool lastWasSave = false;
  int handedOut = 0;

 private:
  IFileDialog* inner_;
};

struct MainWindow::Chrome {
  QSize design;       // the window as designed, without menu and status bar
  int top = 0;        // height of the menu bar
  int bottom = 0;     // height of the status bar
  QRect graphBase, plotBase;
  struct Placed {
    QPointer<QWidget> widget;
    QRect at;
  };
  std::vector<Placed> underPlot;  // the graph settings, moved down as the plot grows

  QMenuBar* menu = nullptr;
  QStatusBar* status = nullptr;
  QLabel* instrument = nullptr;
  QLabel* supply = nullptr;
  QLabel* state = nullptr;
  QLabel* cursor = nullptr;
  QLabel* lastFile = nullptr;
  QMenu* recentMenu = nullptr;
  QAction* copyPlot = nullptr;
  // Menu entries that stand for a button: enabled with it.
  std::vector<std::pair<QAction*, QString>> buttonActions;
  std::vector<std::pair<QAction*, QString>> checkActions;

  PlotZoom zoom;
  StatusWatch statusWatch;
  QStringList recent;
  std::unique_ptr<RememberingDialog> dialog;
  int dialogSeen = 0;
};

}  // namespace kelvaro::qt
