// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/save_plot_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/number_text.h"
#include "windows/files_window_logic.h"
#include "qt/main_window.h"
#include "qt/plot_export.h"
#include "qt/program.h"
#include "qt/widget_kit.h"

namespace kelvaro::qt {
namespace {

// Sizes offered beside the plot's own: a screen-filling picture and an A4
// landscape page (297 x 210 mm at 96 dpi).
struct SizeChoice {
  const char* text;
  int width, height;
};
constexpr SizeChoice kSizes[] = {{"1600 x 1000", 1600, 1000}, {"1920 x 1200", 1920, 1200},
                                 {"A4 landscape", 1123, 794}};

QSize PlotSizeOnScreen(Program& p) {
  auto* c = p.plotCanvas();
  return c ? c->logicalSize() : DefaultPlotSize();
}

}  // namespace

bool SavePlotFile(Program& program, const std::string& path) {
  App& app = program.app;
  auto& f = app.ui.frmSavePlot;
  auto fail = [&](const std::string& why) {
    app.warn("The plot could not be saved as " + path + ": " + why + ". An existing file of that name was left as it was.");
    return false;
  };
  QSize size = PlotSizeOnScreen(program);
  double w = 0, h = 0;
  const bool typed = !f.txtPlotWidth.text.empty() || !f.txtPlotHeight.text.empty();
  if (typed) {
    if (!ParseNumber(f.txtPlotWidth.text, w) || !ParseNumber(f.txtPlotHeight.text, h) || !(w >= 1 && w <= 1e9) ||
        !(h >= 1 && h <= 1e9))
      return fail("the picture size must be two whole numbers of pixels");
    if (std::string why = PlotSizeProblem(std::llround(w), std::llround(h)); !why.empty()) return fail(why);
    size = QSize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
  }
  // A name without a known ending stays a bitmap, as it always was.
  const PlotFormat format = PlotFormatOfPath(path).value_or(PlotFormat::Bmp);
  auto* screen = program.plotCanvas();
  bool ok;
  if (format == PlotFormat::Bmp && screen && size == screen->logicalSize() && screen->devicePixelRatio() == 1) {
    // The picture as it stands on the screen, "Keep Plot" layers included.
    ok = SavePlotBitmap(app, path);
  } else {
    std::string error;
    ok = ExportPlot(app, path, format, size, error) || fail(error);
  }
  if (ok) program.lastFileSaved = path;
  return ok;
}

SavePlotWindow::SavePlotWindow(Program& program, QWidget* parent)
    : FormWindow(program, parent, "frmSavePlot", UnloadSavePlotWindow) {
  build();
  bind(program_.app.ui.frmSavePlot);
  connect(findChild<QPushButton*>("cmdSavePlot1"), &QPushButton::clicked, this, [this] {
    run([this](App& app) {
      std::string path = app.sv.dialog ? app.sv.dialog->save(kPlotFileFilter, app.workDir.string()) : std::string();
      if (!path.empty() && SavePlotFile(program_, path)) UnloadSavePlotWindow(app);
    });
  });
  connect(findChild<QPushButton*>("cmdSavePlot2"), &QPushButton::clicked, this, [this] {
    run([this](App& app) {
      // A failed save keeps the window open, so "Save As ..." can be tried.
      if (SavePlotFile(program_, app.workPath(app.ui.frmSavePlot.strPlotFileName).string()))
        UnloadSavePlotWindow(app);
    });
  });
  auto* sizes = findChild<QComboBox*>("cboPlotSize");
  connect(sizes, &QComboBox::activated, this, [this](int i) {
    auto& f = program_.app.ui.frmSavePlot;
    QSize s = PlotSizeOnScreen(program_);
    if (i > 0 && i <= static_cast<int>(std::size(kSizes))) s = QSize(kSizes[i - 1].width, kSizes[i - 1].height);
    f.txtPlotWidth.text = std::to_string(s.width());
    f.txtPlotHeight.text = std::to_string(s.height());
    binder_.push();
  });
}

void SavePlotWindow::build() {
  setFixedSize(380, 156);
  auto* frame = Frame(this, "fraSavePlot", "Save Plot", {10, 6, 360, 142});
  auto* name = Make<QLabel>(frame, "lblFileName", "File name", {12, 24, 336, 24});
  // A long title must stay readable rather than push the buttons away.
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Caption(frame, "Size:", {12, 54, 40, 24});
  Make<QLineEdit>(frame, "txtPlotWidth", "Picture width", {52, 54, 56, 24})->setAlignment(Qt::AlignRight);
  Caption(frame, "x", {112, 54, 12, 24});
  Make<QLineEdit>(frame, "txtPlotHeight", "Picture height", {124, 54, 56, 24})->setAlignment(Qt::AlignRight);
  auto* sizes = Make<QComboBox>(frame, "cboPlotSize", "Picture size", {188, 54, 160, 24});
  sizes->addItem("Plot size");
  for (const auto& s : kSizes) sizes->addItem(s.text);
  Make<QPushButton>(frame, "cmdSavePlot1", "Save As ...", {12, 94, 160, 34});
  Make<QPushButton>(frame, "cmdSavePlot2", "Save", {188, 94, 160, 34})->setDefault(true);
}

void RegisterSavePlotWindow(Program& program) {
  program.addWindow("frmSavePlot", &program.app.ui.frmSavePlot.window,
                    [](Program& p) -> QWidget* { return new SavePlotWindow(p, p.mainWindow()); });
  program.setButtonAction("cmdSavePlot", [&program] {
    auto& f = program.app.ui.frmSavePlot;
    const bool opening = !f.window.loaded;
    ShowSavePlotWindow(program.app);
    if (opening) {
      const QSize s = PlotSizeOnScreen(program);
      f.txtPlotWidth.text = std::to_string(s.width());
      f.txtPlotHeight.text = std::to_string(s.height());
    }
    program.pushAll();
    if (auto* w = program.window("frmSavePlot")) {
      w->raise();
      w->activateWindow();
    }
  });
}

}  // namespace kelvaro::qt
