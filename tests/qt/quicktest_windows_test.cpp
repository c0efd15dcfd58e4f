// SPDX-License-Identifier: GPL-3.0-or-later
// The quick-test windows driven through their widgets on the simulator.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "main_window_harness.h"
#include "windows/quicktest_window_logic.h"
#include "qt/mnemonics.h"
#include "windows/library_window_logic.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

void HeaterOn(Harness& h) {
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
  h.msg.clear();
}

QWidget* OpenQuickTest(Harness& h) {
  auto open = h.program->buttonAction("cmdQT");
  EXPECT_TRUE(open);
  if (open) open();
  Pump();
  return h.program->window(h.app().st.qt.intQTtype == 2 ? "frmQTpentode" : "frmQTtriode");
}

template <class W = QWidget>
W* In(QWidget* window, const char* name) {
  auto* w = window->findChild<W*>(name);
  EXPECT_TRUE(w) << name;
  return w;
}

void Type(Harness& h, QLineEdit* box, const std::string& text) {
  box->setFocus(Qt::MouseFocusReason);
  Pump();
  box->selectAll();
  for (char c : text) h.key(box, 0, QString(QChar(c)));
  h.key(box, Qt::Key_Return, "\r");
  Pump();
}

void Screenshot(QWidget* w, const char* file) {
  if (const char* dir = std::getenv("KELVARO_SCREENSHOTS")) w->grab().save(QString(dir) + "/" + file);
}

template <class Form>
void ExpectEveryControlHasANamedWidget(QWidget* window, Form& form) {
  form.visit([&](const char* name, auto&) {
    auto* w = window->findChild<QWidget*>(name);
    ASSERT_TRUE(w) << name;
    EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
  });
}

TEST(QuickTestWindows, TriodeWindowShowsItsDesignAndCommitsBoxes) {
  Harness h;
  QWidget* w = OpenQuickTest(h);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Quick Test triode");
  EXPECT_TRUE(h.window()->isEnabled());  // modeless
  ExpectEveryControlHasANamedWidget(w, h.app().ui.frmQTtriode);
  EXPECT_EQ(In<QLineEdit>(w, "txtVa1")->text(), "250");
  EXPECT_EQ(In<QLineEdit>(w, "txtVa1")->alignment() & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(In<QLabel>(w, "lblMu1")->text(), "- - -");
  EXPECT_EQ(In<QLabel>(w, "lblVa1Ia1ohm")->text(), "(kohm)");
  EXPECT_TRUE(In<QLabel>(w, "lblGm1Proc")->font().bold());
  EXPECT_EQ(In<QProgressBar>(w, "ProgressBar1")->maximum(), 150);
  EXPECT_TRUE(In<QCheckBox>(w, "chkTriode")->isChecked());

  // Enter commits; leaving the box afterwards checks again without a message.
  Type(h, In<QLineEdit>(w, "txtVa1Proc"), "150");
  EXPECT_EQ(h.msg.texts(), std::vector<std::string>{kQTAdjustedMessage});
  EXPECT_EQ(In<QLineEdit>(w, "txtVa1Proc")->text(), "99.2");
  EXPECT_EQ(In<QLineEdit>(w, "txtVa1Step")->text(), "248");
  h.msg.clear();
  In<QLineEdit>(w, "txtVa2")->setFocus(Qt::TabFocusReason);
  Pump();
  EXPECT_TRUE(h.msg.shown.empty());

  // Leaving a box with a non-number: one message, the box shows the value again.
  auto* vg = In<QLineEdit>(w, "txtVg");
  vg->setFocus(Qt::MouseFocusReason);
  Pump();
  vg->selectAll();
  h.key(vg, 0, "x");
  In<QLineEdit>(w, "txtVgProc")->setFocus(Qt::TabFocusReason);
  Pump();
  ASSERT_EQ(h.msg.shown.size(), 1u);
  EXPECT_EQ(vg->text(), "-5");
}

TEST(QuickTestWindows, TestOnTheSimulatorThenSwitchToPentode) {
  Harness h;
  HeaterOn(h);
  h.app().st.qt.dblQTTVg = -1.5;  // the simulated triode conducts there
  QWidget* t = OpenQuickTest(h);
  ASSERT_TRUE(t);
  Type(h, In<QLineEdit>(t, "txtRaNom"), "60");
  Type(h, In<QLineEdit>(t, "txtGmNom"), "1.6");
  Type(h, In<QLineEdit>(t, "txtMuNom"), "100");
  Type(h, In<QLineEdit>(t, "txtIa1Nom"), "1");
  Type(h, In<QLineEdit>(t, "txtIa2Nom"), "1");
  In<QLineEdit>(t, "txtTitle")->setText("Twin triode, sample 1");
  h.app().ui.frmQTtriode.txtTitle.text = "Twin triode, sample 1";
  ASSERT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;

  h.click(In<QPushButton>(t, "cmdTest"));
  EXPECT_TRUE(h.msg.shown.empty());
  EXPECT_EQ(WithoutMnemonic(In<QPushButton>(t, "cmdTest")->text()), "Test");
  EXPECT_EQ(h.app().st.intMeasStat, kReady);
  EXPECT_NE(In<QLabel>(t, "lblIa1")->text(), "- - -");
  EXPECT_NE(In<QLabel>(t, "lblMu2")->text(), "- - -");
  EXPECT_GT(In<QProgressBar>(t, "ProgressBar1")->value(), 0);
  // The verdict in words beside each graded figure and for the tube.
  const QString verdict = In<QLabel>(t, "lblVerdict")->text();
  EXPECT_TRUE(verdict == "PASS" || verdict == "FAIL") << verdict.toStdString();
  EXPECT_EQ(In<QLabel>(t, "lblVerdict")->text().toStdString(), h.app().ui.frmQTtriode.lblVerdict.caption);
  EXPECT_FALSE(In<QLabel>(t, "lblGm1Pass")->text().isEmpty());
  Screenshot(t, "quicktest_triode.png");

  h.click(In<QCheckBox>(t, "chkPentode"));
  EXPECT_TRUE(t->isHidden());
  EXPECT_EQ(h.app().st.qt.intQTtype, 2);
  QWidget* p = h.program->window("frmQTpentode");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->windowTitle(), "Quick Test pentode");
  ExpectEveryControlHasANamedWidget(p, h.app().ui.frmQTpentode);

  h.instrument.setTube("pentode");
  Type(h, In<QLineEdit>(p, "txtVs"), "150");
  Type(h, In<QLineEdit>(p, "txtIaNom"), "40");
  Type(h, In<QLineEdit>(p, "txtGmNom"), "6");
  h.click(In<QPushButton>(p, "cmdTest"));
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  EXPECT_NE(In<QLabel>(p, "lblIa")->text(), "- - -");
  EXPECT_NE(In<QLabel>(p, "lblMu1")->text(), "- - -");
  Screenshot(p, "quicktest_pentode.png");

  // The triode window was only hidden: its results are still there.
  h.click(In<QCheckBox>(p, "chkTriode"));
  EXPECT_TRUE(t->isVisible());
  EXPECT_NE(In<QLabel>(t, "lblIa1")->text(), "- - -");
}

