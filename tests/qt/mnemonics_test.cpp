// SPDX-License-Identifier: GPL-3.0-or-later
// Alt letters of the buttons and check boxes: one per control from each
// window's table, none twice in a window (the main window's menu bar
// included), the captions in the data as they were.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <map>
#include <set>
#include <string>

#include "main_window_harness.h"
#include "open_windows.h"
#include "measure/resets.h"
#include "qt/lot_window.h"
#include "qt/mnemonics.h"
#include "windows/measure_controls.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;
using test_support::PumpUntil;

// The offset from 'a' is added to Qt::Key_A, so the letter must be lower case: 'e' gives Key_A +
// 4, which is Alt+E.
QKeySequence Alt(char letter) { return QKeySequence(Qt::ALT | Qt::Key(Qt::Key_A + (letter - 'a'))); }

std::map<std::string, QWidget*> OpenAll(Harness& h) { return test_support::OpenAllWindows(h, false); }

TEST(Mnemonics, CaptionsKeepTheirTextAndTheWidgetsShowTheLetter) {
  // No word here begins with 'e', so the mark goes before the first one inside a word.
  EXPECT_EQ(WithMnemonic("Heater on!", 'e'), "H&eater on!");
  EXPECT_EQ(WithMnemonic("Measure Curve", 'e'), "M&easure Curve");
  EXPECT_EQ(WithMnemonic("Test", 't'), "&Test");
  // The 'a' of "Save" comes earlier, yet "As" gets the mark: the start of a word wins over a
  // letter inside one.
  EXPECT_EQ(WithMnemonic("Save As ...", 'a'), "Save &As ...");
  EXPECT_EQ(WithMnemonic("Wait!", 't'), "Wai&t!");
  // Qt reads a single ampersand as the mark, so one that belongs to the text has to be doubled to
  // be shown.
  EXPECT_EQ(WithMnemonic("Salt & pepper", 'p'), "Salt && &pepper");
  // Letter 0 asks for no mark, but the text's own ampersand is still doubled.
  EXPECT_EQ(WithMnemonic("Salt & pepper", 0), "Salt && pepper");
  EXPECT_EQ(WithMnemonic("Fit", 'x'), "Fit");
  // Marking and stripping must give back the plain text, also where the caption has no 'p', as in
  // "H&eater", or ends in an ampersand.
  for (const char* c : {"Salt & pepper", "H&eater", "&&", "a&"})
    EXPECT_EQ(WithoutMnemonic(WithMnemonic(WithoutMnemonic(c), 'p')), WithoutMnemonic(c)) << c;
}

