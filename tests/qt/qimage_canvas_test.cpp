// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "graph/draw_picture.h"
#include "qt/qimage_canvas.h"
#include "windows/startup.h"
#include "support/family_fixture.h"
#include "support/fakes.h"
#include "qt_app.h"
#include "windows/graph_window_logic.h"

namespace kelvaro::qt {
namespace {

bool IsWhite(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); }

// Bounding box of everything that is not white.
QRect Ink(const QImage& img) {
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!IsWhite(img, x, y)) {
        x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y);
      }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

struct CanvasFixture : ::testing::Test {
  void SetUp() override {
    test_support::Qapp();
    canvas.clear(kWhite);
    canvas.setScale(-200, 1200, 1300, -200);
  }
  QImageCanvas canvas;
};

TEST_F(CanvasFixture, UserCoordinatesMapOntoThePictureBox) {
  EXPECT_EQ(canvas.image().size(), QSize(551, 361));
  // The plot square 0..1000 spans pixels 73.5..440.8 across and 51.6..309.4 down.
  canvas.line(0, 0, 1000, 0, kBlack, LineStyle::Solid);
  canvas.line(0, 0, 0, 1000, kRed, LineStyle::Solid);
  QImage img = canvas.image();
  QRect ink = Ink(img);
  EXPECT_NEAR(ink.left(), 73.5, 1.5);
  EXPECT_NEAR(ink.right(), 440.8, 1.5);
  EXPECT_NEAR(ink.top(), 51.6, 1.5);
  EXPECT_NEAR(ink.bottom(), 309.4, 1.5);
  EXPECT_EQ(img.pixel(250, ink.bottom()), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(ink.left(), 180), qRgb(255, 0, 0));
}

TEST_F(CanvasFixture, PictureStaysUntilCleared) {
  canvas.line(0, 500, 1000, 500, kBlue, LineStyle::Solid);
  QImage first = canvas.image();
  canvas.line(500, 0, 500, 1000, kGreen, LineStyle::Solid);
  QImage both = canvas.image();
  EXPECT_EQ(Ink(both).width(), Ink(first).width());
  EXPECT_GT(Ink(both).height(), Ink(first).height());
  canvas.clear(kWhite);
  EXPECT_TRUE(Ink(canvas.image()).isNull());
}

TEST_F(CanvasFixture, LineStylesLeaveGapsButSolidDoesNot) {
  struct Case {
    LineStyle style;
    bool gaps;
  };
  for (Case c : {Case{LineStyle::Solid, false}, {LineStyle::Dot, true}, {LineStyle::Dash, true},
                 {LineStyle::DashDot, true}}) {
    canvas.clear(kWhite);
    canvas.line(0, 500, 1000, 500, kBlack, c.style);
    QImage img = canvas.image();
    QRect ink = Ink(img);
    ASSERT_FALSE(ink.isNull());
    int white = 0;
    for (int x = ink.left(); x <= ink.right(); ++x) white += IsWhite(img, x, ink.top());
    EXPECT_EQ(white > 0, c.gaps) << static_cast<int>(c.style);
  }
}

TEST_F(CanvasFixture, CircleIsFilledWithItsOutline) {
  canvas.circle(500, 500, 20, kBlack, kRed);  // 20 x units = 7.3 px
  QImage img = canvas.image();
  QRect ink = Ink(img);
  EXPECT_NEAR(ink.width(), 2 * 7.3, 2);
  EXPECT_NEAR(ink.height(), 2 * 7.3, 2);
  EXPECT_EQ(img.pixel(ink.center()), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(ink.left(), ink.center().y()), qRgb(0, 0, 0));
}

TEST_F(CanvasFixture, TextHangsDownAndRightFromItsPosition) {
  PlotFont font;
  canvas.text(0, 1000, "Ia (mA)", font, kBlack);
  QImage img = canvas.image();
  QRect ink = Ink(img);
  ASSERT_FALSE(ink.isNull());
  // (0, 1000) is pixel (73.5, 51.6): the glyphs start right of and below it.
  EXPECT_GE(ink.left(), 73);
  EXPECT_LE(ink.left(), 77);
  EXPECT_GE(ink.top(), 51);
  EXPECT_LE(ink.top(), 56);
  EXPECT_LT(ink.height(), 16);
  EXPECT_GT(ink.width(), 25);
}

TEST_F(CanvasFixture, MissingWindowsFontsFallBackToASansSerif) {
  for (const char* name : {"MS Sans Serif", "Comic Sans Ms"}) {
    QFontInfo info(QImageCanvas::resolveFont(PlotFont{name, 8.25, false}));
    EXPECT_FALSE(info.family().contains("Serif") && !info.family().contains("Sans")) << info.family().toStdString();
    EXPECT_EQ(info.pixelSize(), 11) << name;
  }
  QFontInfo bold(QImageCanvas::resolveFont(PlotFont{"MS Sans Serif", 12, true}));
  EXPECT_TRUE(bold.bold());
  EXPECT_EQ(bold.pixelSize(), 16);
}

