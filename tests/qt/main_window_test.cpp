// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <set>

#include "measure/instrument_link.h"
#include "windows/measure_controls.h"
#include "qt/main_window_harness.h"
#include "qt/mnemonics.h"
#include "windows/main_window_logic.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;
using test_support::Qapp;

// Records what the main window showed when each message came up.
struct WitnessedMessages : test::MessageRecorder {
  void show(const std::string& text, MsgIcon icon) override {
    if (witness) witness();
    MessageRecorder::show(text, icon);
  }
  std::function<void()> witness;
};

TEST(MainWindow, OpensWithListsAndClosesCleanly) {
  Qapp();
  test::TempDir dir;
  WitnessedMessages msg;
  ProgramOptions opt;
  opt.messages = &msg;
  opt.workDir = dir.path();
  Program p(opt);
  // The first message comes up over a finished window, not its placeholders.
  bool shown = false;
  int iaEntries = 0;
  QString start;
  msg.witness = [&] {
    shown = p.mainWindow()->isVisible();
    iaEntries = p.mainWindow()->findChild<QComboBox*>("cboIaRange")->count();
    start = p.mainWindow()->findChild<QLineEdit*>("txtMeasStart")->text();
  };
  p.start();
  EXPECT_TRUE(shown);
  EXPECT_EQ(iaEntries, 9);
  EXPECT_NE(start, "Text1");
  EXPECT_FALSE(start.isEmpty());
  auto* w = p.mainWindow();
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Kelvaro (v6.1)");
  for (const char* frame : {"Measurement Set-Up", "Miscellaneous", "Curve Output"}) {
    bool found = false;
    for (auto* g : w->findChildren<QGroupBox*>()) found |= g->title() == frame;
    EXPECT_TRUE(found) << frame;
  }
  auto* ia = w->findChild<QComboBox*>("cboIaRange");
  ASSERT_NE(ia, nullptr);
  EXPECT_EQ(ia->count(), 9);
  EXPECT_EQ(ia->itemText(0), "0 - 766 mA");
  EXPECT_EQ(ia->currentText(), "Automatic");
  EXPECT_EQ(msg.texts(), std::vector<std::string>{"A new calibration file has been created"});
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
}

// Every control of the window's data has its widget, named after it and with
// a name a screen reader can say.
TEST(MainWindow, EveryControlHasItsWidgetAndAName) {
  Harness h;
  int controls = 0;
  h.app().ui.Form1.visit([&](const char* name, auto&) {
    ++controls;
    QWidget* w = h.find(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
  });
  EXPECT_GT(controls, 80);
  auto* plot = h.find("picScreen");
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->size(), QSize(551, 361));
  // Named after the stepping variable beside it, as the screen shows.
  EXPECT_EQ(h.find<QLineEdit>("txtVar2")->accessibleName(), "Va stepping values");
  EXPECT_EQ(h.find<QLineEdit>("txtY1max")->accessibleName(), "Y1 max");
  EXPECT_EQ(h.find<QPushButton>("cmdMeasStop")->accessibleName(), "Abort !");
}

