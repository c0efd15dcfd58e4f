// SPDX-License-Identifier: GPL-3.0-or-later
// The Lot window driven through its widgets over three simulated tubes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

#include "library/library.h"
#include "main_window_harness.h"
#include "qt/lot_window.h"
#include "sim/lot_play.h"

namespace kelvaro::qt {
namespace {

using namespace test_support;

template <class T>
T* In(QWidget* w, const char* name) {
  auto* c = w->findChild<T*>(name);
  EXPECT_TRUE(c) << name;
  return c;
}

void Screenshot(QWidget* w, const char* file) {
  if (const char* dir = std::getenv("KELVARO_SCREENSHOTS")) w->grab().save(QString(dir) + "/" + file);
}

TEST(LotWindow, ThreeTubesFromTheToolsMenu) {
  Harness h;
  QAction* open = h.window()->findChild<QAction*>("mnu_lotTest");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->text(), "&Lot test ...");
  open->trigger();
  Pump();
  LotWindow* w = OpenLotWindow(*h.program);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Lot test");
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c->objectName().startsWith("cmd") || c->objectName().startsWith("txt")) {
      EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
    }
  }

  sim::LotPlay box(h.instrument, 5, sim::TypeCentre("twin-triode", 250, 250, -2, 6.3, 1.2, 1.6));
  w->state().onInsert = [&box] { box.insert(); };
  w->state().onRemove = [&box] { box.remove(); };
  auto* type = In<QComboBox>(w, "cboType");
  type->setCurrentIndex(type->findText("12AX7"));
  ASSERT_GE(type->currentIndex(), 0);
  emit type->activated(type->currentIndex());
  In<QLineEdit>(w, "txtCount")->setText("3");
  In<QLineEdit>(w, "txtPrefix")->setText("T-");
  auto* match = In<QComboBox>(w, "cboMatch");
  match->setCurrentIndex(1);
  emit match->activated(1);
  In<QLineEdit>(w, "txtMatchTolerance")->setText("20");
  auto* next = In<QPushButton>(w, "cmdNext");
  EXPECT_FALSE(next->isEnabled()) << "not before Start";
  h.click(In<QPushButton>(w, "cmdStart"));
  ASSERT_TRUE(next->isEnabled()) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
  EXPECT_EQ(In<QLabel>(w, "lblPrompt")->text().toStdString(),
            "Insert tube 1 of 3 (12AX7) and press \"Next tube\" (Space), Skip or Finish.");

  auto* table = In<QTableWidget>(w, "tblTubes");
  for (int i = 1; i <= 3; ++i) {
    // The key Space is "Next tube".
    h.key(next, Qt::Key_Space, " ");
    Pump();
    ASSERT_EQ(table->rowCount(), i) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
    if (i == 2) Screenshot(w, "lot_window_running.png");
  }
  EXPECT_FALSE(next->isEnabled()) << "the lot is finished";
  const int verdict = table->columnCount() - 2;
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(table->item(r, 0)->text().toStdString(), "T-" + std::to_string(r + 1));
    const QString v = table->item(r, verdict)->text();
    EXPECT_TRUE(v == "PASS" || v == "FAIL") << v.toStdString();
  }
  EXPECT_TRUE(In<QLabel>(w, "lblSets")->text().contains("pairs of 3 tubes")) << In<QLabel>(w, "lblSets")->text().toStdString();
  EXPECT_EQ(h.app().st.intMeasStat, kIdle) << "the heater is off";
  {
    library::Library lib(h.dir.path() / library::kDefaultLibraryFile);
    EXPECT_EQ(lib.Tubes().size(), 3u);
  }

  // The report: a PDF through the save dialog.
  h.dialog.paths.push_back((h.dir.path() / "lot.pdf").string());
  h.click(In<QPushButton>(w, "cmdSaveReport"));
  EXPECT_GT(test::ReadFile(h.dir.path() / "lot.pdf").size(), 1000u);
  EXPECT_EQ(test::ReadFile(h.dir.path() / "lot.pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  Screenshot(w, "lot_window.png");
}

}  // namespace
}  // namespace kelvaro::qt
