// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive tools hear of the main, quick-test and Model windows after a
// typical use of each: the role and name of their controls, so that the
// names stay the ones the screen shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <string>
#include <vector>

#include "main_window_harness.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

// Types into a box as the keyboard would, then presses Enter.
void Type(QLineEdit* e, const QString& text) {
  ASSERT_TRUE(e);
  e->setFocus();
  e->selectAll();
  for (QChar c : text) {
    QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(e, &k);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(e, &enter);
}

struct Heard {
  const char* control;
  QAccessible::Role role;
  const char* name;  // the whole name; "*" stands for a measured figure
};

// Saves a picture of a window when KELVARO_SCREENSHOTS names a folder.
void Shot(QWidget* w, const char* file) {
  if (const char* dir = std::getenv("KELVARO_SCREENSHOTS"))
    w->grab().save(QString::fromStdString(std::string(dir) + "/" + file));
}

// Whether `name` is `pattern`, a "*" of it standing for any text.
bool Matches(const std::string& name, const std::string& pattern) {
  const std::size_t star = pattern.find('*');
  if (star == std::string::npos) return name == pattern;
  const std::string head = pattern.substr(0, star), rest = pattern.substr(star + 1);
  if (name.compare(0, head.size(), head) != 0) return false;
  for (std::size_t from = head.size(); from <= name.size(); ++from)
    if (Matches(name.substr(from), rest)) return true;
  return false;
}

// Checks each control of `window` against the table; with KELVARO_DUMP_NAMES
// set, prints every named control of the window.
void ExpectHeard(QWidget* window, const std::vector<Heard>& table) {
  ASSERT_TRUE(window);
  if (std::getenv("KELVARO_DUMP_NAMES"))
    for (QWidget* w : window->findChildren<QWidget*>())
      if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w); a && !w->objectName().isEmpty())
        std::printf("%s %d [%s]\n", qPrintable(w->objectName()), int(a->role()), qPrintable(a->text(QAccessible::Name)));
  for (const Heard& h : table) {
    SCOPED_TRACE(h.control);
    QWidget* w = window->objectName() == h.control ? window : window->findChild<QWidget*>(h.control);
    ASSERT_TRUE(w);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), h.role);
    const std::string name = a->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(Matches(name, h.name)) << name << " is not " << h.name;
  }
}

// An anode family: the set-up's boxes follow the type chosen.
TEST(AccessibleNames, MainWindowAfterASweep) {
  Harness h;
  App& app = h.app();
  app.ui.Form1.cboMeasType.select(2);
  CboMeasType_Click(app);
  h.program->pushAll();
  h.click("cmdMeasStart");
  h.click("cmdMeasStart");
  ASSERT_EQ(app.st.intMeasStat, kReady);
  using R = QAccessible::Role;
  ExpectHeard(h.window(), {{"cboMeasType", R::ComboBox, "Measurement type"},
                           {"txtMeasStart", R::EditableText, "Va start"},
                           {"txtMeasStop", R::EditableText, "Va stop"},
                           {"txtMeasNintv", R::EditableText, "Va Nintervals"},
                           {"chkMeasLog", R::CheckBox, "Va log"},
                           {"txtVar2", R::EditableText, "Vg stepping values"},
                           {"txtConst1", R::EditableText, "Vs"},
                           {"txtConst2", R::EditableText, "Vh"},
                           {"cmdMeasStart", R::Button, "Measure Curve"},
                           {"cmdStore", R::Button, "Store"},
                           {"optTitleTop", R::RadioButton, "Title location top"},
                           {"picScreen", R::Client, "Plot"},
                           {"lblXUnit", R::StaticText, "X unit V"},
                           {"lblStatusState", R::StaticText, "State"},
                           {"lblStatusSupply", R::StaticText, "Supply voltage"}});
  auto* state = h.find<QLabel>("lblStatusState");
  EXPECT_EQ(state->accessibleDescription(), state->text());
  // Back to a grid sweep: the names follow.
  app.ui.Form1.cboMeasType.select(1);
  CboMeasType_Click(app);
  h.program->pushAll();
  ExpectHeard(h.window(), {{"txtMeasStart", R::EditableText, "Vg start"}, {"txtConst1", R::EditableText, "Vh"}});
}