TEST(QuickTestWindows, OpenClearOfTheHeaterButtonTheyAskFor) {
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    Harness h;
    h.app().st.qt.intQTtype = type;
    QWidget* t = OpenQuickTest(h);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->isVisible());
    auto* button = h.find<QWidget>("cmdMeasStart");
    const QRect b(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_FALSE(t->frameGeometry().intersects(b)) << "the window covers the heater button";
  }
}

// "Open" in the Library on a stored quick test brings it back into its
// window, verdict and all.
TEST(QuickTestWindows, StoredQuickTestOpensFromTheLibrary) {
  Harness h;
  HeaterOn(h);
  h.app().st.qt.dblQTTVg = -1.5;
  h.app().st.qt.dblQTTIa1Nom = 1;
  QWidget* t = OpenQuickTest(h);
  ASSERT_TRUE(t);
  h.click(In<QPushButton>(t, "cmdTest"));
  const std::string verdict = h.app().ui.frmQTtriode.lblVerdict.caption;
  const std::string ia = h.app().ui.frmQTtriode.lblIa1.caption;
  ASSERT_TRUE(SaveQuickTestToLibrary(h.app(), library::QuickKind::Triode, "12AX7", "Q1"));
  h.msg.clear();
  t->close();
  Pump();
  ASSERT_NE(h.app().ui.frmQTtriode.lblIa1.caption, ia) << "the window starts afresh";

  h.program->buttonAction("cmdLibrary")();
  Pump();
  QWidget* lib = h.window()->findChild<QWidget*>("frmLibrary");
  ASSERT_TRUE(lib);
  lib->findChild<QTableView*>("grdLibrary")->selectRow(0);
  Pump();
  h.click(lib->findChild<QPushButton*>("cmdLibraryOpen"));
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  QWidget* back = h.program->window("frmQTtriode");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isVisible());
  EXPECT_EQ(In<QLabel>(back, "lblIa1")->text().toStdString(), ia);
  EXPECT_EQ(In<QLabel>(back, "lblVerdict")->text().toStdString(), verdict);
  EXPECT_EQ(h.app().ui.frmQTtriode.strLabel, "Q1");
}

TEST(QuickTestWindows, TestWithTheHeaterOffOnlyWarns) {
  Harness h;
  QWidget* t = OpenQuickTest(h);
  ASSERT_TRUE(t);
  h.click(In<QPushButton>(t, "cmdTest"));
  EXPECT_EQ(h.msg.texts(), std::vector<std::string>{kQTHeaterMessage});
  EXPECT_TRUE(h.instrument.commands().empty());
}

TEST(QuickTestWindows, ClosingUnloadsAndTheNextOpeningStartsAfresh) {
  Harness h;
  QWidget* t = OpenQuickTest(h);
  ASSERT_TRUE(t);
  In<QCheckBox>(t, "chkAppend")->click();
  EXPECT_TRUE(h.app().ui.frmQTtriode.chkAppend.value);
  Type(h, In<QLineEdit>(t, "txtVa1"), "200");
  t->close();
  Pump();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(h.app().ui.frmQTtriode.window.loaded);
  EXPECT_EQ(h.program->window("frmQTtriode"), nullptr);
  QWidget* again = OpenQuickTest(h);
  ASSERT_TRUE(again);
  EXPECT_FALSE(In<QCheckBox>(again, "chkAppend")->isChecked());
  EXPECT_EQ(In<QLineEdit>(again, "txtVa1")->text(), "200");  // the setting stays
}

}  // namespace
}  // namespace kelvaro::qt
