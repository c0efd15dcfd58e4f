// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration and debug windows as the user meets them. Set
// KELVARO_SCREENSHOTS to a folder to keep the pictures taken during a sweep.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QPushButton>
#include <QSlider>
#include <QWindow>
#include <memory>

#ifdef KELVARO_HAVE_QPA_ACCESSIBILITY
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#endif

#include "measure/instrument_link.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "main_window_harness.h"
#include "qt/program.h"
#include "sim/sim_serial_port.h"
#include "support/fakes.h"
#include "qt_app.h"

#ifndef KELVARO_HAVE_QPA_ACCESSIBILITY
class QPlatformAccessibility {
 public:
  void setActive(bool) {}
};
#endif

namespace kelvaro::qt {
namespace {

using test_support::Qapp;

// The started program of the main-window harness, reached through the
// secondary windows.
struct Running : test_support::Harness {
  template <class T = QWidget>
  T* in(const char* form, const QString& name) const {
    QWidget* w = program->window(form);
    return w ? w->findChild<T*>(name) : nullptr;
  }
  void press(const char* control) {
    auto action = program->buttonAction(control);
    ASSERT_TRUE(action) << control;
    action();
  }
};

// Types into a box as the keyboard would, then presses Enter.
void Type(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  for (QChar c : text) {
    QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(e, &k);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(e, &enter);
}

void Release(QSlider* s) {
  QPointF at(s->width() / 2.0, s->height() / 2.0);
  QMouseEvent up(QEvent::MouseButtonRelease, at, s->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(s, &up);
}

// Every control and read-out of a window can be found by its name and says
// what it is.
void ExpectNamed(QWidget* w) {
  int checked = 0;
  for (auto* c : w->findChildren<QWidget*>()) {
    auto* label = qobject_cast<QLabel*>(c);
    bool readOut = label && (label->frameShape() == QFrame::Panel || c->objectName().startsWith("lblCalVal"));
    bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QSlider*>(c) || qobject_cast<QComboBox*>(c) ||
                   (qobject_cast<QLineEdit*>(c) && !qobject_cast<QComboBox*>(c->parentWidget()));
    if (!readOut && !control) continue;
    ++checked;
    EXPECT_FALSE(c->objectName().isEmpty()) << c->metaObject()->className();
    EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
  }
  EXPECT_GT(checked, 20);
}

TEST(CalibrationWindowQt, SlidersBoxesAndButtonsReachTheRecord) {
  Running r;
  auto& cal = r.program->app.st.cal;
  r.press("cmdCalibration");
  QWidget* w = r.program->window("frmCal");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Calibration");
  ExpectNamed(w);

  for (int k = 1; k <= 10; ++k) {
    auto* s = r.in<QSlider>("frmCal", QString("slrCalVal%1").arg(k));
    ASSERT_NE(s, nullptr) << k;
    EXPECT_EQ(s->minimum(), 900);
    EXPECT_EQ(s->maximum(), 1100);
    EXPECT_EQ(s->value(), 1000);
    EXPECT_EQ(s->pageStep(), 5);
    EXPECT_EQ(s->tickInterval(), 1);
    EXPECT_EQ(r.in<QLabel>("frmCal", QString("lblCalVal%1").arg(k))->text(), "1");
  }
  // Row 7 holds gain 8 ("Vgrid +"), row 9 gain 7.
  auto y = [&](int k) { return r.in<QSlider>("frmCal", QString("slrCalVal%1").arg(k))->y(); };
  EXPECT_LT(y(6), y(8));
  EXPECT_LT(y(8), y(9));
  EXPECT_LT(y(9), y(7));
  EXPECT_LT(y(7), y(10));
  EXPECT_EQ(r.in<QLabel>("frmCal", "lblCalVar8")->text(), "Vgrid +");

  // A slider moved with the keys takes its gain at once, as a click does.
  auto* s3 = r.in<QSlider>("frmCal", "slrCalVal3");
  s3->setFocus();
  for (int i = 0; i < 2; ++i) {
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(s3, &right);
  }
  EXPECT_EQ(s3->value(), 1002);
  EXPECT_DOUBLE_EQ(cal.dblCalVar3, 1.002);
  EXPECT_EQ(r.in<QLabel>("frmCal", "lblCalVal3")->text(), "1.002");
  QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
  QApplication::sendEvent(s3, &pageUp);
  EXPECT_DOUBLE_EQ(cal.dblCalVar3, 1.007);
  // An assistive tool sets the value directly; that is taken too.
  auto* s5 = r.in<QSlider>("frmCal", "slrCalVal5");
  s5->setValue(995);
  EXPECT_DOUBLE_EQ(cal.dblCalVar5, 0.995);
  EXPECT_EQ(r.in<QLabel>("frmCal", "lblCalVal5")->text(), "0.995");
  s5->setValue(1000);
  s3->setValue(1002);
  Release(s3);
  EXPECT_DOUBLE_EQ(cal.dblCalVar3, 1.002);

  auto* ra = r.in<QLineEdit>("frmCal", "txt_V2_Ra");
  Type(ra, "1000.5");
  EXPECT_EQ(r.msg.texts(), std::vector<std::string>{"Ra has to less than 1000 ohm"});
  EXPECT_EQ(ra->text(), "4.7");
  r.msg.clear();
  Type(ra, "1000");
  EXPECT_TRUE(r.msg.shown.empty());
  EXPECT_DOUBLE_EQ(cal.dblV2Ra, 1000);

  auto* spare = r.in<QRadioButton>("frmCal", "optVersion2");
  spare->click();
  EXPECT_EQ(r.msg.texts(), std::vector<std::string>{"Save the calibration file and restart the GUI"});
  EXPECT_TRUE(spare->isChecked());
  EXPECT_FALSE(r.in<QRadioButton>("frmCal", "optVersion1")->isChecked());
  EXPECT_EQ(cal.intVersion, 2);

  r.in<QAbstractButton>("frmCal", "cmdReset")->click();
  EXPECT_EQ(s3->value(), 1000);
  EXPECT_EQ(ra->text(), "4.7");

  r.msg.clear();
  w->close();
  EXPECT_FALSE(r.program->app.st.blnCalForm);
  EXPECT_TRUE(r.msg.shown.empty());  // closing commits nothing
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(r.program->window("frmCal"), nullptr);
}

TEST(DebugWindowQt, HiddenAtStartShownInFrontAndFollowsThePing) {
  Running r;
  // Loaded at start-up, hidden: its widgets are built when it is first shown.
  EXPECT_TRUE(r.program->app.ui.frmCom.window.loaded);
  EXPECT_EQ(r.program->window("frmCom"), nullptr);
  r.press("cmdDebugCom");
  QWidget* w = r.program->window("frmCom");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowHandle()->transientParent(), r.program->mainWindow()->windowHandle());
  EXPECT_EQ(w->windowTitle(), "Communications");
  ExpectNamed(w);
  auto* combo = r.in<QComboBox>("frmCom", "cboComNumber");
  ASSERT_EQ(combo->count(), 10);
  EXPECT_EQ(combo->currentText(), "Com Port 1");
  EXPECT_TRUE(r.in<QCheckBox>("frmCom", "chkcorrection")->isChecked());
  EXPECT_EQ(r.in<QLabel>("frmCom", "lblStr1")->text(), "---");

  r.in<QAbstractButton>("frmCom", "cmdPing")->click();
  EXPECT_TRUE(r.msg.shown.empty());
  const std::string res = r.instrument.measure();
  EXPECT_EQ(r.in<QLabel>("frmCom", "lblStat")->text().toStdString(), res.substr(0, 2));
  EXPECT_EQ(r.in<QLabel>("frmCom", "lblStr7")->text().toStdString(), res.substr(26, 4));
  EXPECT_EQ(r.in<QLabel>("frmCom", "lblVal7")->text(), "19.5");
  EXPECT_EQ(r.in<QLabel>("frmCom", "lblStringSend")->text().toStdString(), kPingCommand);

  // A port picked while the port is open is used from the next opening on.
  combo->setCurrentIndex(2);
  emit combo->activated(2);
  EXPECT_EQ(r.program->app.st.cal.intCOMport, 3);
  r.in<QAbstractButton>("frmCom", "cmdCloseCom")->click();
  EXPECT_FALSE(r.port.isOpen());
  r.in<QAbstractButton>("frmCom", "cmdPing")->click();
  EXPECT_EQ(r.port.openedPorts(), (std::vector<int>{1, 3}));

  w->close();
  EXPECT_FALSE(w->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(r.program->window("frmCom"), w);  // hidden, not gone
}

// Passes every call on and takes the pictures once the sweep is under way.
class ShootingPump : public IEventPump {
 public:
  ShootingPump(IEventPump* inner, std::function<void()> shoot, int at) : inner_(inner), shoot_(std::move(shoot)), at_(at) {}
  IEventPump* inner() const { return inner_; }
  void processEvents() override {
    inner_->processEvents();
    if (++count_ == at_) shoot_();
  }

 private:
  IEventPump* inner_;
  std::function<void()> shoot_;
  int at_;
  int count_ = 0;
};

TEST(DebugWindowQt, BothWindowsDuringASweep) {
  Running r;
  App& app = r.program->app;
  r.press("cmdDebugCom");
  r.press("cmdCalibration");
  r.in<QCheckBox>("frmCom", "chkDebug")->click();
  EXPECT_TRUE(app.ui.frmCom.chkDebug.value);

  QImage com, cal;
  int measuredAtShot = -1;
  ShootingPump pump(app.sv.pump, [&] {
    com = r.program->window("frmCom")->grab().toImage();
    cal = r.program->window("frmCal")->grab().toImage();
    measuredAtShot = 0;
    for (int i = 0; app.st.mx(i, 0) > 0; ++i) ++measuredAtShot;
  }, 200);
  app.sv.pump = &pump;
  app.st.intMeasStat = kReady;
  CmdMeasStart_Click(app);
  app.sv.pump = pump.inner();
  EXPECT_TRUE(r.msg.shown.empty()) << r.msg.texts()[0];
  ASSERT_FALSE(com.isNull());
  ASSERT_FALSE(cal.isNull());
  EXPECT_GT(measuredAtShot, 0);  // taken mid-sweep
  EXPECT_EQ(com.size(), r.program->window("frmCom")->size() * com.devicePixelRatio());
  EXPECT_NE(r.in<QLabel>("frmCom", "lblValueVa")->text(), "---");
  if (const char* dir = std::getenv("KELVARO_SCREENSHOTS")) {
    EXPECT_TRUE(com.save(QString(dir) + "/frmCom-sweep.png"));
    EXPECT_TRUE(cal.save(QString(dir) + "/frmCal-sweep.png"));
  }
}

// What a screen reader is told during a sweep with the debug window open:
// the read-outs keep their names ("Va value") and carry the value as their
// description; the strings are described once per command, not at every
// character.
int g_nameChanges = 0, g_descriptionChanges = 0;
void CountEvents(QAccessibleEvent* e) {
  if (e->type() == QAccessible::NameChanged) ++g_nameChanges;
  if (e->type() == QAccessible::DescriptionChanged) ++g_descriptionChanges;
}

TEST(DebugWindowQt, ReadOutsDoNotFloodAScreenReaderDuringASweep) {
  Running r;
  App& app = r.program->app;
  r.press("cmdDebugCom");
  auto* va = r.in<QLabel>("frmCom", "lblValueVa");
  auto* send = r.in<QLabel>("frmCom", "lblStringSend");
  ASSERT_TRUE(va && send);
#ifdef KELVARO_HAVE_QPA_ACCESSIBILITY
  QPlatformAccessibility* pa = QGuiApplicationPrivate::platformIntegration()->accessibility();
#else
  QPlatformAccessibility* pa = nullptr;
#endif
  if (!pa) GTEST_SKIP() << "no platform accessibility to switch on";
  QAccessible::installUpdateHandler(CountEvents);
  pa->setActive(true);
  g_nameChanges = g_descriptionChanges = 0;
  app.ui.Form1.cboMeasType.select(kTypeVaVg);
  CboMeasType_Click(app);
  ASSERT_TRUE(QAccessible::isActive());
  // Seven points on each of five curves; a screen reader switched on makes
  // every change cost, so the sweep is kept short. 400 name changes for 155
  // points is the bound, scaled to 35.
  app.st.meas.intVar1Nintv = 6;
  app.ui.Form1.txtVar2.text = "0 -1 -2 -3 -4";
  ProcessVar2String(app);
  app.st.intMeasStat = kReady;
  CmdMeasStart_Click(app);
  r.program->pushAll();
  QAccessible::installUpdateHandler(nullptr);
  pa->setActive(false);
  EXPECT_TRUE(r.msg.shown.empty()) << r.msg.texts()[0];
  int points = 0;
  for (int i = 0; app.st.mx(i, 0) > 0; ++i) ++points;
  EXPECT_EQ(points, 35);
  EXPECT_LT(g_nameChanges, 400 * 35 / 155);
  EXPECT_GT(g_descriptionChanges, 35);  // the values are still told
  EXPECT_EQ(va->accessibleName().toStdString(), "Va value");
  EXPECT_EQ(va->accessibleDescription().toStdString(), va->text().toStdString());
  EXPECT_EQ(send->accessibleName().toStdString(), "Send");
  EXPECT_EQ(send->accessibleDescription().size(), kCommandLength);
}

// The secondary windows are dialogs to assistive tools, Esc closes them as
// their close button does, and Enter in a box commits the box without also
// pressing a button of the window.
TEST(SecondaryWindowsQt, AreDialogsThatEscCloses) {
  const struct {
    const char* button;
    const char* form;
  } windows[] = {{"cmdDebugCom", "frmCom"}, {"cmdCalibration", "frmCal"}, {"cmdPinsOn", "frmPin"},
                 {"cmdSave", "frmSaveData"}, {"cmdSavePlot", "frmSavePlot"}, {"cmdModel", "frmModel"},
                 {"cmdQT", "frmQTtriode"},    {"cmdLibrary", "frmLibrary"}};
  for (const auto& c : windows) {
    SCOPED_TRACE(c.form);
    Running r;
    // The library window is the main window's own, not a form's.
    auto find = [&r, &c]() -> QWidget* {
      if (QWidget* w = r.program->window(c.form)) return w;
      return r.program->mainWindow()->findChild<QWidget*>(c.form);
    };
    r.press(c.button);
    QWidget* w = find();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->role(), QAccessible::Dialog);
    for (auto* b : w->findChildren<QPushButton*>()) EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    QWidget* target = w;
    // A box of the window's own on show, not the editor inside a list.
    for (auto* box : w->findChildren<QLineEdit*>())
      if (!box->objectName().isEmpty() && box->isVisible()) {
        target = box;
        break;
      }
    target->setFocus();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* after = find();
    EXPECT_TRUE(!after || !after->isVisible());
  }
}

}  // namespace
}  // namespace kelvaro::qt
