// SPDX-License-Identifier: GPL-3.0-or-later
// The Model window on a family measured through the simulated instrument:
// Fit, the table, the model on the plot, the SPICE export, and the
// distortion window's choice of the model.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "graph/curves.h"
#include "main_window_harness.h"
#include "measure/measurement_run.h"
#include "measure/measurement_setup.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "windows/model_window_logic.h"
#include "qt/qimage_canvas.h"
#include "windows/distortion_window_logic.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

// An anode family of the simulated twin triode, measured by the program.
void MeasureFamily(App& app, const char* steps = "0 -1 -2 -3 -4") {
  app.ui.Form1.cboMeasType.select(2);
  CboMeasType_Click(app);
  auto& m = app.st.meas;
  m.dblVar1Start = 0;
  m.dblVar1Stop = 300;
  m.intVar1Nintv = 30;
  app.ui.Form1.txtVar2.text = steps;
  ProcessVar2String(app);
  CmdMeasStart_Click(app);
  CmdMeasStart_Click(app);
}

// Pixels of the plot image in a colour, in its left half (the plot square).
int Pixels(const QImage& img, QRgb colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width() * 3 / 4; ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST(ModelWindow, FitShowsTableDrawsTheModelAndExports) {
  Harness h;
  App& app = h.app();
  MeasureFamily(app);
  ASSERT_EQ(app.st.intMeasStat, kReady);
  h.msg.clear();

  h.find<QPushButton>("cmdModel")->click();
  QWidget* w = h.program->window("frmModel");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Model");
  app.ui.frmModel.visit([&](const char* name, auto&) {
    auto* c = w->findChild<QWidget*>(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_FALSE(c->accessibleName().isEmpty()) << name;
  });
  auto* list = w->findChild<QComboBox*>("cboModel");
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->itemText(0), "Automatic");
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(list->itemText(1), "Koren triode");
  EXPECT_FALSE(w->findChild<QPushButton*>("cmdExportSpice")->isEnabled()) << "nothing to export before a fit";

  w->findChild<QPushButton*>("cmdFit")->click();
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.texts()[0];
  EXPECT_EQ(w->findChild<QLabel*>("lblParamName0")->text(), "mu");
  EXPECT_NEAR(w->findChild<QLabel*>("lblParamValue0")->text().toDouble(), 100, 2);
  EXPECT_FALSE(w->findChild<QLabel*>("lblParamName5")->isVisible()) << "the triode has 5 parameters";
  EXPECT_EQ(w->findChild<QLabel*>("lblPoints")->text(), "155");
  EXPECT_EQ(w->findChild<QLabel*>("lblCurves")->text(), "5");
  EXPECT_LT(app.model.fit.rmsPercent, 1.0);
  // "Automatic" tried both triode laws and kept Koren's, which the simulated
  // tube follows.
  EXPECT_EQ(app.model.fit.law, TubeLaw::KorenTriode);
  EXPECT_EQ(w->findChild<QLabel*>("lblVerdict")->text(), "good");
  EXPECT_TRUE(w->findChild<QLabel*>("lblCandidates")->text().contains("Dempwolf triode: RMS"));

  // "Show on plot": dashed traces in the curves' colours and the legend
  // entry; unticking takes them away again.
  auto* canvas = h.program->plotCanvas();
  ASSERT_NE(canvas, nullptr);
  // The second curve's colour, in the palette in use.
  const QRgb second = 0xFF000000u | CurveColor(app.st.graph, 2);
  const int redBefore = Pixels(canvas->image(), second);
  w->findChild<QCheckBox*>("chkShowModel")->click();
  Pump();
  const int redWith = Pixels(canvas->image(), second);
  EXPECT_GT(redWith, redBefore + 50);
  EXPECT_EQ(app.model.traces.marker(0), 1);
  EXPECT_EQ(app.model.traces.marker(5 * kModelTracePoints), 0);
  if (const char* shots = std::getenv("KELVARO_SCREENSHOTS")) {
    w->grab().save(QString::fromStdString(std::string(shots) + "/model_window.png"));
    // Measured points as markers only, so the model's lines show between them.
    app.ui.Form1.cboY1Line.select(0);
    Redraw(app);
    canvas->image().save(QString::fromStdString(std::string(shots) + "/model_over_measurement.png"));
    app.ui.Form1.cboY1Line.select(1);
    Redraw(app);
  }
  w->findChild<QCheckBox*>("chkShowModel")->click();
  Pump();
  EXPECT_EQ(Pixels(canvas->image(), second), redBefore);

  // Export: the file dialog's answer gets the subcircuit under the typed name.
  const auto lib = h.dir.path() / "tube.lib";
  test::ScriptedFileDialog dialog;
  app.sv.dialog = &dialog;
  dialog.paths.push_back(lib.string());
  app.ui.frmModel.txtSpiceName.text = "SIM12";
  w->findChild<QPushButton*>("cmdExportSpice")->click();
  EXPECT_TRUE(h.msg.shown.empty());
  std::stringstream text;
  text << std::ifstream(lib).rdbuf();
  EXPECT_NE(text.str().find(".SUBCKT SIM12 A G K"), std::string::npos);
  EXPECT_NE(text.str().find("* Measured as I (Va , Vg) with Vs, Vh constant"), std::string::npos);

  // The distortion window analyzes the model when told to, the measured
  // curves otherwise.
  h.find<QPushButton>("cmdDistortion")->click();
  auto& d = app.dist;
  d.dblDistVsupply = 300;
  d.dblDistRload = 100;
  d.dblDistVgrid = -2;
  d.dblDistVsign = 0.5;
  CmdAnalyze_Click(app);
  const std::string measuredGain = app.ui.frmDist.lblGain.caption;
  h.msg.clear();  // the measured curves, 1 V apart, are coarse for the signal
  app.ui.frmDist.chkDistModel.value = true;
  CmdAnalyze_Click(app);
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.texts()[0];
  EXPECT_NE(app.ui.frmDist.lblGain.caption, measuredGain);
  EXPECT_NEAR(std::stod(app.ui.frmDist.lblGain.caption), 53.3, 0.5);

  // Without a model the choice says so and clears the results.
  app.model.fitted = false;
  CmdAnalyze_Click(app);
  EXPECT_EQ(h.msg.texts(), std::vector<std::string>{kDistNoModelMessage});
  EXPECT_EQ(app.ui.frmDist.lblGain.caption, kDistCleared);
}

// A family of 2 curves fits, but cannot be validated: the verdict and its
// reason beside the errors, and the export asks before it writes.
TEST(ModelWindow, RefusedVerdictShowsItsReasonAndExportAsks) {
  Harness h;
  App& app = h.app();
  MeasureFamily(app, "0 -4");
  ASSERT_EQ(app.st.intMeasStat, kReady);
  h.find<QPushButton>("cmdModel")->click();
  QWidget* w = h.program->window("frmModel");
  ASSERT_NE(w, nullptr);
  h.msg.clear();
  w->findChild<QPushButton*>("cmdFit")->click();
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.texts()[0];
  EXPECT_EQ(w->findChild<QLabel*>("lblVerdict")->text(), "refused");
  EXPECT_EQ(w->findChild<QLabel*>("lblValidation")->text(), "not available");
  EXPECT_TRUE(w->findChild<QLabel*>("lblReasons")->text().startsWith("the family has 2 curves"));
  if (const char* shots = std::getenv("KELVARO_SCREENSHOTS"))
    w->grab().save(QString::fromStdString(std::string(shots) + "/model_window_refused.png"));

  const auto lib = h.dir.path() / "refused.lib";
  test::ScriptedFileDialog dialog;
  app.sv.dialog = &dialog;
  dialog.paths.push_back(lib.string());
  h.msg.answers = {false};
  w->findChild<QPushButton*>("cmdExportSpice")->click();
  ASSERT_EQ(h.msg.shown.size(), 1u);
  EXPECT_NE(h.msg.texts()[0].find("The fit is refused: the family has 2 curves"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(lib));
  h.msg.answers = {true};
  w->findChild<QPushButton*>("cmdExportSpice")->click();
  EXPECT_TRUE(std::filesystem::exists(lib));
}

}  // namespace
}  // namespace kelvaro::qt
