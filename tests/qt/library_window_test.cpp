// SPDX-License-Identifier: GPL-3.0-or-later
// "Save to Library", the "Library" window and the quick-test windows' tube
// type, driven through their widgets on the simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <QAction>
#include <QMenuBar>

#include "library/backends.h"
#include "library/library.h"
#include "main_window_harness.h"
#include "qt/mnemonics.h"
#include "qt/library_window.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

void Screenshot(QWidget* w, const char* file) {
  if (const char* dir = std::getenv("KELVARO_SCREENSHOTS")) w->grab().save(QString(dir) + "/" + file);
}

// Answers the next modal dialog: sets the type (and label when given) and saves.
void AnswerSaveDialog(const QString& type, const QString& label, QString* suggested, QString* proposed = nullptr) {
  QTimer::singleShot(0, [=] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    auto* t = d->findChild<QComboBox*>("cboLibraryTubeType");
    auto* l = d->findChild<QLineEdit*>("txtLibraryLabel");
    ASSERT_TRUE(t && l);
    EXPECT_EQ(t->accessibleName(), "Tube type");
    if (proposed) *proposed = t->currentText();
    t->setCurrentText(type);
    if (suggested) *suggested = l->text();
    if (!label.isEmpty()) l->setText(label);
    d->accept();
  });
}

LibraryWindow* OpenLibrary(Harness& h) {
  auto open = h.program->buttonAction("cmdLibrary");
  EXPECT_TRUE(open);
  open();
  Pump();
  return h.window()->findChild<LibraryWindow*>("frmLibrary");
}

void ExpectNamedControls(QWidget* w) {
  for (auto* c : w->findChildren<QWidget*>()) {
    const QString n = c->objectName();
    bool control = false;
    for (const char* kind : {"cmd", "txt", "cbo", "chk", "opt", "grd", "lst", "lbl"}) control = control || n.startsWith(kind);
    if (control) {
      EXPECT_FALSE(c->accessibleName().isEmpty()) << n.toStdString();
    }
  }
}