TEST(MainWindow, StartsWithTheDesignCaptionsAndStates) {
  Harness h;
  h.screenshot("main_window_start.png");
  // The design caption; the state captions come with the first update.
  EXPECT_EQ(WithoutMnemonic(h.find<QPushButton>("cmdMeasStart")->text()), "Heater on !");
  EXPECT_EQ(WithoutMnemonic(h.find<QPushButton>("cmdMeasStop")->text()), "Abort !");
  EXPECT_EQ(h.find<QLabel>("lblMeasSteppingVariable")->text(), "Stepping Variable (e.g: 15, 20, 25 ... )");
  EXPECT_EQ(h.find<QLabel>("lblExtVheat")->text(), "Ext. heater supply");
  EXPECT_EQ(WithoutMnemonic(h.find<QCheckBox>("ChkVglow")->text()), "Vg low");
  EXPECT_TRUE(h.find<QLabel>("lblInProgress")->isHidden());
  EXPECT_EQ(h.find<QLabel>("lblInProgress")->font().pointSizeF(), 13.5);
  EXPECT_TRUE(h.find<QLineEdit>("txtVheat")->isHidden());
  EXPECT_TRUE(h.find<QLineEdit>("txtNameVar1")->isReadOnly());
  EXPECT_EQ(h.find<QLineEdit>("txtMeasStop")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_TRUE(h.find<QRadioButton>("optTitleOff")->isChecked());
  EXPECT_TRUE(h.find<QCheckBox>("chkColor")->isChecked());
  EXPECT_FALSE(h.find<QCheckBox>("chkKeepPlot")->isChecked());
  auto* type = h.find<QComboBox>("cboMeasType");
  EXPECT_EQ(type->count(), 13);
  EXPECT_EQ(type->currentText(), "I (Vg , Va) with Vs, Vh constant");
  EXPECT_EQ(h.find<QComboBox>("cboY2Scale")->itemText(3), " Copy");
  EXPECT_EQ(h.find<QComboBox>("cboAverage")->currentText(), "Automatic");
  // Buttons whose window is not there yet are visibly disabled, the others
  // are live.
  for (const char* name : {"cmdDebugCom", "cmdCalibration", "cmdSave", "cmdSavePlot", "cmdOpenSetup", "cmdSaveSetup",
                           "cmdPinsOn", "cmdQT", "cmdDistortion"}) {
    bool registered = static_cast<bool>(h.program->buttonAction(name));
    EXPECT_EQ(h.find<QPushButton>(name)->isEnabled(), registered) << name;
  }
}

// Heats through the button: ping, ten ramp steps, "Measure Curve".
void HeaterOn(Harness& h) {
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady) << (h.msg.shown.empty() ? "" : h.msg.shown[0].text);
  ASSERT_EQ(WithoutMnemonic(h.find<QPushButton>("cmdMeasStart")->text()), "Measure Curve");
  h.msg.clear();
}

TEST(MainWindowCommit, ATypedValueIsTakenBeforeTheButtonActs) {
  Harness h;
  HeaterOn(h);
  h.type("txtMeasStop", "150");  // above the grid maximum of 100
  h.click("cmdMeasStart");
  ASSERT_FALSE(h.msg.shown.empty());
  EXPECT_EQ(h.msg.shown[0].text, "Var1 Stop value has to be less than 100");
  EXPECT_EQ(h.find<QLineEdit>("txtMeasStop")->text(), "100");
  // The sweep ran with the corrected stop: the last point of the first curve.
  auto& mx = h.app().st.mx;
  EXPECT_GT(mx(10, 0), 0);
  EXPECT_EQ(mx(10, 4), 100);
  EXPECT_EQ(WithoutMnemonic(h.find<QPushButton>("cmdMeasStart")->text()), "Measure Curve");
}

TEST(MainWindowCommit, EnterAndLeavingABoxBothCommit) {
  struct Case {
    const char* typed;
    double dblDelay;
    const char* shown;
  };
  Harness h;
  for (const Case& c : {Case{"2.5", 2, "2"}, Case{"3.5", 4, "4"}, Case{"7", 7, "7"}}) {
    h.type("txtDelay", c.typed);
    h.enter("txtDelay");
    EXPECT_EQ(h.app().st.meas.dblDelay, c.dblDelay) << c.typed;
    EXPECT_EQ(h.find<QLineEdit>("txtDelay")->text(), c.shown) << c.typed;
  }
  // Leaving the box for another one commits it too.
  h.type("txtDelay", "2.5");
  h.click("txtConst1");
  EXPECT_EQ(h.app().st.meas.dblDelay, 2);
  EXPECT_TRUE(h.msg.shown.empty());
  // A word is refused with one message and the box shows the value in use.
  h.type("txtMeasStop", "zero");
  h.click("txtMeasStart");
  ASSERT_EQ(h.msg.shown.size(), 1u);
  EXPECT_NE(h.msg.shown[0].text.find("Var1 Stop"), std::string::npos) << h.msg.shown[0].text;
  EXPECT_EQ(h.find<QLineEdit>("txtMeasStop")->text(), "0");
}

TEST(MainWindowHeaterSupply, NoKeepsTheBoxAndAsksNoSecondQuestion) {
  Harness h;
  auto* box = h.find<QCheckBox>("chkExtVheat");
  h.msg.answers = {false};
  h.click(box);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(h.msg.shown.size(), 1u);
  EXPECT_TRUE(h.find<QLineEdit>("txtVheat")->isHidden());
  h.msg.clear();
  h.msg.answers = {true};
  h.click(box);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(h.msg.shown.size(), 1u);
  EXPECT_FALSE(h.find<QLineEdit>("txtVheat")->isHidden());
  EXPECT_EQ(h.find<QLineEdit>("txtVheat")->text(), "19.5");

  // With the heater on the change is refused, without a question.
  HeaterOn(h);
  h.click(box);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(h.msg.texts(), std::vector<std::string>{"switch of heater first!"});
}

