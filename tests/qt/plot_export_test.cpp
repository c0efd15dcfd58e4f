// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QXmlStreamReader>
#include <cstdio>
#include <memory>

#include "graph/draw_picture.h"
#include "measure/measurement_record.h"
#include "qt/plot_export.h"
#include "qt/qimage_canvas.h"
#include "windows/startup.h"
#include "support/family_fixture.h"
#include "support/fakes.h"
#include "qt_app.h"
#include "windows/graph_window_logic.h"

namespace kelvaro::qt {
namespace {

struct PlotExport : ::testing::Test {
  void SetUp() override {
    test_support::Qapp();
    t.app.sv.canvas = &screen;
    StartUp(t.app);
    test::FillFamily(t.app, test::Family{});
    // The counts below look for the classic red and blue curves.
    t.app.st.graph.blnClassicColors = true;
    RedrawPlot(t.app);
  }
  std::string path(const char* name) const { return (t.dir.path() / name).string(); }
  test::TestApp t;
  QImageCanvas screen;
};

int CountColour(const QImage& img, QRgb c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
  return n;
}

TEST_F(PlotExport, PngHasTheChosenSizeAndTheCurvesWithoutTouchingTheScreen) {
  const QImage before = screen.image().copy();
  const auto xmax = t.app.st.graph.dblXmax, y1max = t.app.st.graph.dblY1max;
  std::string error;
  ASSERT_TRUE(ExportPlot(t.app, path("plot.png"), QSize(1600, 1000), error)) << error;
  QImage png(QString::fromStdString(path("plot.png")), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), QSize(1600, 1000));
  png = png.convertToFormat(QImage::Format_RGB32);
  // Curve 2 is red, curve 4 blue; the markers keep their screen size, so the
  // larger picture has a few times the ink of the small one, not 8 times.
  const int redBig = CountColour(png, qRgb(255, 0, 0)), redSmall = CountColour(before, qRgb(255, 0, 0));
  EXPECT_GT(CountColour(png, qRgb(0, 0, 255)), 0);
  EXPECT_GT(redBig, redSmall);
  EXPECT_LT(redBig, 6 * redSmall);
  // The window's canvas, picture and scales are as they were.
  EXPECT_EQ(t.app.sv.canvas, &screen);
  EXPECT_EQ(screen.image(), before);
  EXPECT_EQ(t.app.st.graph.dblXmax, xmax);
  EXPECT_EQ(t.app.st.graph.dblY1max, y1max);
}

TEST_F(PlotExport, SvgParsesAndKeepsCurvesAsPathsAndTextAsText) {
  std::string error;
  ASSERT_TRUE(ExportPlot(t.app, path("plot.svg"), QSize(1600, 1000), error)) << error;
  QXmlStreamReader xml(QByteArray::fromStdString(test::ReadFile(path("plot.svg"))));
  int redPaths = 0, bluePaths = 0;
  bool logo = false;
  QString viewBox, width;
  QString stroke;  // QSvgGenerator puts the pen on the enclosing <g>
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == u"svg") {
      viewBox = a.value("viewBox").toString();
      width = a.value("width").toString();
    } else if (xml.name() == u"g" && a.hasAttribute("stroke")) {
      stroke = a.value("stroke").toString();
    } else if (xml.name() == u"path") {
      redPaths += stroke == "#ff0000";
      bluePaths += stroke == "#0000ff";
    } else if (xml.name() == u"text") {
      logo = logo || xml.readElementText(QXmlStreamReader::IncludeChildElements).contains("Kelvaro V6.1");
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(viewBox, "0 0 1600 1000");
  EXPECT_EQ(width, "423.333mm");  // 1600 pixels at 96 dpi
  // 30 segments per curve.
  EXPECT_GE(redPaths, 30);
  EXPECT_GE(bluePaths, 30);
  EXPECT_TRUE(logo);
}

std::string Shell(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p.get())) out += buf;
  return out;
}

TEST_F(PlotExport, PdfIsOnePageOfTheChosenSize) {
  if (Shell("command -v pdfinfo").empty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  struct Case {
    QSize size;
    const char* pageSize;
  };
  // Pixels at 96 dpi, to the nearest point: 1600 x 1000 is 1200 x 750 pt;
  // 1123 x 794 is A4 landscape.
  for (Case c : {Case{{1600, 1000}, "1200 x 750 pts"}, Case{{1123, 794}, "842 x 596 pts (A4)"}}) {
    std::string error;
    ASSERT_TRUE(ExportPlot(t.app, path("plot.pdf"), c.size, error)) << error;
    const std::string info = Shell("pdfinfo '" + path("plot.pdf") + "'");
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find(std::string("Page size:       ") + c.pageSize), std::string::npos) << info;
  }
}