TEST(LibraryWindowQt, SaveASweepThenBrowseMatchAndOpenIt) {
  Harness h;
  auto* save = h.find<QPushButton>("cmdSaveLibrary");
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(WithoutMnemonic(h.find<QPushButton>("cmdLibrary")->text()), "Library");
  Screenshot(h.window(), "main_window_library.png");
  // The Quick Test window reads the presets: no library file for it.
  h.program->buttonAction("cmdQT")();
  Pump();
  ASSERT_TRUE(h.program->window("frmQTtriode"));
  EXPECT_FALSE(std::filesystem::exists(h.dir.path() / library::kDefaultLibraryFile));
  h.click("cmdMeasStart");
  h.click("cmdMeasStart");
  ASSERT_EQ(h.app().st.intMeasStat, kReady);
  h.msg.clear();

  QString suggested, proposed;
  AnswerSaveDialog("12AX7", "", &suggested, &proposed);
  h.click(save);
  EXPECT_EQ(suggested, "1");
  EXPECT_EQ(proposed, "") << "no type used yet, and not merely the first preset";
  ASSERT_EQ(h.msg.shown.size(), 1u);
  EXPECT_EQ(h.msg.shown[0].text, "The measurement has been saved to the library as 12AX7 1.");
  AnswerSaveDialog("12AX7", "", &suggested, &proposed);
  h.click(save);
  EXPECT_EQ(suggested, "2") << "the next free number of the type";
  EXPECT_EQ(proposed, "12AX7") << "the type last used";

  // Quick tests of a box of tubes for the matching view.
  {
    library::Library lib(h.dir.path() / library::kDefaultLibraryFile);
    const double ia[][2] = {{1.20, 1.22}, {1.05, 1.10}, {1.21, 1.19}, {1.07, 1.09}, {1.60, 1.0}};
    for (int i = 0; i < 5; ++i) {
      library::QuickTest q;
      q.takenAt = "2026-02-0" + std::to_string(i + 1) + " 10:00:00";
      q.figures = {{1, "Ia", "", "(mA)", "", ia[i][0]}, {2, "Ia", "", "(mA)", "", ia[i][1]}};
      lib.SaveQuickTest("12AX7", std::to_string(10 + i), 2, q);
    }
  }
  auto* w = OpenLibrary(h);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  ExpectNamedControls(w);
  auto* table = w->findChild<QTableView*>("grdLibrary");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->model()->rowCount(), 7);
  w->resize(900, 420);
  Pump();
  Screenshot(w, "library_window.png");

  auto* find = w->findChild<QLineEdit*>("txtLibraryFind");
  find->setText("sweep");
  Pump();
  EXPECT_EQ(table->model()->rowCount(), 2);

  // Matching view: pairs within 3 % on Ia.
  auto* tabs = w->findChild<QTabWidget*>("tabLibrary");
  tabs->setCurrentIndex(1);
  w->findChild<QComboBox*>("cboMatchType")->setCurrentText("12AX7");
  w->findChild<QLineEdit*>("txtMatchTolerance")->setText("3");
  w->findChild<QWidget*>("chkMatchGm")->setProperty("checked", false);
  h.click(w->findChild<QPushButton*>("cmdMatch"));
  auto* result = w->findChild<QListWidget*>("lstMatch");
  ASSERT_GE(result->count(), 3);
  EXPECT_EQ(result->item(0)->text().toStdString(), "2 pairs of 5 tubes within 3 %:");
  EXPECT_TRUE(result->item(2)->text().contains("10 (sections 0.83 %), 12 (sections 0.83 %)"))
      << result->item(2)->text().toStdString();
  EXPECT_TRUE(result->item(3)->text().startsWith("Left over: 14")) << result->item(3)->text().toStdString();
  Screenshot(w, "library_matching.png");
  // The result copied as its lines, and exported as CSV.
  h.click(w->findChild<QPushButton*>("cmdMatchCopy"));
  EXPECT_EQ(QApplication::clipboard()->text().split("\n").size(), result->count());
  EXPECT_EQ(QApplication::clipboard()->text().split("\n")[0], result->item(0)->text());
  const auto csv = h.dir.path() / "match.csv";
  h.dialog.paths.push_back(csv.string());
  h.click(w->findChild<QPushButton*>("cmdMatchExport"));
  EXPECT_EQ(test::ReadFile(csv).substr(0, 4), "set,");

  // Open the newest sweep into the main window; it asks nothing else.
  tabs->setCurrentIndex(0);
  table->selectRow(0);
  Pump();
  h.msg.clear();
  h.app().st.mx(0, 0) = -1;
  h.click(w->findChild<QPushButton*>("cmdLibraryOpen"));
  EXPECT_GT(h.app().st.mx(0, 0), 0) << "the stored curves are back in the live block";
}


// Answers "Connect to Server" with `address`.
void AnswerConnectDialog(const std::string& address) {
  QTimer::singleShot(0, [=] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), "frmConnectServer");
    auto* t = d->findChild<QLineEdit*>("txtServerAddress");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->accessibleName(), "Server address");
    t->setText(QString::fromStdString(address));
    Screenshot(d, "library_connect_server.png");
    d->accept();
  });
}