TEST(MainWindowButtons, QuickTestOpensThePentodeWindowForType2) {
  Harness h;
  ASSERT_TRUE(h.program->buttonAction("cmdQT")) << "the quick-test windows are not registered";
  h.app().st.qt.intQTtype = 2;
  h.click("cmdQT");
  QWidget* pentode = h.program->window("frmQTpentode");
  ASSERT_NE(pentode, nullptr);
  EXPECT_TRUE(pentode->isVisible());
  QWidget* triode = h.program->window("frmQTtriode");
  EXPECT_TRUE(!triode || !triode->isVisible());
}

TEST(MainWindowButtons, DebugWindowStaysInFront) {
  Harness h;
  ASSERT_TRUE(h.program->buttonAction("cmdDebugCom")) << "the debug window is not registered";
  h.click("cmdDebugCom");
  QWidget* debug = h.program->window("frmCom");
  ASSERT_NE(debug, nullptr);
  EXPECT_TRUE(debug->isVisible());
  // In front of the main window as its transient, not of every window.
  EXPECT_FALSE(debug->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_NE(debug->windowHandle(), nullptr);
  EXPECT_EQ(debug->windowHandle()->transientParent(), h.window()->windowHandle());
  // Another window opened after it with the focus is not covered by it.
  h.click("cmdSavePlot");
  QWidget* plot = h.program->window("frmSavePlot");
  ASSERT_NE(plot, nullptr);
  EXPECT_FALSE(plot->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(plot->windowHandle()->transientParent(), h.window()->windowHandle());
}

TEST(MainWindowPlot, MousePositionsAreUserCoordinates) {
  struct Case {
    QPointF pixel;
    QPointF user;
  };
  QSize size(551, 361);
  for (const Case& c : {Case{{0, 0}, {-200, 1200}}, Case{{551, 361}, {1300, -200}},
                        Case{{551.0 * 700 / 1500, 361.0 * 700 / 1400}, {500, 500}}}) {
    QPointF u = PlotView::toUser(c.pixel, size);
    EXPECT_NEAR(u.x(), c.user.x(), 1e-9);
    EXPECT_NEAR(u.y(), c.user.y(), 1e-9);
  }
  Harness h;
  // A click in the middle of the plot square sets the cursor there; one on
  // the margin removes it.
  h.click(h.find("picScreen"), QPoint(257, 180));
  QPointF u = PlotView::toUser(QPointF(257, 180), size);
  EXPECT_EQ(h.app().st.cursor.intCursorX, std::lround(u.x()));
  EXPECT_EQ(h.app().st.cursor.intCursorY, std::lround(u.y()));
  EXPECT_TRUE(h.app().st.cursor.blnCursor);
  h.click(h.find("picScreen"), QPoint(5, 5));
  EXPECT_FALSE(h.app().st.cursor.blnCursor);
}

TEST(MainWindowPlot, GraphListsRedrawAndGreyOutAnUnusedAxis) {
  Harness h;
  auto* y2 = h.find<QComboBox>("cboY2Var");
  EXPECT_FALSE(h.find<QLineEdit>("txtY2min")->isEnabled());
  int paints = h.window()->plot()->paints();
  y2->setCurrentIndex(2);
  emit y2->activated(2);
  Pump();
  EXPECT_EQ(h.app().st.graph.intY2Var, 2);
  EXPECT_TRUE(h.find<QLineEdit>("txtY2min")->isEnabled());
  EXPECT_EQ(h.find<QLabel>("lblY2Unit")->text(), "mA");
  EXPECT_GT(h.window()->plot()->paints(), paints);
}

// The user's whole road: heater on, a three-curve sweep on the simulator, the
// plot shown after every point, back to "Measure Curve".
TEST(MainWindowSweep, ThreeCurvesArePlottedPointByPoint) {
  Harness h;
  h.type("txtVar2", "100 150 200");
  h.enter("txtVar2");
  ASSERT_EQ(h.app().st.meas.intVar2Count, 3);
  HeaterOn(h);
  std::vector<int> paintsAtDraw;
  bool sawBusy = false;
  auto draw = h.app().drawPicture;
  h.app().drawPicture = [&](App& a) {
    draw(a);
    if (a.st.intMeasStat != kMeasuring) return;
    paintsAtDraw.push_back(h.window()->plot()->paints());
    sawBusy |= !h.find<QLabel>("lblInProgress")->isHidden() && h.find<QPushButton>("cmdMeasStart")->isHidden();
    if (paintsAtDraw.size() == 17) h.screenshot("main_window_sweep.png");
  };
  std::size_t before = h.instrument.commands().size();
  h.click("cmdMeasStart");
  Pump();
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  ASSERT_EQ(paintsAtDraw.size(), 33u);
  for (std::size_t i = 1; i < paintsAtDraw.size(); ++i)
    EXPECT_GT(paintsAtDraw[i], paintsAtDraw[i - 1]) << "no repaint between points " << i - 1 << " and " << i;
  EXPECT_GT(h.window()->plot()->paints(), paintsAtDraw.back());
  EXPECT_TRUE(sawBusy);
  // Settings, 33 points, end command.
  auto& cmds = h.instrument.commands();
  ASSERT_EQ(cmds.size() - before, 35u);
  EXPECT_EQ(cmds.back(), kelvaro::kEndCommand);
  EXPECT_EQ(WithoutMnemonic(h.find<QPushButton>("cmdMeasStart")->text()), "Measure Curve");
  EXPECT_FALSE(h.find<QPushButton>("cmdMeasStart")->isHidden());
  EXPECT_TRUE(h.find<QLabel>("lblInProgress")->isHidden());
  EXPECT_EQ(h.app().st.mx(33, 0), 0);
  EXPECT_EQ(h.app().st.mx(32, 0), 3);
  h.screenshot("main_window_after_sweep.png");
}

// Closing the window while a loop services events: the port closes at once,
// nothing more reaches the instrument but the heater's switch-off, no message
// box comes up but the one question, and the other windows are unloaded once
// the loop has returned.
TEST(MainWindowSweep, ClosingDuringTheHeaterRampOrASweepEndsCleanly) {
  for (bool duringSweep : {false, true}) {
    SCOPED_TRACE(duringSweep ? "sweep" : "heater ramp");
    Harness h;
    h.type("txtVar2", "100 150 200");
    h.enter("txtVar2");
    std::size_t closeAt = 4;  // settings, ping and two heater steps
    if (duringSweep) {
      HeaterOn(h);
      closeAt = h.instrument.commands().size() + 1 + 5;  // settings and five points
    }
    std::size_t commandsAtClose = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (commandsAtClose || h.instrument.commands().size() < closeAt) return;
      commandsAtClose = h.instrument.commands().size();
      h.window()->close();
    });
    watch.start(0);
    h.click("cmdMeasStart");
    Pump();
    EXPECT_EQ(commandsAtClose, closeAt);
    EXPECT_FALSE(h.port.isOpen());
    ASSERT_EQ(h.instrument.commands().size(), commandsAtClose + 1);
    EXPECT_EQ(h.instrument.commands().back(), "40" "0000" "0000" "0000" + HexField(HeaterCode(HeaterSourceOf(h.app()), 0).value));
    ASSERT_EQ(h.msg.shown.size(), 1u) << h.msg.shown[1].text;
    EXPECT_TRUE(h.msg.shown[0].question);
    EXPECT_TRUE(h.msg.shown[0].defaultNo);
    EXPECT_EQ(h.msg.shown[0].text, duringSweep ? "The heater is on and the measured curves have not been saved. "
                                                 "Switch the heater off and quit?"
                                               : "The heater is on. Switch it off and quit?");
    EXPECT_FALSE(h.window()->isVisible());
    EXPECT_EQ(h.app().st.intMeasStat, kIdle);
    EXPECT_TRUE(test_support::PumpUntil([&] { return !h.app().ui.frmCom.window.loaded; }));
    EXPECT_FALSE(h.window()->isVisible());
  }
}