TEST_F(CanvasFixture, SavesAWindowsBitmapAndReportsFailure) {
  test::TempDir dir;
  canvas.circle(500, 500, 20, kBlack, kRed);
  std::string error;
  auto path = (dir.path() / "plot.bmp").string();
  ASSERT_TRUE(canvas.saveBitmap(path, error)) << error;
  std::string bytes = test::ReadFile(path);
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  auto u16 = [&](int at) { return (unsigned char)bytes[at] | (unsigned char)bytes[at + 1] << 8; };
  EXPECT_EQ(u16(28), 24);  // plain 24-bit colour
  EXPECT_EQ(u16(30), 0);   // uncompressed
  QImage back(QString::fromStdString(path), "BMP");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), QSize(551, 361));
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), canvas.image().convertToFormat(QImage::Format_RGB32));
  EXPECT_FALSE(canvas.saveBitmap((dir.path() / "no-such-folder" / "plot.bmp").string(), error));
  EXPECT_FALSE(error.empty());
  // Under a ".png" name the picture is a real PNG of the same image.
  auto png = (dir.path() / "plot1.PNG").string();
  ASSERT_TRUE(canvas.saveBitmap(png, error)) << error;
  EXPECT_EQ(test::ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  QImage backPng(QString::fromStdString(png), "PNG");
  EXPECT_EQ(backPng.convertToFormat(QImage::Format_RGB32), canvas.image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(CanvasFixture, TellsTheWindowWhenANewPictureStarts) {
  int changes = 0;
  canvas.onChanged = [&] { ++changes; };
  canvas.image();
  canvas.line(0, 0, 10, 10, kBlack, LineStyle::Solid);
  canvas.line(0, 0, 20, 10, kBlack, LineStyle::Solid);
  EXPECT_EQ(changes, 1);
  canvas.image();
  canvas.text(0, 0, "x", PlotFont{}, kBlack);
  EXPECT_EQ(changes, 2);
}

// Everything a picture may hold, in two arrangements: grid runs, a dashed
// diagonal leaving the picture, markers cut by its edge, text running off it.
void DrawFirst(QImageCanvas& c) {
  c.setScale(-200, 1200, 1300, -200);
  for (int i = 0; i <= 10; ++i) {
    c.line(i * 100, 0, i * 100, 1000, kGreen, LineStyle::Solid);
    c.line(0, i * 100, 1000, i * 100, kGreen, LineStyle::Solid);
  }
  c.line(-300, -300, 1500, 1400, kRed, LineStyle::DashDot);
  c.circle(-200, 1200, 40, kBlack, kRed);
  c.circle(600, 300, 15, kBlue, kWhite);
  c.text(1100, 1150, "Kelvaro V6.1 with a long title", PlotFont{}, kBlue);
  c.text(-190, 500, "Ia (mA)", PlotFont{"MS Sans Serif", 12, true}, kBlack);
}
void DrawSecond(QImageCanvas& c) {
  c.setScale(-100, 1100, 1200, -100);
  c.line(0, 0, 1000, 1000, kBlack, LineStyle::Solid);
  c.circle(300, 700, 25, kRed, kGreen);
  c.text(400, 50, "Va (V)", PlotFont{}, kBlack);
}

// Clearing wipes only what was drawn; a redraw over an old picture must still
// come out exactly as on a new canvas, and a copy taken of the old picture
// (an export, a saved file) must stay as it was.
TEST(CanvasRedraw, RedrawOverAnOldPictureEqualsAFreshOne) {
  test_support::Qapp();
  struct Case {
    int w, h;
    double dpr;
  };
  for (Case k : {Case{551, 361, 1}, {551, 361, 2}, {1600, 1000, 2}}) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " at " << k.dpr);
    QImageCanvas fresh(k.w, k.h, k.dpr);
    DrawSecond(fresh);
    const QImage expected = fresh.image().copy();
    QImageCanvas first(k.w, k.h, k.dpr);
    DrawFirst(first);
    const QImage firstPicture = first.image().copy();

    QImageCanvas c(k.w, k.h, k.dpr);
    DrawFirst(c);
    const QImage held = c.image();
    c.clear(kWhite);
    DrawSecond(c);
    EXPECT_TRUE(c.image() == expected);
    EXPECT_TRUE(held == firstPicture);

    // Through another ground colour and back.
    c.clear(kBlack);
    EXPECT_EQ(c.image().pixel(k.w / 2, k.h / 2), qRgb(0, 0, 0));
    c.clear(kWhite);
    DrawSecond(c);
    EXPECT_TRUE(c.image() == expected);
    c.clear(kWhite);
    EXPECT_TRUE(Ink(c.image()).isNull());
  }
}

