// SPDX-License-Identifier: GPL-3.0-or-later
// The real message boxes: caption, icon, buttons and the answer returned.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>

#include "qt/main_window_harness.h"
#include "qt/qt_services.h"

namespace kelvaro::qt {
namespace {

struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  int beforeShowCalls = 0;
};

// Reads the box that is up and presses `press` on it.
void AnswerNextBox(SeenBox& seen, QMessageBox::StandardButton press) {
  QTimer::singleShot(0, [&seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->standardButton(static_cast<QAbstractButton*>(box->defaultButton()));
    box->button(press)->click();
  });
}

TEST(MessageBoxes, CaptionIconAndButtonsFollowTheKindOfMessage) {
  test_support::Qapp();
  QtMessages messages;
  int pushes = 0;
  messages.beforeShow = [&] { ++pushes; };
  struct Case {
    MsgIcon icon;
    QMessageBox::Icon shown;
  };
  for (const Case& c : {Case{MsgIcon::Exclamation, QMessageBox::Warning}, Case{MsgIcon::None, QMessageBox::NoIcon}}) {
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::Ok);
    messages.show("switch of heater first!", c.icon);
    EXPECT_EQ(seen.title, "Kelvaro_3r11");
    EXPECT_EQ(seen.text, "switch of heater first!");
    EXPECT_EQ(seen.icon, c.shown);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
  }
  for (auto [press, answer] : {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
    SeenBox seen;
    AnswerNextBox(seen, press);
    EXPECT_EQ(messages.askYesNo("Do you want to continue?"), answer);
    EXPECT_EQ(seen.title, "Kelvaro_3r11");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.defaultButton, QMessageBox::Yes);
  }
  // A question that would lose something on Yes offers No by default.
  SeenBox seen;
  AnswerNextBox(seen, QMessageBox::No);
  EXPECT_FALSE(messages.askYesNoDefaultNo("Quit anyway?"));
  EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(seen.defaultButton, QMessageBox::No);
  // The windows are brought up to date before every box.
  EXPECT_EQ(pushes, 5);
}

// A loop's wait on the real clock ends when an event arrives, not at its
// time-out, so a click or an assistive tool's query is served at once.
TEST(EventPump, AWaitEndsWhenAnEventArrives) {
  test_support::Qapp();
  QtClock clock;
  QtEventPump pump({}, true);
  bool fired = false;
  QTimer::singleShot(20, [&] { fired = true; });
  QElapsedTimer t;
  t.start();
  while (!fired && t.elapsed() < 20000) pump.serveEventsFor(clock, 10000);
  EXPECT_TRUE(fired);
  EXPECT_LT(t.elapsed(), 5000) << "waited for the time-out";
}

}  // namespace
}  // namespace kelvaro::qt