TEST(Mnemonics, EveryWindowsTableHoldsDistinctLettersOfItsControlsCaptions) {
  Harness h;
  const auto windows = OpenAll(h);
  std::map<std::string, std::set<char>> letters;
  for (const Mnemonic& m : MnemonicTable()) {
    SCOPED_TRACE(std::string(m.window) + " " + m.control);
    // The insertion fails when an earlier row of the table gave this window the same letter.
    EXPECT_TRUE(letters[m.window].insert(m.letter).second) << "letter " << m.letter << " twice";
    ASSERT_TRUE(windows.count(m.window));
    QWidget* window = windows.at(m.window);
    ASSERT_TRUE(window);
    QAbstractButton* b = nullptr;
    // findChildren also descends into child windows, so a button counts only if this window is its
    // own top level.
    for (auto* c : window->findChildren<QAbstractButton*>(m.control))
      if (c->window() == window) b = c;
    ASSERT_TRUE(b);
    EXPECT_EQ(QKeySequence::mnemonic(b->text()), Alt(m.letter)) << b->text().toStdString();
    // Assistive tools read the accessible name as it stands, so the mark must stay out of it.
    EXPECT_FALSE(b->accessibleName().contains('&')) << b->accessibleName().toStdString();
  }
  // No two Alt letters alike in a window, counting the menu bar's.
  for (auto& [name, window] : windows) {
    SCOPED_TRACE(name);
    std::map<QKeySequence, std::string> taken;
    // Captions without a letter are skipped. An insertion never replaces an entry, so on a clash
    // the message names both the first holder and the newcomer.
    auto take = [&taken](const QString& text, const std::string& who) {
      const QKeySequence k = QKeySequence::mnemonic(text);
      if (k.isEmpty()) return;
      auto [it, fresh] = taken.insert({k, who});
      EXPECT_TRUE(fresh) << who << " and " << it->second << " both take " << k.toString().toStdString();
    };
    for (auto* b : window->findChildren<QAbstractButton*>())
      if (b->window() == window) take(b->text(), b->objectName().toStdString());
    // Only the bar's own titles count, not the entries inside its menus.
    if (auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
      for (QAction* a : bar->actions()) take(a->text(), "menu " + a->text().toStdString());
  }
  // The data keeps the captions as they are.
  EXPECT_EQ(h.app().ui.Form1.cmdMeasStart.caption, "Heater on !");
  EXPECT_EQ(h.app().ui.Form1.chkBeep.caption, "Beep");
  EXPECT_EQ(h.app().ui.frmQTtriode.cmdTest.caption, "Test");
}

TEST(Mnemonics, TheStartButtonKeepsItsLetterThroughEveryCaption) {
  Harness h;
  auto* start = h.find<QPushButton>("cmdMeasStart");
  // CommandUpdate sets the caption for the state and pushAll carries it to the widget, so both
  // must run before the button is checked. Each caption needs an 'e' to keep Alt+E.
  for (int state : {kIdle, kHeating, kFullHeat, kHeaterOff, kReady, kMeasuring}) {
    h.app().st.intMeasStat = state;
    CommandUpdate(h.app());
    h.program->pushAll();
    SCOPED_TRACE(h.app().ui.Form1.cmdMeasStart.caption);
    EXPECT_EQ(QKeySequence::mnemonic(start->text()), Alt('e'));
    EXPECT_EQ(WithoutMnemonic(start->text()).toStdString(), h.app().ui.Form1.cmdMeasStart.caption);
    EXPECT_EQ(start->accessibleName().toStdString(), h.app().ui.Form1.cmdMeasStart.caption);
  }
  // Leaves the state, the caption and the widget idle and in step at the end.
  h.app().st.intMeasStat = kIdle;
  CommandUpdate(h.app());
  h.program->pushAll();
}

TEST(Mnemonics, AltAndTheLetterPressesTheButtonOrTogglesTheBox) {
  Harness h;
  QWidget* w = h.window();
  w->activateWindow();
  // Qt delivers shortcuts only in the active window, so without this wait the key presses could go
  // unanswered.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  auto& f = h.app().ui.Form1;

  // Comparing with the value before the key press keeps the check independent of the box's initial
  // setting.
  const bool beep = f.chkBeep.value;
  QTest::keyClick(w, Qt::Key_B, Qt::AltModifier);
  EXPECT_TRUE(PumpUntil([&] { return f.chkBeep.value != beep; }));
  EXPECT_EQ(h.find<QCheckBox>("chkBeep")->isChecked(), f.chkBeep.value);

  // A box being edited is committed before the letter's button acts, as
  // before a click.
  h.type("txtDelay", "7");
  const bool grid = f.chkGrid.value;
  // The key goes to the widget that has the focus, so the letter has to work from inside the
  // edited box.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
  EXPECT_TRUE(PumpUntil([&] { return f.chkGrid.value != grid; }));
  // The typed 7 has reached the measurement settings, though nothing but the shortcut followed the
  // typing.
  EXPECT_EQ(h.app().st.meas.dblDelay, 7);

  // A push button: "Cal." opens its window.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(PumpUntil([&] { return h.app().ui.frmCal.window.loaded; }));
}

}  // namespace
}  // namespace kelvaro::qt
