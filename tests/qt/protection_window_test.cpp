// SPDX-License-Identifier: GPL-3.0-or-later
// Tube protection in the main window: the "Tube type" menu, the "Protection"
// window, and a guarded sweep of a power pentode as an EL34.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "windows/files_window_logic.h"
#include "measure/measurement_setup.h"
#include "files/data_export.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "qt/main_window_harness.h"
#include "windows/main_window_logic.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

QString StatusText(Harness& h) { return h.find<QLabel>("lblStatusProtection")->text(); }

QDialog* OpenProtection(Harness& h) {
  h.find<QAction>("mnuProtection")->trigger();
  Pump();
  return h.window()->findChild<QDialog*>("frmProtection");
}

TEST(ProtectionWindow, ChoosesTypeAndLimitsAndWarnsWhenSwitchedOff) {
  Harness h;
  EXPECT_EQ(StatusText(h), "Tube not protected");
  QDialog* d = OpenProtection(h);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowTitle(), "Protection");
  for (QWidget* w : d->findChildren<QWidget*>()) {
    if (w->inherits("QLineEdit") || w->inherits("QComboBox") || w->inherits("QCheckBox") ||
        w->inherits("QPushButton")) {
      EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
  }
  auto* protect = d->findChild<QCheckBox*>("chkProtect");
  EXPECT_TRUE(protect->isChecked()) << "on by default";
  auto* type = d->findChild<QComboBox*>("cboTubeType");
  type->setCurrentIndex(type->findText("EL34"));
  EXPECT_TRUE(d->findChild<QLabel*>("lblRatings")->text().contains("anode 25 W, screen 8 W"));
  d->findChild<QLineEdit*>("txtPg2Max")->setText("6");
  if (const char* shots = std::getenv("KELVARO_SCREENSHOTS")) d->grab().save(QString(shots) + "/protection_window.png");
  d->findChild<QPushButton*>("cmdProtectionOK")->click();
  Pump();
  EXPECT_EQ(h.app().st.protect.tubeType, "EL34");
  EXPECT_EQ(h.app().st.protect.pg2Max, 6);
  EXPECT_EQ(StatusText(h), "Protected as EL34: Pa 25 W Pg2 6 W");
  EXPECT_TRUE(h.msg.shown.empty());
  h.screenshot("protection_status.png");

  // The menu's choice, and the guard switched off with a warning.
  h.find<QAction>("mnuTubeType_EL84")->trigger();
  Pump();
  EXPECT_EQ(h.app().st.protect.tubeType, "EL84");
  d = OpenProtection(h);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QComboBox*>("cboTubeType")->currentText(), "EL84");
  EXPECT_EQ(d->findChild<QLineEdit*>("txtPg2Max")->text(), "6");
  d->findChild<QCheckBox*>("chkProtect")->setChecked(false);
  d->findChild<QPushButton*>("cmdProtectionOK")->click();
  Pump();
  ASSERT_EQ(h.msg.shown.size(), 1u);
  EXPECT_NE(h.msg.shown[0].text.find("no longer protected"), std::string::npos);
  EXPECT_FALSE(h.app().st.protect.enabled);
  EXPECT_EQ(StatusText(h), "Tube not protected (guard off)");
}

// An anode sweep to 400 V at 0 V grid of the simulated power pentode as an
// EL34: the points over 25 W are not measured, the message says how many, and
// neither the plot's block nor the export holds them.
TEST(ProtectionWindow, GuardedSweepLeavesPointsOutOfThePlot) {
  Harness h;
  h.instrument.setTube("pentode");
  h.app().ui.Form1.cboMeasType.select(kTypeVaVg);
  CboMeasType_Click(h.app());
  h.program->pushAll();
  Pump();
  ASSERT_EQ(h.app().st.meas.intMeasType, kTypeVaVg);
  h.type("txtMeasStart", "0");
  h.type("txtMeasStop", "400");
  h.type("txtMeasNintv", "20");
  h.type("txtConst1", "250");
  h.enter("txtConst1");
  h.type("txtVar2", "-10 0");
  h.enter("txtVar2");
  ASSERT_EQ(h.app().st.meas.intVar2Count, 2);
  h.find<QAction>("mnuTubeType_EL34")->trigger();
  Pump();
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady);
  h.msg.clear();
  h.click("cmdMeasStart");
  Pump();
  ASSERT_EQ(h.msg.shown.size(), 1u);
  const std::string& text = h.msg.shown[0].text;
  EXPECT_NE(text.find(" points not measured: anode dissipation would exceed 25 W (EL34)"), std::string::npos)
      << text;
  const int skipped = h.app().st.protect.skipped[1];
  EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(skipped));
  const auto& mx = h.app().st.mx;
  int rows = 0;
  while (mx.marker(rows) > 0) {
    EXPECT_LE(mx(rows, 6) * mx(rows, 1) / 1000, 1.25 * 25);
    ++rows;
  }
  EXPECT_EQ(rows + skipped, 42);
  EXPECT_EQ(mx.marker(rows), 0) << "nothing pending after the last point the plot shows";
  EXPECT_EQ(StatusText(h), QString("%1 points not measured (limits)").arg(skipped));
  // The list export holds the measured points alone: a header, a blank
  // line, and per curve its caption, its points and a blank line.
  std::string list;
  h.app().ui.frmSaveData.chkAddText.value = true;
  ASSERT_TRUE(DataListText(h.app(), list));
  int lines = 0;
  for (char c : list) lines += c == '\n';
  EXPECT_EQ(lines, 2 + 2 * 2 + rows);
  h.screenshot("protection_after_sweep.png");
}

}  // namespace
}  // namespace kelvaro::qt