// Answering No keeps the window, the heater and the curves; nothing is sent.
// Unsaved curves alone are asked about too, and once saved nothing is asked.
TEST(MainWindowSweep, ClosingAsksFirstAndNoKeepsEverything) {
  Harness h;
  h.type("txtVar2", "100 200");
  h.enter("txtVar2");
  HeaterOn(h);
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady);
  ASSERT_GT(h.app().st.mx(0, 0), 0);
  const std::size_t sent = h.instrument.commands().size();
  h.msg.clear();
  h.msg.answers = {false};
  EXPECT_FALSE(h.window()->close());
  EXPECT_TRUE(h.window()->isVisible());
  EXPECT_EQ(h.instrument.commands().size(), sent);
  EXPECT_TRUE(h.port.isOpen());
  EXPECT_EQ(h.app().st.intMeasStat, kReady);
  ASSERT_EQ(h.msg.shown.size(), 1u);
  EXPECT_TRUE(h.msg.shown[0].defaultNo);

  // Heater off: only the curves are at stake.
  h.click("cmdMeasStop");
  ASSERT_EQ(h.app().st.intMeasStat, kIdle);
  h.msg.clear();
  h.msg.answers = {false};
  EXPECT_FALSE(h.window()->close());
  EXPECT_EQ(h.msg.texts(), std::vector<std::string>{"The measured curves have not been saved. Quit anyway?"});

  // Saved in a set-up file: the window closes without a word.
  h.dialog.paths = {(h.dir.path() / "family.kvs").string()};
  h.click("cmdSaveSetup");
  h.msg.clear();
  EXPECT_TRUE(h.window()->close());
  EXPECT_TRUE(h.msg.shown.empty());
}

