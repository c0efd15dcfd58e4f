// SPDX-License-Identifier: GPL-3.0-or-later
// The "Save Data", "Save Plot" and "Pins" windows and the set-up buttons,
// driven through their widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <cstdlib>

#include "windows/files_window_logic.h"

#include "main_window_harness.h"

namespace kelvaro::qt {
namespace {

using test_support::Pump;

struct Files {
  // With `realDialog` the program's own file dialog, answered by the test.
  explicit Files(bool realDialog = false) {
    test_support::Qapp();
    ProgramOptions o;
    o.messages = &msg;
    if (!realDialog) o.dialog = &dialog;
    o.workDir = dir.path();
    program = std::make_unique<Program>(o);
    program->start();
    Pump();
    msg.clear();
  }
  ~Files() {
    program.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  App& app() { return program->app; }
  QWidget* open(const char* button, const char* form) {
    auto action = program->buttonAction(button);
    EXPECT_TRUE(action) << button;
    if (action) action();
    Pump();
    return program->window(form);
  }
  void shot(QWidget* w, const char* file) {
    if (const char* d = std::getenv("KELVARO_SCREENSHOTS")) w->grab().save(QString(d) + "/" + file);
  }
  template <class Form>
  void expectNamedWidgets(QWidget* window, Form& form) {
    form.visit([&](const char* name, auto&) {
      auto* w = window->findChild<QWidget*>(name);
      ASSERT_TRUE(w) << name;
      EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
    });
  }

  test::TempDir dir;
  test::MessageRecorder msg;
  test::ScriptedFileDialog dialog;
  std::unique_ptr<Program> program;
};

TEST(FilesWindows, PinWindowStoresAndClearsChoices) {
  Files f;
  QWidget* w = f.open("cmdPinsOn", "frmPin");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Pins");
  EXPECT_EQ(f.msg.texts(), std::vector<std::string>{"A new pinning file has been created"});
  f.expectNamedWidgets(w, f.app().ui.frmPin);
  auto* top = w->findChild<QLabel*>("Label20");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->text(), "TOP");
  auto* pin2 = w->findChild<QComboBox*>("cboPin2");
  ASSERT_TRUE(pin2);
  ASSERT_EQ(pin2->count(), 15);
  EXPECT_EQ(pin2->itemText(4), "cathode");
  pin2->setCurrentIndex(3);
  emit pin2->activated(3);
  Pump();
  EXPECT_EQ(f.app().st.intPin[2], 3);
  f.shot(w, "frmPin.png");
  w->findChild<QPushButton*>("cmdPinsClear")->click();
  Pump();
  EXPECT_EQ(pin2->currentIndex(), 0);
  EXPECT_EQ(f.app().st.intPin[2], 0);
  w->close();
  Pump();
  EXPECT_FALSE(f.app().st.blnPinsForm);
  EXPECT_EQ(f.program->window("frmPin"), nullptr);
}

TEST(FilesWindows, SaveDataExportsTheChosenQuantityAndCloses) {
  Files f;
  auto& mx = f.app().st.mx;
  for (int r = 0; r < 3; ++r) {
    mx(r, 0) = 1;
    mx(r, 2) = 0.25 * r;
  }
  mx(3, 0) = 0;
  QWidget* w = f.open("cmdSave", "frmSaveData");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Save Data");
  f.expectNamedWidgets(w, f.app().ui.frmSaveData);
  auto* ia = w->findChild<QRadioButton*>("Option10");
  auto* is = w->findChild<QRadioButton*>("Option11");
  ASSERT_TRUE(ia && is);
  EXPECT_TRUE(ia->isChecked());
  EXPECT_TRUE(w->findChild<QCheckBox*>("chkAddText")->isChecked());
  is->click();
  Pump();
  EXPECT_FALSE(ia->isChecked());
  f.shot(w, "frmSaveData.png");
  auto path = f.dir.path() / "is.kvd";
  f.dialog.paths.push_back(path.string());
  w->findChild<QPushButton*>("cmdSaveList")->click();
  Pump();
  std::string text = test::ReadFile(path);
  EXPECT_NE(text.find("Is (mA)"), std::string::npos) << text;
  EXPECT_NE(text.find(".5 "), std::string::npos) << text;
  EXPECT_EQ(f.program->window("frmSaveData"), nullptr);
  // Opened again, it starts from "Ia".
  w = f.open("cmdSave", "frmSaveData");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->findChild<QRadioButton*>("Option10")->isChecked());
}

TEST(FilesWindows, SavePlotWritesTheImageUnderTheTitle) {
  Files f;
  QWidget* w = f.open("cmdSavePlot", "frmSavePlot");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Save Plot");
  f.expectNamedWidgets(w, f.app().ui.frmSavePlot);
  EXPECT_EQ(w->findChild<QLabel*>("lblFileName")->text(), "Save As:  Title.bmp");
  f.shot(w, "frmSavePlot.png");
  w->findChild<QPushButton*>("cmdSavePlot2")->click();
  Pump();
  EXPECT_TRUE(f.msg.shown.empty()) << f.msg.shown[0].text;
  QImage saved(QString::fromStdString((f.dir.path() / "Title.bmp").string()));
  EXPECT_EQ(saved.size(), QSize(551, 361));
  EXPECT_EQ(test::ReadFile(f.dir.path() / "Title.bmp").substr(0, 2), "BM");
  EXPECT_EQ(f.program->window("frmSavePlot"), nullptr);
}

TEST(FilesWindows, SavePlotAsWritesTheFormatOfTheEndingAtTheChosenSize) {
  Files f;
  QWidget* w = f.open("cmdSavePlot", "frmSavePlot");
  ASSERT_TRUE(w);
  // The size boxes start at the plot's size; a choice from the list fills them.
  EXPECT_EQ(w->findChild<QLineEdit*>("txtPlotWidth")->text(), "551");
  EXPECT_EQ(w->findChild<QLineEdit*>("txtPlotHeight")->text(), "361");
  auto* sizes = w->findChild<QComboBox*>("cboPlotSize");
  sizes->setCurrentIndex(1);
  emit sizes->activated(1);
  Pump();
  EXPECT_EQ(f.app().ui.frmSavePlot.txtPlotWidth.text, "1600");
  EXPECT_EQ(f.app().ui.frmSavePlot.txtPlotHeight.text, "1000");
  auto png = f.dir.path() / "plot.png";
  f.dialog.paths.push_back(png.string());
  w->findChild<QPushButton*>("cmdSavePlot1")->click();
  Pump();
  EXPECT_TRUE(f.msg.shown.empty()) << f.msg.shown[0].text;
  EXPECT_EQ(f.dialog.filters.back(), kPlotFileFilter);
  EXPECT_EQ(QImage(QString::fromStdString(png.string()), "PNG").size(), QSize(1600, 1000));
  EXPECT_EQ(f.program->window("frmSavePlot"), nullptr);
  // A size that is no size: one warning, nothing written, the window stays.
  w = f.open("cmdSavePlot", "frmSavePlot");
  f.app().ui.frmSavePlot.txtPlotWidth.text = "wide";
  auto svg = f.dir.path() / "plot.svg";
  f.dialog.paths.push_back(svg.string());
  w->findChild<QPushButton*>("cmdSavePlot1")->click();
  Pump();
  ASSERT_EQ(f.msg.shown.size(), 1u);
  EXPECT_NE(f.msg.shown[0].text.find("picture size"), std::string::npos) << f.msg.shown[0].text;
  EXPECT_FALSE(std::filesystem::exists(svg));
  EXPECT_NE(f.program->window("frmSavePlot"), nullptr);
}

TEST(FilesWindows, SavePlotAsWritesTheChosenFilterUnderABareNameAndATypedEndingWins) {
  Files f(true);
  struct Case {
    const char* filter;
    const char* typed;
    const char* written;
    const char* format;  // as the picture reader tells it; "svg" by its text
  } cases[] = {
      {"PNG picture (*.png)", "plot2", "plot2.png", "png"},
      {"SVG drawing (*.svg)", "plot3", "plot3.svg", "svg"},
      {"PDF document (*.pdf)", "plot4", "plot4.pdf", "pdf"},
      {"bitmap (*.bmp)", "plot5", "plot5.bmp", "bmp"},
      {"PNG picture (*.png)", "plot6.bmp", "plot6.bmp", "bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QWidget* w = f.open("cmdSavePlot", "frmSavePlot");
    ASSERT_TRUE(w);
    bool answered = false;
    // The user picks the filter (the dialog tells of it) and types the name.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      d->selectNameFilter(c.filter);
      emit d->filterSelected(c.filter);
      d->selectFile(QString::fromStdString((f.dir.path() / c.typed).string()));
      answered = true;
      static_cast<QDialog*>(d)->accept();  // as the Save button does
    });
    w->findChild<QPushButton*>("cmdSavePlot1")->click();
    Pump();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(f.msg.shown.empty()) << f.msg.shown[0].text;
    const auto path = f.dir.path() / c.written;
    ASSERT_TRUE(std::filesystem::exists(path));
    if (std::string(c.written) != c.typed) {
      EXPECT_FALSE(std::filesystem::exists(f.dir.path() / c.typed));
    }
    const std::string bytes = test::ReadFile(path);
    if (std::string(c.format) == "svg")
      EXPECT_NE(bytes.find("<svg"), std::string::npos);
    else if (std::string(c.format) == "pdf")
      EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    else
      EXPECT_EQ(QImageReader(QString::fromStdString(path.string())).format().toStdString(), c.format);
  }
}

TEST(FilesWindows, SetupButtonsSaveAndOpen) {
  Files f;
  auto path = (f.dir.path() / "s.kvs").string();
  f.app().ui.Form1.txtTitle.text = "kept";
  f.dialog.paths.push_back(path);
  f.program->buttonAction("cmdSaveSetup")();
  f.app().ui.Form1.txtTitle.text = "changed";
  f.dialog.paths.push_back(path);
  f.program->buttonAction("cmdOpenSetup")();
  Pump();
  EXPECT_TRUE(f.msg.shown.empty()) << f.msg.shown[0].text;
  EXPECT_EQ(f.app().ui.Form1.txtTitle.text, "kept");
  EXPECT_EQ(f.program->mainWindow()->findChild<QWidget*>("cmdOpenSetup")->isEnabled(), true);
}

}  // namespace
}  // namespace kelvaro::qt