// A HiDPI picture is the same picture: scaled down to 1x it matches the 1x
// one but for edge shading, its one-pixel lines are whole device pixels.
TEST_F(PlotExport, TwiceThePixelRatioIsTheSamePictureSharper) {
  const QImage one = RenderPlot(t.app, DefaultPlotSize()).convertToFormat(QImage::Format_RGB32);
  QImage two = RenderPlot(t.app, DefaultPlotSize(), 2.0);
  EXPECT_EQ(two.size(), DefaultPlotSize() * 2);
  EXPECT_EQ(two.devicePixelRatio(), 2.0);
  two = two.convertToFormat(QImage::Format_RGB32);
  const QImage down = two.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  int differing = 0;
  for (int y = 0; y < one.height(); ++y)
    for (int x = 0; x < one.width(); ++x) {
      QRgb a = one.pixel(x, y), b = down.pixel(x, y);
      differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b))}) > 128;
    }
  EXPECT_LE(differing, one.width() * one.height() / 100);
  // The frame's left edge: two device pixels of pure black, none grey.
  const int row = two.height() / 2;
  int black = 0, grey = 0;
  for (int x = 120; x < 170; ++x) {
    const QRgb p = two.pixel(x, row);
    black += p == qRgb(0, 0, 0);
    grey += p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255) && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
  }
  EXPECT_EQ(black, 2);
  EXPECT_EQ(grey, 0);
}

// A sweep draws each new point onto the kept picture; the picture it ends
// with is the one a full redraw gives, and a new curve, legend entry or
// rescale still draws it all.
// The window's canvas, counting the pictures begun from white.
struct CountingCanvas : QImageCanvas {
  void clear(std::uint32_t rgb) override {
    ++clears;
    QImageCanvas::clear(rgb);
  }
  int clears = 0;
};

TEST(SweepPicture, PointByPointEndsAsTheFullPicture) {
  test_support::Qapp();
  // Y1 alone ends exactly as the full picture. With Y2 from the same block,
  // where a Y1 and a Y2 curve cross the one drawn later is on top (filled
  // markers here, so a crossing shows as a colour, not as white).
  // The crossing case keeps to the classic colours, where every curve has the
  // filled marker chosen (the plot's own palette gives each curve another,
  // some of them open).
  struct Case {
    int y2Var, y1Marker;
    bool exact, classic;
  };
  for (Case c : {Case{0, 1, true, false}, Case{2, 2, false, true}}) {
    test::TestApp t;
    CountingCanvas screen;
    t.app.sv.canvas = &screen;
    StartUp(t.app);
    auto& f = t.app.ui.Form1;
    f.cboY1Scale.listIndex = 1;  // Manual: no rescale while the curves grow
    f.cboY1Marker.listIndex = c.y1Marker;
    f.cboY2Var.listIndex = c.y2Var;
    f.cboY2Scale.listIndex = 3;
    test::Family fam;
    test::FillFamily(t.app, fam);
    t.app.st.graph.dblY1max = 20;
    t.app.st.graph.blnClassicColors = c.classic;
    auto& mx = t.app.st.mx;
    const int rows = fam.curves * fam.points;
    std::vector<double> markers(rows);
    for (int r = 0; r < rows; ++r) markers[r] = mx(r, 0);
    for (int r = 0; r < rows; ++r) mx(r, 0) = -markers[r];  // pending
    t.app.st.intMeasStat = kMeasuring;
    screen.clears = 0;
    for (int r = 0; r < rows; ++r) {
      mx(r, 0) = markers[r];
      RedrawPlot(t.app);
    }
    // Only the first two points of a curve (a new curve, then its legend
    // entry) need the whole picture.
    EXPECT_EQ(screen.clears, 2 * fam.curves);
    const QImage incremental = screen.image().copy();
    // The same state drawn in full (after the sweep the curves' labels join
    // the picture).
    ForgetPicture(t.app);
    RedrawPlot(t.app);
    EXPECT_EQ(screen.clears, 2 * fam.curves + 1);
    const QImage whole = screen.image();
    int moved = 0, recoloured = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x) {
        const QRgb p = whole.pixel(x, y), q = incremental.pixel(x, y);
        if (p != q) (p == qRgb(255, 255, 255) || q == qRgb(255, 255, 255) ? moved : recoloured)++;
      }
    EXPECT_EQ(moved, 0) << c.y2Var;
    if (c.exact) {
      EXPECT_EQ(recoloured, 0);
    } else {
      EXPECT_LE(recoloured, 200);
    }
    // A rescale mid-sweep is a new picture.
    mx(rows - 1, 0) = -markers[rows - 1];
    RedrawPlot(t.app);
    t.app.st.graph.dblY1max = 30;
    UpdateGraphFields(t.app);
    mx(rows - 1, 0) = markers[rows - 1];
    const int before = screen.clears;
    RedrawPlot(t.app);
    EXPECT_EQ(screen.clears, before + 1);
  }
}

TEST_F(PlotExport, RefusesUnknownEndingsAndSizesAndKeepsTheOldFile) {
  std::string error;
  ASSERT_TRUE(ExportPlot(t.app, path("keep.png"), QSize(200, 100), error)) << error;
  const std::string old = test::ReadFile(path("keep.png"));
  for (QSize bad : {QSize(0, 100), QSize(100, -1), QSize(100000, 100)}) {
    error.clear();
    EXPECT_FALSE(ExportPlot(t.app, path("keep.png"), bad, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(ExportPlot(t.app, path("plot.jpeg"), QSize(200, 100), error));
  EXPECT_FALSE(ExportPlot(t.app, (t.dir.path() / "missing" / "plot.svg").string(), QSize(200, 100), error));
  EXPECT_EQ(test::ReadFile(path("keep.png")), old);
  EXPECT_EQ(PlotFormatOfPath("A.PDF"), PlotFormat::Pdf);
  EXPECT_EQ(PlotFormatOfPath("dir.svg/plot"), std::nullopt);
}

}  // namespace
}  // namespace kelvaro::qt