// The folder of the last file is where the dialogs open after a restart,
// and the title names the set-up file in use.
TEST(MainWindow, LastFolderIsKeptAcrossRuns) {
  Qapp();
  test::TempDir dir;
  const auto runs = dir.path() / "runs";
  std::filesystem::create_directory(runs);
  test::MessageRecorder msg;
  test::ScriptedFileDialog dialog;
  ProgramOptions opt;
  opt.messages = &msg;
  opt.dialog = &dialog;
  opt.workDir = dir.path();
  opt.settingsFile = dir.path() / "kelvaro.ini";
  opt.rememberWindow = true;
  {
    Program p(opt);
    p.start();
    dialog.paths = {(runs / "setup1").string()};
    p.mainWindow()->findChild<QPushButton*>("cmdSaveSetup")->click();
    Pump();
    EXPECT_TRUE(std::filesystem::exists(runs / "setup1.kvs"));
    EXPECT_EQ(p.mainWindow()->windowTitle(), "Kelvaro (v6.1) - setup1.kvs");
    EXPECT_EQ(dialog.dirs.back(), dir.path().string());
  }
  Program again(opt);
  again.start();
  again.mainWindow()->findChild<QPushButton*>("cmdOpenSetup")->click();  // cancelled
  Pump();
  ASSERT_EQ(dialog.dirs.size(), 2u);
  EXPECT_EQ(dialog.dirs.back(), runs.string());
}

// A screen reader hears the start button's caption in every state, and the
// progress beside the bar while a sweep runs.
TEST(MainWindowSweep, StartButtonIsHeardByItsCurrentCaption) {
  Harness h;
  auto* start = h.find<QPushButton>("cmdMeasStart");
  EXPECT_EQ(start->accessibleName(), "Heater on !");
  std::set<std::string> heard;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    EXPECT_EQ(start->accessibleName(), WithoutMnemonic(start->text()));
    heard.insert(start->accessibleName().toStdString());
  });
  watch.start(0);
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady);
  EXPECT_EQ(start->accessibleName(), "Measure Curve");
  EXPECT_TRUE(heard.count("Heating ...")) << "heard during the ramp";
  h.click("cmdMeasStop");
  EXPECT_EQ(start->accessibleName(), "Heater on!");
  // A name given apart from the caption stays.
  EXPECT_EQ(h.find("optTitleTop")->accessibleName(), "Title location top");
}

