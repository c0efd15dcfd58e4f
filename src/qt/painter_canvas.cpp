// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/painter_canvas.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

#include "qt/qimage_canvas.h"

namespace kelvaro::qt {
namespace {

QColor Rgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, QSizeF size, double unit) : p_(painter), size_(size), unit_(unit) {
  p_.setRenderHint(QPainter::Antialiasing, true);
  p_.setRenderHint(QPainter::TextAntialiasing, true);
}

QPointF PainterCanvas::toDevice(double x, double y) const {
  double px = (x - left_) * size_.width() / (right_ - left_);
  double py = (y - top_) * size_.height() / (bottom_ - top_);
  auto clampd = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0; };
  return {clampd(px), clampd(py)};
}

void PainterCanvas::clear(std::uint32_t rgb) { p_.fillRect(QRectF(QPointF(0, 0), size_), Rgb(rgb)); }

void PainterCanvas::setScale(double left, double top, double right, double bottom) {
  if (left == right || top == bottom || !std::isfinite(left + top + right + bottom)) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

void PainterCanvas::line(double x1, double y1, double x2, double y2, std::uint32_t rgb, LineStyle style) {
  QPen pen(Rgb(rgb), unit_);
  pen.setCapStyle(Qt::FlatCap);
  // The same on/off runs as the screen picture, in pixels.
  switch (style) {
    case LineStyle::Dot: pen.setDashPattern({3, 3}); break;
    case LineStyle::Dash: pen.setDashPattern({18, 6}); break;
    case LineStyle::DashDot: pen.setDashPattern({9, 6, 3, 6}); break;
    case LineStyle::Solid: break;
  }
  p_.setPen(pen);
  p_.setBrush(Qt::NoBrush);
  // A path, so an SVG keeps every segment as a <path> a reader can pick up.
  QPainterPath path(toDevice(x1, y1));
  path.lineTo(toDevice(x2, y2));
  p_.drawPath(path);
}

void PainterCanvas::circle(double x, double y, double r, std::uint32_t outline, std::uint32_t fill) {
  const double rx = std::fabs(r * size_.width() / (right_ - left_));
  if (!std::isfinite(rx) || rx > 4 * (size_.width() + size_.height())) return;
  p_.setPen(QPen(Rgb(outline), unit_));
  p_.setBrush(Rgb(fill));
  p_.drawEllipse(toDevice(x, y), rx, rx);
  p_.setBrush(Qt::NoBrush);
}

void PainterCanvas::text(double x, double y, const std::string& s, const PlotFont& font, std::uint32_t rgb) {
  if (!fontValid_ || font.name != lastFont_.name || font.size != lastFont_.size || font.bold != lastFont_.bold) {
    font_ = QImageCanvas::resolveFont(font);
    // Pixel sizes at 96 dpi, in the device's units.
    font_.setPixelSize(std::max(1, static_cast<int>(std::lround(font_.pixelSize() * unit_))));
    lastFont_ = font;
    fontValid_ = true;
    p_.setFont(font_);
    ascent_ = QFontMetricsF(font_, p_.device()).ascent();
  }
  p_.setFont(font_);
  p_.setPen(Rgb(rgb));
  QPointF at = toDevice(x, y);
  p_.drawText(QPointF(at.x(), at.y() + ascent_), QString::fromStdString(s));
}

bool PainterCanvas::saveBitmap(const std::string&, std::string& error) {
  error = "a vector picture is not saved as a bitmap";
  return false;
}

PlotCanvas::FigureScale PainterCanvas::figureScale() const {
  return {QImageCanvas::kWidth * unit_ / size_.width(), QImageCanvas::kHeight * unit_ / size_.height()};
}

}  // namespace kelvaro::qt