// A quick test on the simulated triode, then the pentode window.
TEST(AccessibleNames, QuickTestWindowsAfterATest) {
  Harness h;
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady);
  h.app().st.qt.dblQTTVg = -1.5;  // the simulated triode conducts there
  h.program->buttonAction("cmdQT")();
  Pump();
  QWidget* t = h.program->window("frmQTtriode");
  ASSERT_TRUE(t);
  for (const char* nominal : {"txtRaNom", "txtGmNom", "txtMuNom", "txtIa1Nom", "txtIa2Nom"})
    Type(t->findChild<QLineEdit*>(nominal), "1");
  h.click(t->findChild<QPushButton*>("cmdTest"));
  using R = QAccessible::Role;
  ExpectHeard(t, {{"frmQTtriode", R::Dialog, "*"},
                  {"txtVa1", R::EditableText, "Va1 (V)"},
                  {"lblVa1", R::StaticText, "Va1 measured (V) *"},
                  {"lblVa1Ia1", R::StaticText, "Ra section 1 * (kohm)"},
                  {"lblVa1Ia1ohm", R::StaticText, "Ra section 1 unit (kohm)"},
                  {"lblGm1Proc", R::StaticText, "gm section 1 percent of nominal * %"},
                  {"lblMu2Proc", R::StaticText, "mu section 2 percent of nominal * %"},
                  {"lblIa1", R::StaticText, "Ia1 * mA"},
                  {"lblIa2Proc", R::StaticText, "Ia2 percent of nominal * %"},
                  {"txtIa1Nom", R::EditableText, "Nominal Ia1 (mA)"},
                  {"chkPentode", R::CheckBox, "pentode"},
                  {"lblVerdict", R::StaticText, "Tube verdict *"},
                  {"cboTubeType", R::ComboBox, "Tube type"}});
  // Typing a tube type goes into the list's edit box, heard by the same name.
  auto* type = t->findChild<QComboBox*>("cboTubeType");
  ASSERT_TRUE(type && type->lineEdit());
  QAccessibleInterface* typed = QAccessible::queryAccessibleInterface(type)->focusChild();
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->object(), type->lineEdit());
  EXPECT_EQ(typed->text(QAccessible::Name).toStdString(), "Tube type");
  Shot(t, "quicktest-triode-tested.png");
  h.click(t->findChild<QCheckBox*>("chkPentode"));
  QWidget* p = h.program->window("frmQTpentode");
  ASSERT_TRUE(p);
  Shot(p, "quicktest-pentode.png");
  ExpectHeard(p, {{"frmQTpentode", R::Dialog, "*"},
                  {"lblVaIa", R::StaticText, "Ra*"},
                  {"lblVaIaohm", R::StaticText, "Ra unit *"},
                  {"lblRaProc", R::StaticText, "Ra percent of nominal*"},
                  {"lblMuProc", R::StaticText, "mu1 percent of nominal*"},
                  {"lblIsVa", R::StaticText, "Gm2*"},
                  {"lblIs", R::StaticText, "Is*"},
                  {"lblIsProc", R::StaticText, "Is percent of nominal*"},
                  {"txtGmNom", R::EditableText, "Nominal gm (mA/V)"}});
}

// A fit of an anode family.
TEST(AccessibleNames, ModelWindowAfterAFit) {
  Harness h;
  App& app = h.app();
  app.ui.Form1.cboMeasType.select(2);
  CboMeasType_Click(app);
  app.st.meas.intVar1Nintv = 30;
  app.ui.Form1.txtVar2.text = "0 -1 -2 -3 -4";
  ProcessVar2String(app);
  CmdMeasStart_Click(app);
  CmdMeasStart_Click(app);
  ASSERT_EQ(app.st.intMeasStat, kReady);
  h.find<QPushButton>("cmdModel")->click();
  QWidget* w = h.program->window("frmModel");
  ASSERT_TRUE(w);
  w->findChild<QPushButton*>("cmdFit")->click();
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.texts()[0];
  using R = QAccessible::Role;
  Shot(w, "model-fitted.png");
  ExpectHeard(w, {{"frmModel", R::Dialog, "*"},
                  {"cboModel", R::ComboBox, "Model"},
                  {"lblParamValue0", R::StaticText, "mu value *"},
                  {"lblParamValue2", R::StaticText, "kg1 value *"},
                  {"lblParamValue5", R::StaticText, "Parameter 6 value"},  // the triode's law has five
                  {"lblRmsMa", R::StaticText, "RMS error * mA"},
                  {"lblPoints", R::StaticText, "Points 155"},
                  {"chkShowModel", R::CheckBox, "Show on plot"},
                  {"cmdExportSpice", R::Button, "Export SPICE ..."}});
}

}  // namespace
}  // namespace kelvaro::qt