// What dictation tools and on-screen keyboards do: text set through the
// accessibility interface is committed like typed text, and a state toggled
// through it is noticed, once per change, as a click is.
TEST(MainWindowCommit, TextAndStatesSetThroughTheAccessibilityInterface) {
  Harness h;
  auto* box = h.find<QLineEdit>("txtDelay");
  QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(box);
  ASSERT_NE(acc, nullptr);
  acc->setText(QAccessible::Value, "2");
  h.enter("txtDelay");
  EXPECT_EQ(h.app().st.meas.dblDelay, 2);
  EXPECT_EQ(box->text(), "2");

  // The heater-supply box asks its question at every change of state.
  auto* ext = h.find<QCheckBox>("chkExtVheat");
  auto* extAcc = QAccessible::queryAccessibleInterface(ext);
  ASSERT_NE(extAcc, nullptr);
  ASSERT_NE(extAcc->actionInterface(), nullptr);
  const std::string question =
      "Changing the heater supply source will force a restart of the GUI. Do you want to continue?";
  h.msg.clear();
  extAcc->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  Pump();
  EXPECT_EQ(h.msg.texts(), std::vector<std::string>{question});
  EXPECT_TRUE(h.app().ui.Form1.chkExtVheat.value);
  EXPECT_TRUE(h.find("txtVheat")->isVisible());
  h.msg.clear();
  h.click(ext);  // by mouse: once as well
  EXPECT_EQ(h.msg.texts(), std::vector<std::string>{question});
  EXPECT_FALSE(h.app().ui.Form1.chkExtVheat.value);

  // An option button of Save Data selected through the interface.
  h.click("cmdSave");
  auto* save = h.program->window("frmSaveData");
  ASSERT_NE(save, nullptr);
  auto* opt = save->findChild<QRadioButton*>("Option13");
  ASSERT_NE(opt, nullptr);
  auto* optAcc = QAccessible::queryAccessibleInterface(opt);
  optAcc->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  Pump();
  const auto& opts = h.app().ui.frmSaveData.Option1;
  for (int i = 0; i < static_cast<int>(opts.size()); ++i) EXPECT_EQ(opts[i].value, i == 3) << i;
  // Toggling the selected one again leaves it selected.
  optAcc->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  Pump();
  EXPECT_TRUE(opt->isChecked());
  EXPECT_TRUE(opts[3].value);
}

// Option buttons are radio buttons to assistive tools (a button Qt does not
// keep exclusive is reported as a check box), the arrow keys move the
// selection within their frame, and the program's own choice still wins.
TEST(MainWindowOptions, RadioButtonsAreRadioButtonsAndArrowsSelectWithinTheFrame) {
  Harness h;
  const char* titles[] = {"optTitleTop", "optTitleGraph", "optTitleOff"};
  for (const char* name : titles) {
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(h.find(name));
    ASSERT_NE(acc, nullptr) << name;
    EXPECT_EQ(acc->role(), QAccessible::RadioButton) << name;
  }
  auto* off = h.find<QRadioButton>("optTitleOff");
  off->setFocus();
  h.key(off, Qt::Key_Left);
  auto& f = h.app().ui.Form1;
  EXPECT_TRUE(h.find<QRadioButton>("optTitleGraph")->isChecked());
  EXPECT_TRUE(f.optTitleGraph.value);
  EXPECT_FALSE(f.optTitleOff.value);
  EXPECT_FALSE(off->isChecked());
  // The program selects another one, or none at all.
  OptTitle_Click(h.app(), kTitleTop);
  h.program->pushAll();
  EXPECT_TRUE(h.find<QRadioButton>("optTitleTop")->isChecked());
  EXPECT_FALSE(h.find<QRadioButton>("optTitleGraph")->isChecked());
  f.optTitleTop.value = false;
  h.program->pushAll();
  for (const char* name : titles) EXPECT_FALSE(h.find<QRadioButton>(name)->isChecked()) << name;
}

// A keyboard user sees where the focus is: the focused control is framed two
// pixels wide in the highlight colour, whatever kind of control it is.
TEST(MainWindowFocus, TheFocusedControlHasATwoPixelHighlightFrame) {
  Harness h;
  h.window()->show();
  h.window()->activateWindow();
  const char* controls[] = {"txtVar2", "cmdStore", "cboMeasType", "chkBeep"};
  for (const char* name : controls) {
    SCOPED_TRACE(name);
    QWidget* w = h.find(name);
    ASSERT_NE(w, nullptr);
    w->setFocus(Qt::TabFocusReason);
    Pump();
    ASSERT_TRUE(w->hasFocus());
    const QImage img = w->grab().toImage();
    if (const char* dir = std::getenv("KELVARO_SCREENSHOTS")) img.save(QString(dir) + "/focus-" + name + ".png");
    const QColor hl = w->palette().color(QPalette::Active, QPalette::Highlight);
    // Count highlight pixels on two rows through the middle of the control:
    // a frame two pixels wide crosses each row twice, two pixels each time.
    const double ratio = img.devicePixelRatio();
    int framed = 0;
    for (int y : {img.height() / 2, img.height() / 2 + 1})
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) == hl) ++framed;
    EXPECT_GE(framed, static_cast<int>(2 * 2 * 2 * ratio)) << "highlight pixels on the middle rows";
  }
}

