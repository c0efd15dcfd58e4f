// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/plot_export.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/file_writer.h"
#include "files/plot_save.h"
#include "graph/draw_picture.h"
#include "qt/painter_canvas.h"
#include "qt/qimage_canvas.h"
#include "windows/graph_window_logic.h"

namespace kelvaro::qt {
namespace {

// Points the program's canvas at another surface for one picture.
class CanvasSwap {
 public:
  CanvasSwap(App& app, PlotCanvas& canvas) : app_(app), saved_(app.sv.canvas) { app.sv.canvas = &canvas; }
  // Also runs when painting throws. The swapped-in canvas is a local of the caller, so
  // app.sv.canvas must not go on pointing at it.
  ~CanvasSwap() { app_.sv.canvas = saved_; }
  CanvasSwap(const CanvasSwap&) = delete;
  CanvasSwap& operator=(const CanvasSwap&) = delete;

 private:
  App& app_;
  PlotCanvas* saved_;
};

// A picture is a fresh one: whatever "Keep Plot" piled up on the screen is
// not part of an export.
void PaintFresh(App& app, PlotCanvas& canvas) {
  CanvasSwap swap(app, canvas);
  canvas.clear(kWhite);
  // Left, top, right and bottom in plot units, with y growing upwards: 1500 units across, 1400
  // down. On a 1500 x 1400 picture the point (0, 0) lands 200 pixels from the left and 1200 from
  // the top.
  canvas.setScale(-200, 1200, 1300, -200);
  TakePlotContext(app);
  PaintPicture(app);
}

// The encoded picture as it stands, not copied (a poster-sized bitmap is
// hundreds of megabytes).
std::string_view Bytes(const QByteArray& b) { return {b.constData(), static_cast<std::size_t>(b.size())}; }

}  // namespace

std::optional<PlotFormat> PlotFormatOfPath(const std::string& path) {
  auto dot = path.find_last_of('.');
  // A separator after the last dot means the dot belongs to a folder: "runs.v2/curve" has no
  // ending. A name that ends in a dot passes here with an empty ending and matches no format
  // below.
  if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return std::nullopt;
  std::string ext = path.substr(dot + 1);
  // tolower is undefined for negative values other than EOF, and bytes of non-ASCII names are
  // negative where char is signed, hence the unsigned char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "png") return PlotFormat::Png;
  if (ext == "svg") return PlotFormat::Svg;
  if (ext == "pdf") return PlotFormat::Pdf;
  if (ext == "bmp") return PlotFormat::Bmp;
  return std::nullopt;
}

QSize DefaultPlotSize() { return {QImageCanvas::kWidth, QImageCanvas::kHeight}; }

QImage RenderPlot(App& app, QSize size, double dpr) {
  QImageCanvas canvas(size.width(), size.height(), dpr);
  PaintFresh(app, canvas);
  QImage img = canvas.image();
  // The pixels already number size times dpr; the ratio tells Qt to show them at the logical size,
  // so 1600 x 1000 pixels at dpr 2 cover 800 x 500.
  img.setDevicePixelRatio(dpr);
  return img;
}

void PaintPlot(App& app, QPainter& painter, QSizeF size, double unit) {
  PainterCanvas canvas(painter, size, unit);
  PaintFresh(app, canvas);
}

bool ExportPlot(App& app, const std::string& path, QSize size, std::string& error) {
  auto format = PlotFormatOfPath(path);
  if (!format) {
    error = "the file name must end in .png, .svg, .pdf or .bmp";
    return false;
  }
  return ExportPlot(app, path, *format, size, error);
}

bool ExportPlot(App& app, const std::string& path, PlotFormat format, QSize size, std::string& error) {
  // Large enough for a poster, small enough that a typing slip cannot ask
  // for gigabytes.
  if (std::string why = PlotSizeProblem(size.width(), size.height()); !why.empty()) {
    error = why;
    return false;
  }
  // The picture is encoded in memory first, so a failed encoding returns before the file at path
  // is touched.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  switch (format) {
    case PlotFormat::Png:
    case PlotFormat::Bmp: {
      QImage img = RenderPlot(app, size);
      if (!img.save(&buffer, format == PlotFormat::Png ? "PNG" : "BMP")) {
        error = "the picture could not be encoded";
        return false;
      }
      break;
    }
    case PlotFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(size);
      // A view box equal to the size makes one painter unit one picture pixel, as the unit of 1.0
      // passed to PaintPlot expects.
      svg.setViewBox(QRect(QPoint(0, 0), size));
      svg.setResolution(96);
      svg.setTitle(QString::fromStdString(app.st.graph.strTitle));
      svg.setDescription("Kelvaro V6.1 plot");
      QPainter p;
      if (!p.begin(&svg)) {
        error = "the SVG picture could not be started";
        return false;
      }
      PaintPlot(app, p, QSizeF(size), 1.0);
      p.end();
      break;
    }
    case PlotFormat::Pdf: {
      QPdfWriter pdf(&buffer);
      pdf.setResolution(96);
      pdf.setCreator("Kelvaro V6.1");
      pdf.setTitle(QString::fromStdString(app.st.graph.strTitle));
      // One page of the picture's size: pixels at 96 dpi are 3/4 pt (a page
      // size is kept in whole points).
      QPageSize page(QSize(static_cast<int>(std::lround(size.width() * 0.75)),
                           static_cast<int>(std::lround(size.height() * 0.75))),
                     QString(), QPageSize::FuzzyMatch);
      // Portrait keeps the sides as given, for wide pictures too; Landscape would turn 1200 x 750
      // pt into 750 x 1200. With zero margins the painter's origin is the corner of the page.
      pdf.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
      QPainter p;
      if (!p.begin(&pdf)) {
        error = "the PDF document could not be started";
        return false;
      }
      PaintPlot(app, p, QSizeF(size), 1.0);
      p.end();
      break;
    }
  }
  // The painters have ended by now, which matters because the SVG and PDF writers put out the rest
  // of their document when painting ends.
  buffer.close();
  return WriteFileAtomically(path, Bytes(bytes), error);
}

}  // namespace kelvaro::qt