TEST(LibraryWindowQt, ConnectToServerFromTheLibraryMenu) {
  Harness h;
  auto* w = OpenLibrary(h);
  ASSERT_TRUE(w);
  auto* connect = w->findChild<QAction*>("mnuLibraryConnect");
  ASSERT_TRUE(connect);
  ExpectNamedControls(w);
  // A server that is not there: one message naming it, never the password.
  AnswerConnectDialog("postgresql://ann:s3cret@127.0.0.1:1/tubes");
  h.msg.clear();
  connect->trigger();
  Pump();
  ASSERT_FALSE(h.msg.shown.empty());
  const std::string text = h.msg.shown[0].text;
  EXPECT_NE(text.find("postgresql://ann@127.0.0.1:1/tubes"), std::string::npos) << text;
  EXPECT_NE(text.find("cannot be reached"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  EXPECT_EQ(w->findChild<QLabel*>("lblLibraryFile")->text(), "postgresql://ann@127.0.0.1:1/tubes");

  const char* server = library::backends::ServerUri();
  if (!server) GTEST_SKIP() << "KELVARO_TEST_PG_URI is not set: no test server";
  library::backends::ServerDatabase db(server);
  {
    library::Library lib(db.uri());
    library::QuickTest q;
    q.figures = {{1, "Ia", "1.2", "(mA)", "", 1.2}};
    lib.SaveQuickTest("12AX7", "on the server", 2, q);
  }
  AnswerConnectDialog(db.uri());
  h.msg.clear();
  connect->trigger();
  Pump();
  EXPECT_TRUE(h.msg.shown.empty()) << h.msg.shown[0].text;
  auto* table = w->findChild<QTableView*>("grdLibrary");
  ASSERT_EQ(table->model()->rowCount(), 1);
  EXPECT_EQ(table->model()->index(0, 1).data().toString(), "on the server");
  w->resize(900, 420);
  Pump();
  Screenshot(w, "library_window_server.png");
}


TEST(LibraryWindowQt, TheServerIsRememberedWithoutItsPassword) {
  Harness h;  // the application and the fakes
  ProgramOptions o;
  o.clock = &h.clock;
  o.messages = &h.msg;
  o.tone = &h.tone;
  o.dialog = &h.dialog;
  o.serial = &h.port;
  o.workDir = h.dir.path();
  o.rememberWindow = true;
  o.settingsFile = h.dir.path() / "settings.ini";
  {
    Program p(o);
    LibraryWindow w(p, nullptr);
    AnswerConnectDialog("postgresql://ann:s3cret@127.0.0.1:1/tubes?password=s3cret&sslmode=disable");
    w.findChild<QAction*>("mnuLibraryConnect")->trigger();
    Pump();
    EXPECT_EQ(p.app.libraryFile.string(), "postgresql://ann:s3cret@127.0.0.1:1/tubes?password=s3cret&sslmode=disable")
        << "this run connects with what was typed";
  }
  const std::string kept = test::ReadFile(o.settingsFile);
  EXPECT_NE(kept.find("postgresql://ann@127.0.0.1:1/tubes?sslmode=disable"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("s3cret"), std::string::npos) << kept;
  {
    Program p(o);
    EXPECT_EQ(p.app.libraryFile.string(), "postgresql://ann@127.0.0.1:1/tubes?sslmode=disable") << "the next start";
  }
  ::setenv("KELVARO_LIBRARY", "/srv/tubes.sqlite", 1);
  {
    Program p(o);
    EXPECT_TRUE(p.app.libraryFile.empty()) << "the environment comes before the remembered server";
    EXPECT_EQ(LibraryFile(p.app).string(), "/srv/tubes.sqlite");
  }
  ::unsetenv("KELVARO_LIBRARY");
}

TEST(LibraryWindowQt, TubeTypeFillsTheQuickTestWindow) {
  Harness h;
  auto open = h.program->buttonAction("cmdQT");
  open();
  Pump();
  QWidget* w = h.program->window("frmQTtriode");
  ASSERT_TRUE(w);
  auto* type = w->findChild<QComboBox*>("cboTubeType");
  ASSERT_TRUE(type);
  EXPECT_EQ(type->findText("EL34"), -1) << "pentodes belong in the other window";
  int at = type->findText("12AU7");
  ASSERT_GT(at, 0);
  type->setCurrentIndex(at);
  emit type->activated(at);
  Pump();
  EXPECT_EQ(w->findChild<QLineEdit*>("txtVa1")->text(), "250");
  EXPECT_EQ(w->findChild<QLineEdit*>("txtVg")->text(), "-8.5");
  EXPECT_EQ(w->findChild<QLineEdit*>("txtMuNom")->text(), "17");
  EXPECT_EQ(w->findChild<QLineEdit*>("txtIa2Nom")->text(), "10.5");
  EXPECT_TRUE(w->findChild<QLabel*>("lblTubeTypeNote")->text().contains("ECC82"));
  auto* save = w->findChild<QPushButton*>("cmdSaveLibrary");
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->isVisible());
  EXPECT_TRUE(type->isVisible());
  Screenshot(w, "quicktest_tube_type.png");
}

}  // namespace
}  // namespace kelvaro::qt