// The plot for those who cannot see it: a description that follows the
// measurement, "Curves as table" listing every point, and the keys (Tab
// reaches the plot; + and - zoom, Home resets).
TEST(MainWindowPlot, DescribedTabledAndWorkedFromTheKeyboard) {
  Harness h;
  h.type("txtVar2", "100 150 200");
  h.enter("txtVar2");
  HeaterOn(h);
  h.click("cmdMeasStart");
  Pump();
  ASSERT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  QWidget* plot = h.find("picScreen");
  ASSERT_NE(plot, nullptr);
  EXPECT_NE(plot->accessibleDescription().indexOf("3 curves, 33 points"), -1) << plot->accessibleDescription().toStdString();

  auto* menu = h.window()->findChild<QAction*>("mnuCurvesTable");
  ASSERT_NE(menu, nullptr);
  menu->trigger();
  Pump();
  QWidget* win = h.program->mainWindow()->findChild<QWidget*>("frmCurvesTable");
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(win->isVisible());
  auto* table = win->findChild<QTableWidget*>("tblCurves");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 33);
  EXPECT_EQ(table->item(0, 0)->text().toStdString(), "Va 100 V");
  EXPECT_DOUBLE_EQ(table->item(32, 2)->text().toDouble(), h.app().st.mx(32, 1));
  if (const char* dir = std::getenv("KELVARO_SCREENSHOTS")) win->grab().save(QString(dir) + "/curves_table.png");

  win->close();
  h.window()->activateWindow();
  Pump();
  EXPECT_EQ(plot->focusPolicy(), Qt::StrongFocus);
  plot->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(plot->hasFocus());
  const auto& g = h.app().st.graph;
  const double xmin = g.dblXmin, xmax = g.dblXmax;
  h.key(plot, Qt::Key_Plus, "+");
  EXPECT_LT(g.dblXmax - g.dblXmin, 0.9 * (xmax - xmin));
  h.key(plot, Qt::Key_Minus, "-");
  h.key(plot, Qt::Key_Minus, "-");
  EXPECT_GT(g.dblXmax - g.dblXmin, xmax - xmin);
  h.key(plot, Qt::Key_Home);
  EXPECT_DOUBLE_EQ(g.dblXmin, xmin);
  EXPECT_DOUBLE_EQ(g.dblXmax, xmax);
}

// A drop-down list is heard by what it is, its entry as its value, with its
// label (the buddy relation) beside it; Qt's own interface named it by its
// entry on Linux.
TEST(MainWindow, EveryListSaysWhatItIsBesidesItsValue) {
  Harness h;
  const struct {
    const char* list;
    const char* label;  // nullptr: no label of its own
    const char* what;
  } lists[] = {{"cboMeasType", "lblSelectMeasType", "Measurement type"},
               {"cboIaRange", "lblIa", "Ia range"},
               {"cboIsRange", "lblIs", "Is range"},
               {"cboAverage", "lblAverage", "Average"},
               {"cboCompliance", "lblCompliance", "Compliance"},
               {"cboXScale", nullptr, "X scale"},
               {"cboY1Var", nullptr, "Y1 variable"},
               {"cboY1Marker", nullptr, "Y1 marker"},
               {"cboY2Line", nullptr, "Y2 line"},
               {"cboY2Scale", nullptr, "Y2 scale"}};
  for (const auto& c : lists) {
    SCOPED_TRACE(c.list);
    auto* combo = h.find<QComboBox>(c.list);
    ASSERT_NE(combo, nullptr);
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->text(QAccessible::Name).toStdString(), c.what);
    EXPECT_EQ(acc->text(QAccessible::Value), combo->currentText());
    EXPECT_EQ(acc->role(), QAccessible::ComboBox);
    // Its entries below it, and the way back up.
    QAccessibleInterface* entries = acc->child(0);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->childCount(), combo->count());
    EXPECT_EQ(entries->parent(), acc);
    EXPECT_EQ(acc->indexOfChild(entries), 0);
    EXPECT_TRUE(acc->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    if (!c.label) continue;
    // Besides the frame around it, its own label.
    bool labelled = false;
    for (const auto& [other, rel] : acc->relations(QAccessible::Label)) labelled |= other->object() == h.find(c.label);
    EXPECT_TRUE(labelled);
  }
}

}  // namespace
}  // namespace kelvaro::qt
