// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/qimage_canvas.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "common/text_file.h"

namespace kelvaro::qt {
namespace {

QColor Rgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

Qt::PenStyle PenStyleOf(LineStyle s) {
  switch (s) {
    case LineStyle::Dot: return Qt::DotLine;
    case LineStyle::Dash: return Qt::DashLine;
    case LineStyle::DashDot: return Qt::DashDotLine;
    case LineStyle::Solid: break;
  }
  return Qt::SolidLine;
}

// Points at 96 dots per inch, whatever the screen says, so the picture (and a
// saved bitmap) looks the same everywhere.
int PixelSize(double points) { return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))); }

}  // namespace

QImageCanvas::QImageCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32) {
  image_.fill(Qt::white);
}

QImageCanvas::~QImageCanvas() { finish(); }

QPainter& QImageCanvas::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    if (onChanged) onChanged();
  }
  return *painter_;
}

void QImageCanvas::finish() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

const QImage& QImageCanvas::image() {
  finish();
  return image_;
}

QPointF QImageCanvas::toPixel(double x, double y) const {
  double px = (x - left_) * image_.width() / (right_ - left_);
  double py = (y - top_) * image_.height() / (bottom_ - top_);
  // Far-off points (a value pinned nowhere near the frame) stay drawable.
  auto clampd = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e5, 1e5) : 0.0; };
  return {clampd(px), clampd(py)};
}

void QImageCanvas::clear(std::uint32_t rgb) {
  QPainter& p = painter();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(image_.rect(), Rgb(rgb));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void QImageCanvas::setScale(double left, double top, double right, double bottom) {
  // A scale without extent would divide by zero; keep the one in use.
  if (left == right || top == bottom || !std::isfinite(left + top + right + bottom)) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

void QImageCanvas::line(double x1, double y1, double x2, double y2, std::uint32_t rgb, LineStyle style) {
  QPainter& p = painter();
  QPen pen(Rgb(rgb));
  pen.setWidth(1);
  pen.setStyle(PenStyleOf(style));
  p.setPen(pen);
  p.drawLine(toPixel(x1, y1), toPixel(x2, y2));
}

void QImageCanvas::circle(double x, double y, double r, std::uint32_t outline, std::uint32_t fill) {
  QPainter& p = painter();
  p.setPen(QPen(Rgb(outline), 1));
  p.setBrush(Rgb(fill));
  double rx = std::fabs(r * image_.width() / (right_ - left_));
  if (!std::isfinite(rx)) return;
  p.drawEllipse(toPixel(x, y), rx, rx);
  p.setBrush(Qt::NoBrush);
}

QFont QImageCanvas::resolveFont(const PlotFont& font) {
  QFont f;
  // The Windows fonts the plot names are rare on Linux; a plain sans serif of
  // the same size is the closest look.
  QStringList families{QString::fromStdString(font.name), "DejaVu Sans", "Liberation Sans", "Noto Sans"};
  f.setFamilies(families);
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(PixelSize(font.size));
  f.setBold(font.bold);
  return f;
}

void QImageCanvas::text(double x, double y, const std::string& s, const PlotFont& font, std::uint32_t rgb) {
  QPainter& p = painter();
  if (!fontValid_ || font.name != lastFont_.name || font.size != lastFont_.size || font.bold != lastFont_.bold) {
    font_ = resolveFont(font);
    ascent_ = QFontMetricsF(font_).ascent();
    lastFont_ = font;
    fontValid_ = true;
  }
  p.setFont(font_);
  p.setPen(Rgb(rgb));
  // (x, y) is the upper-left corner of the first character cell.
  QPointF at = toPixel(x, y);
  p.drawText(QPointF(at.x(), at.y() + ascent_), QString::fromStdString(s));
}

bool QImageCanvas::saveBitmap(const std::string& path, std::string& error) {
  finish();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image_.save(&buffer, "BMP")) {
    error = "the picture could not be converted to a bitmap";
    return false;
  }
  return WriteFileAtomically(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

}  // namespace kelvaro::qt