TEST(CanvasRedraw, TextWidthIsTheSameAtAnyPixelRatio) {
  test_support::Qapp();
  QImageCanvas one(551, 361, 1), two(551, 361, 2);
  for (QImageCanvas* c : {&one, &two}) c->setScale(-200, 1200, 1300, -200);
  const PlotFont font;
  const double unitsPerPixel = 1500.0 / 551;
  const double w1 = one.textWidth("Anode Voltage (V)", font), w2 = two.textWidth("Anode Voltage (V)", font);
  EXPECT_GT(w1, 40 * unitsPerPixel);
  EXPECT_NEAR(w2, w1, 2 * unitsPerPixel);
}

// On a large picture the tick labels stay as near the frame as on the
// default one, instead of drifting out into the margins.
TEST(PlotAtAnySize, TickLabelsKeepTheirDistanceFromTheFrame) {
  test_support::Qapp();
  struct Gaps {
    int left, below;
  };
  auto gapsAt = [](int w, int h) {
    test::TestApp t;
    QImageCanvas canvas(w, h, 1);
    t.app.sv.canvas = &canvas;
    StartUp(t.app);
    test::FillFamily(t.app, test::Family{});
    RedrawPlot(t.app);
    const QImage img = canvas.image().convertToFormat(QImage::Format_RGB32);
    // The frame's left and lower edges (user x = 0, y = 0).
    const int frameX = static_cast<int>(200.0 / 1500 * w), frameTop = static_cast<int>(200.0 / 1400 * h);
    const int frameBottom = static_cast<int>(1200.0 / 1400 * h);
    int labelsRight = -1, labelsTop = -1;
    for (int y = frameTop + 2; y < frameBottom - 2; ++y)
      for (int x = 0; x < frameX - 4; ++x)
        if (!IsWhite(img, x, y)) labelsRight = std::max(labelsRight, x);
    // The label of the first tick, below the frame's corner.
    for (int y = frameBottom + 20; y > frameBottom + 3; --y)
      for (int x = frameX - 10; x < frameX + 10; ++x)
        if (!IsWhite(img, x, y)) labelsTop = y;
    return Gaps{frameX - labelsRight, labelsTop - frameBottom};
  };
  const Gaps design = gapsAt(551, 361), large = gapsAt(1600, 1000);
  ASSERT_GT(design.left, 0);
  ASSERT_GT(design.below, 0);
  EXPECT_NEAR(large.left, design.left, 2);
  EXPECT_NEAR(large.below, design.below, 2);
}

// A family of anode curves drawn through the whole pipeline, compared with a
// reviewed picture. KELVARO_UPDATE_REFERENCE=1 writes the picture anew.
TEST(PlotReference, FamilyOfAnodeCurvesLooksAsReviewed) {
  test_support::Qapp();
  // In the plot's own palette and in the classic colours, each against a
  // picture looked at and kept.
  for (const bool classic : {false, true}) {
    SCOPED_TRACE(classic ? "classic colours" : "own palette");
    test::TestApp t;
    QImageCanvas canvas;
    t.app.sv.canvas = &canvas;
    StartUp(t.app);
    test::FillFamily(t.app, test::Family{});
    auto& f = t.app.ui.Form1;
    f.cboY2Var.listIndex = 3;  // Ia fit
    f.cboY2Scale.listIndex = 3;
    f.cboY2Marker.listIndex = 0;
    f.txtPmax.text = "1";
    f.optTitleOff.value = false;
    f.optTitleGraph.value = true;
    f.txtTitle.text = "Simulated triode";
    t.app.st.graph.dblXmaxLimit = 300;
    t.app.st.graph.blnClassicColors = classic;
    t.app.st.cursor = {500, 250, true};
    t.app.ui.frmDist.window.loaded = true;
    t.app.dist.dblDistVsupply = 300;
    t.app.dist.dblDistRload = 20;
    t.app.dist.dblDistVaMin = 150;
    t.app.dist.dblDistVaMax = 250;
    RedrawPlot(t.app);
    QImage img = canvas.image().convertToFormat(QImage::Format_RGB32);

    auto data = std::filesystem::path(__FILE__).parent_path() / "data";
    auto ref = data / (classic ? "family_plot.png" : "family_plot_palette.png");
    auto outDir = std::filesystem::temp_directory_path();
    img.save(QString::fromStdString((outDir / ("kelvaro_" + ref.filename().string())).string()));
    const char* update = std::getenv("KELVARO_UPDATE_REFERENCE");
    if (update && std::string(update) == "1") {
      std::filesystem::create_directories(data);
      ASSERT_TRUE(img.save(QString::fromStdString(ref.string())));
    }
    QImage expected(QString::fromStdString(ref.string()));
    ASSERT_FALSE(expected.isNull()) << "missing " << ref;
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), img.size());
    // Font rendering may differ by a shade between systems; the lines, markers
    // and layout may not.
    int differing = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        QRgb a = img.pixel(x, y), b = expected.pixel(x, y);
        int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        if (d > 64) ++differing;
      }
    EXPECT_LE(differing, img.width() * img.height() / 200) << "see " << (outDir / ("kelvaro_" + ref.filename().string()));
  }
}

}  // namespace
}  // namespace kelvaro::qt
