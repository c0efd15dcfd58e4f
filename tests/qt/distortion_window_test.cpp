// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "measure/measurement_setup.h"
#include "windows/distortion_window_logic.h"
#include "windows/measure_setup_frame.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "support/anode_family.h"
#include "support/fakes.h"
#include "qt_app.h"

namespace kelvaro::qt {
namespace {

using test_support::Qapp;

// Sends the key events straight to the widget. Each character goes as text with key code 0, and
// the closing Return is what commits the box.
void Type(QWidget* w, const QString& text) {
  w->setFocus();
  QKeyEvent home(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(w, &home);  // select all, so typing replaces
  for (QChar c : text) {
    QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &k);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
}

TEST(DistortionWindow, OpensAsFixedDialogCommitsAndAnalyzes) {
  Qapp();
  test::TempDir dir;
  test::MessageRecorder msg;
  ProgramOptions opt;
  opt.messages = &msg;
  opt.workDir = dir.path();
  {
    // The program lives in its own block so that it is gone before the last deferred deletes are
    // delivered, while the recorder and the folder it was given still exist.
    Program p(opt);
    p.start();
    App& app = p.app;
    auto open = p.buttonAction("cmdDistortion");
    ASSERT_TRUE(open);

    // Start-up selects a grid sweep: Vg on the x-axis.
    msg.clear();
    // With column 4 on the x-axis the button must only warn and create no window.
    ASSERT_EQ(app.st.graph.intXcol, 4);
    open();
    EXPECT_EQ(msg.texts(), std::vector<std::string>{"The x-axis variable must be Va or Vs"});
    EXPECT_EQ(p.window("frmDist"), nullptr);

    // "I (Va , Vg) with Vs, Vh constant": anode curves.
    app.ui.Form1.cboMeasType.select(2);
    CboMeasType_Click(app);
    // Column 6 is what lets the same button action open the window now.
    ASSERT_EQ(app.st.graph.intXcol, 6);
    msg.clear();
    open();
    QWidget* w = p.window("frmDist");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(msg.shown.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Distortion Analysis");
    EXPECT_EQ(w->windowType(), Qt::Dialog);
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(w->parentWidget(), p.mainWindow()) << "an owned dialog has no task-bar entry";
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->size(), QSize(Tw(9765), Tw(5145)));
    for (const char* frame : {"Setup", "DC Analysis", "AC Analysis"}) {
      bool found = false;
      for (auto* g : w->findChildren<QGroupBox*>()) found |= g->title() == frame;
      EXPECT_TRUE(found) << frame;
    }
    // Every control has its widget, named for screen readers.
    app.ui.frmDist.visit([&](const char* name, auto&) {
      auto* c = w->findChild<QWidget*>(name);
      // A fatal check inside the lambda leaves only this call of it, so the visit goes on to the
      // next control.
      ASSERT_NE(c, nullptr) << name;
      EXPECT_FALSE(c->accessibleName().isEmpty()) << name;
    });
    auto* vsupply = w->findChild<QLineEdit*>("txtVsupply");
    EXPECT_EQ(vsupply->text(), "300");
    EXPECT_EQ(vsupply->accessibleName(), "Vsupply");

    // A value beyond its limit: the warning, and the box shows the limit.
    Type(vsupply, "1001");
    EXPECT_EQ(msg.texts(), std::vector<std::string>{"Vsupply has to less than 1000"});
    EXPECT_EQ(vsupply->text(), "1000");
    // The limit has to reach the stored value as well as the box, or the analysis would work with
    // a number the user does not see.
    EXPECT_EQ(app.dist.dblDistVsupply, 1000);
    msg.clear();
    // Back to 300 V, since the results expected below are worked out for 300 V over 5 kohm.
    Type(vsupply, "300");
    Type(w->findChild<QLineEdit*>("txtRload"), "5");
    EXPECT_TRUE(msg.shown.empty());

    // Analyze a family: Ia = 50 + 0.1 Va + 10 Vg + 0.5 Vg^2, 300 V over 5 kohm.
    test::FillAnodeFamily(app.st.mx, test::GridSteps(-8, 0, 1), 0, 400, 41,
                          [](double va, double vg) { return 50 + 0.1 * va + 10 * vg + 0.5 * vg * vg; });
    w->findChild<QPushButton*>("cmdAnalyze")->click();
    EXPECT_TRUE(msg.shown.empty()) << msg.texts()[0];
    // The load line gives Ia = (300 - 140) / 5 = 32 mA, and the family gives the same at Vg = -4:
    // 50 + 14 - 40 + 8 = 32. The tube then takes 140 V x 32 mA = 4.48 W, hence the unit W below.
    EXPECT_EQ(w->findChild<QLabel*>("lblIaDC")->text(), "32");
    EXPECT_EQ(w->findChild<QLabel*>("lblVaDC")->text(), "140");
    EXPECT_EQ(w->findChild<QLabel*>("lblPtubeDCUnit")->text(), "W");
    EXPECT_EQ(w->findChild<QLabel*>("lblFftdB1")->text(), "-27.6");  // 20 log10(1/24) at 1 V signal
    // The weak second harmonic (about 0.07 mW) keeps three significant digits.
    const QString p2 = w->findChild<QLabel*>("lblFftPwr1")->text();
    // Five characters or more rule out a value rounded to "0.07". The expected power is (1/6 mA)^2
    // x 5 kohm / 2, about 0.0694 mW.
    EXPECT_TRUE(p2.startsWith("0.0") && p2.size() >= 5) << p2.toStdString();
    EXPECT_NEAR(p2.toDouble(), 0.07, 0.006);
    // A screen reader hears each result with what it is and its unit.
    EXPECT_EQ(w->findChild<QLabel*>("lblVaDC")->accessibleName(), "Va DC 140 V");
    EXPECT_EQ(w->findChild<QLabel*>("lblPtubeDC")->accessibleName(),
              "P tube " + w->findChild<QLabel*>("lblPtubeDC")->text() + " W");
    EXPECT_EQ(w->findChild<QLabel*>("lblFftdB1")->accessibleName(), "2nd Level (dBc) -27.6");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "curves.txt"));

    if (const char* shots = std::getenv("KELVARO_SCREENSHOTS")) {
      // The axis is set to the 400 V the family was filled up to, then the plot is redrawn and
      // pushed to the widgets before the pictures are taken.
      app.st.graph.dblXmax = 400;
      Redraw(app);
      p.pushAll();
      QCoreApplication::processEvents();
      w->grab().save(QString::fromStdString(std::string(shots) + "/distortion_window.png"));
      if (p.mainWindow()) p.mainWindow()->grab().save(QString::fromStdString(std::string(shots) + "/distortion_plot.png"));
    }

    // Closing with the title bar unloads the window.
    EXPECT_TRUE(w->close());
    // Qt holds a deferred delete back until the event loop runs again, and no loop runs here, so
    // it is delivered by hand before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app.ui.frmDist.window.loaded);
    EXPECT_EQ(p.window("frmDist"), nullptr);
    EXPECT_FALSE(app.dist.blnError) << "the last analysis's flag outlives the window";
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Alt+F4 while a box has the focus closes the window without a warning
// about the box, edited or not.
TEST(DistortionWindow, ClosingWhileABoxHasTheFocusWarnsOfNothing) {
  // Each round starts a program of its own, so the edited case inherits nothing from the untouched
  // one.
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "as it was");
    Qapp();
    test::TempDir dir;
    test::MessageRecorder msg;
    ProgramOptions opt;
    opt.messages = &msg;
    opt.workDir = dir.path();
    Program p(opt);
    p.start();
    App& app = p.app;
    app.ui.Form1.cboMeasType.select(2);
    CboMeasType_Click(app);
    p.buttonAction("cmdDistortion")();
    QWidget* w = p.window("frmDist");
    ASSERT_NE(w, nullptr);
    // The window has to be active for the box to really hold the focus, which is the case under
    // test.
    w->activateWindow();
    auto* box = w->findChild<QLineEdit*>("txtVsupply");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // No Enter follows, so 250 is still uncommitted when the window closes.
    if (edited) box->setText("250");
    QApplication::processEvents();
    // Cleared after the focus events have run, so that only messages caused by closing are
    // counted.
    msg.clear();
    w->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The text after the check is evaluated only when it fails, so the first message is not read
    // from an empty list.
    EXPECT_TRUE(msg.shown.empty()) << msg.texts()[0];
    EXPECT_EQ(p.window("frmDist"), nullptr);
    EXPECT_FALSE(app.ui.frmDist.window.loaded);
  }
}

}  // namespace
}  // namespace kelvaro::qt
