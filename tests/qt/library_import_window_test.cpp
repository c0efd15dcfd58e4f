// SPDX-License-Identifier: GPL-3.0-or-later
// The Library window's File > Import... and the matching's progress with
// "Stop", driven through their widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "common/number_text.h"
#include "common/text_file.h"
#include "library/library.h"
#include "main_window_harness.h"
#include "qt/library_window.h"
#include "support/tube_box.h"

namespace kelvaro::qt {
namespace {

using test_support::Harness;
using test_support::Pump;

void Screenshot(QWidget* w, const char* file) {
  if (const char* dir = std::getenv("KELVARO_SCREENSHOTS")) w->grab().save(QString(dir) + "/" + file);
}

// Answers the import dialog with a type, checking the kind it proposes.
void AnswerImportDialog(const QString& type, bool pentode) {
  QTimer::singleShot(0, [=] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), "frmLibraryImport");
    auto* t = d->findChild<QComboBox*>("cboImportType");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->accessibleName().isEmpty());
    t->setCurrentText(type);
    EXPECT_EQ(d->findChild<QRadioButton*>("optImportPentode")->isChecked(), pentode);
    Screenshot(d, "library_import_dialog.png");
    d->accept();
  });
}

TEST(LibraryImportWindowQt, ImportsAFileAndMatchesItsTubesUntilStopped) {
  Harness h;
  h.program->buttonAction("cmdLibrary")();
  Pump();
  auto* w = h.window()->findChild<LibraryWindow*>("frmLibrary");
  ASSERT_TRUE(w);
  auto* import = w->findChild<QAction*>("mnuLibraryImport");
  ASSERT_TRUE(import);
  EXPECT_EQ(import->text(), "&Import...");

  // A box of 1000 twin triodes with one bad row.
  const auto box = test::ProductionBox(1000, 3, 2, 2);
  std::string text = "label,Ia_1,gm_1,Ia_2,gm_2\r\n";
  for (std::size_t i = 0; i < box.size(); ++i) {
    text += std::to_string(i + 1);
    for (double x : box[i]) text += "," + FieldText(x);
    text += "\r\n";
    if (i == 4) text += "bad,1,2,x,4\r\n";  // line 7
  }
  const auto file = (h.dir.path() / "box.csv").string();
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, text, error)) << error;

  // Asked whether to leave out the bad row: no, nothing is imported.
  AnswerImportDialog("12AX7", false);
  h.dialog.paths.push_back(file);
  h.msg.clear();
  h.msg.answers.push_back(false);
  import->trigger();
  Pump();
  ASSERT_FALSE(h.msg.shown.empty());
  EXPECT_NE(h.msg.shown[0].text.find("line 7: Ia_2 is not a number (\"x\")"), std::string::npos)
      << h.msg.shown[0].text;
  EXPECT_TRUE(library::Library(h.dir.path() / library::kDefaultLibraryFile).Tubes().empty());

  // Yes: the good rows are.
  AnswerImportDialog("12AX7", false);
  h.dialog.paths.push_back(file);
  h.msg.clear();
  h.msg.answers.push_back(true);
  import->trigger();
  Pump();
  ASSERT_FALSE(h.msg.shown.empty());
  EXPECT_EQ(h.msg.shown.back().text, "1000 quick tests of 12AX7 have been imported from " + file + ".");
  EXPECT_EQ(w->findChild<QTableView*>("grdLibrary")->model()->rowCount(), 1000);

  // Quads within 1.5 % take the whole time; "Stop" keeps the best so far.
  w->findChild<QTabWidget*>("tabLibrary")->setCurrentIndex(1);
  w->findChild<QComboBox*>("cboMatchType")->setCurrentText("12AX7");
  w->findChild<QComboBox*>("cboMatchSize")->setCurrentIndex(1);
  w->findChild<QLineEdit*>("txtMatchTolerance")->setText("1.5");
  auto* progress = w->findChild<QProgressBar*>("prgMatch");
  auto* stop = w->findChild<QPushButton*>("cmdMatchStop");
  ASSERT_TRUE(progress && stop);
  EXPECT_FALSE(progress->isVisible());
  bool shownWhileRunning = false;
  QTimer::singleShot(0, [&] {
    shownWhileRunning = progress->isVisible() && stop->isVisible();
    Screenshot(w, "library_matching_progress.png");
    stop->click();
  });
  h.click(w->findChild<QPushButton*>("cmdMatch"));
  EXPECT_TRUE(shownWhileRunning);
  EXPECT_FALSE(progress->isVisible());
  auto* result = w->findChild<QListWidget*>("lstMatch");
  ASSERT_GE(result->count(), 3);
  EXPECT_TRUE(result->item(0)->text().endsWith("quads of 1000 tubes within 1.5 %:")) << result->item(0)->text().toStdString();
  EXPECT_FALSE(result->item(0)->text().startsWith("0 ")) << "the greedy start's sets at least";
  EXPECT_TRUE(result->item(result->count() - 1)->text().contains("stopped")) << result->item(result->count() - 1)->text().toStdString();
  Screenshot(w, "library_matching_stopped.png");
}

}  // namespace
}  // namespace kelvaro::qt
