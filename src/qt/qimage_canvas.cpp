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
QRgb Pixel(std::uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

// On/off runs in pixels of the cosmetic pen styles of the Windows plot this
// picture follows: dots 3/3, dashes 18/6, dash-dot 9/6/3/6.
struct Pattern {
  int runs[4];
  int count;
  int period;
};
const Pattern& PatternOf(LineStyle s) {
  static const Pattern kSolid{{1, 0, 0, 0}, 1, 1};
  static const Pattern kDot{{3, 3, 0, 0}, 2, 6};
  static const Pattern kDash{{18, 6, 0, 0}, 2, 24};
  static const Pattern kDashDot{{9, 6, 3, 6}, 4, 24};
  switch (s) {
    case LineStyle::Dot: return kDot;
    case LineStyle::Dash: return kDash;
    case LineStyle::DashDot: return kDashDot;
    case LineStyle::Solid: break;
  }
  return kSolid;
}

// Whether step i of a line is drawn in the pattern (even runs are on).
bool On(const Pattern& p, int i) {
  if (p.count == 1) return true;
  int k = i % p.period;
  for (int r = 0; r < p.count; ++r) {
    if (k < p.runs[r]) return r % 2 == 0;
    k -= p.runs[r];
  }
  return false;
}

// Clips the segment to the box [x0, x1] x [y0, y1] (Liang-Barsky).
bool Clip(double& ax, double& ay, double& bx, double& by, double x0, double y0, double x1, double y1) {
  double t0 = 0, t1 = 1, dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  double sx = ax, sy = ay;
  ax = sx + t0 * dx;
  ay = sy + t0 * dy;
  bx = sx + t1 * dx;
  by = sy + t1 * dy;
  return true;
}

// Points at 96 dots per inch, whatever the screen says, so the picture (and a
// saved bitmap) looks the same everywhere.
int PixelSize(double points) { return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))); }

}  // namespace

QImageCanvas::QImageCanvas(int width, int height, double dpr) { resize(width, height, dpr); }

void QImageCanvas::resize(int width, int height, double dpr) {
  finish();
  if (!(dpr >= 0.5 && dpr <= 8)) dpr = 1;
  logical_ = QSize(std::max(1, width), std::max(1, height));
  dpr_ = dpr;
  pen_ = std::max(1, static_cast<int>(std::lround(dpr)));
  image_ = QImage(std::max(1, static_cast<int>(std::lround(logical_.width() * dpr))),
                  std::max(1, static_cast<int>(std::lround(logical_.height() * dpr))), QImage::Format_RGB32);
  image_.fill(Qt::white);
  stride_ = static_cast<int>(image_.bytesPerLine() / 4);
  width_ = image_.width();
  height_ = image_.height();
  fontValid_ = false;
  maskRadius_ = -1;
  touch();
}

QImageCanvas::~QImageCanvas() { finish(); }

QPainter& QImageCanvas::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
  }
  touch();
  return *painter_;
}

void QImageCanvas::touch() {
  if (!dirty_) {
    dirty_ = true;
    if (onChanged) onChanged();
  }
}

QRgb* QImageCanvas::pixels() {
  // A painter keeps a pointer to the buffer; bits() may detach it from a copy
  // the window holds, so painting ends first.
  finish();
  touch();
  return reinterpret_cast<QRgb*>(image_.bits());
}

void QImageCanvas::finish() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

const QImage& QImageCanvas::image() {
  finish();
  dirty_ = false;
  return image_;
}

QPointF QImageCanvas::toPixel(double x, double y) const {
  double px = (x - left_) * width_ / (right_ - left_);
  double py = (y - top_) * height_ / (bottom_ - top_);
  // Far-off points (a value pinned nowhere near the frame) stay drawable.
  auto clampd = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e5, 1e5) : 0.0; };
  return {clampd(px), clampd(py)};
}

void QImageCanvas::clear(std::uint32_t rgb) {
  QRgb* px = pixels();
  std::fill(px, px + static_cast<std::ptrdiff_t>(stride_) * height_, Pixel(rgb));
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
  QPointF a = toPixel(x1, y1), b = toPixel(x2, y2);
  double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
  if (!Clip(ax, ay, bx, by, -1, -1, width_, height_)) return;
  QRgb* px = pixels();
  const QRgb c = Pixel(rgb);
  const Pattern& pat = PatternOf(style);
  // Bresenham over the pixels the segment's end points fall in; both ends
  // are drawn.
  int x = static_cast<int>(std::floor(ax)), y = static_cast<int>(std::floor(ay));
  const int xe = static_cast<int>(std::floor(bx)), ye = static_cast<int>(std::floor(by));
  const int dx = std::abs(xe - x), dy = -std::abs(ye - y);
  const int sx = x < xe ? 1 : -1, sy = y < ye ? 1 : -1;
  int err = dx + dy;
  for (int i = 0;; ++i) {
    if (On(pat, i / pen_)) dot(px, x, y, c);
    if (x == xe && y == ye) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void QImageCanvas::circle(double x, double y, double r, std::uint32_t outline, std::uint32_t fill) {
  const double rx = std::fabs(r * width_ / (right_ - left_));
  if (!std::isfinite(rx) || rx > 4 * (width_ + height_)) return;
  const QPointF c = toPixel(x, y);
  QRgb* px = pixels();
  const QRgb o = Pixel(outline), f = Pixel(fill);
  // The disc is centred on the pixel the centre falls in, so one mask serves
  // every marker of a size: pixels whose centre lies within r + 1/2, the
  // outer ring of them (one line wide) the outline.
  if (rx != maskRadius_) {
    mask_.clear();
    const double outer = rx + 0.5, inner = outer - pen_;
    const int n = static_cast<int>(std::ceil(outer));
    for (int j = -n; j <= n; ++j)
      for (int i = -n; i <= n; ++i) {
        const double d2 = double(i) * i + double(j) * j;
        if (d2 <= outer * outer) mask_.push_back({i, j, !(inner > 0 && d2 <= inner * inner)});
      }
    maskRadius_ = rx;
  }
  const int cx = static_cast<int>(std::floor(c.x())), cy = static_cast<int>(std::floor(c.y()));
  for (const MaskPixel& m : mask_) plot(px, cx + m.dx, cy + m.dy, m.outline ? o : f);
}

QFont QImageCanvas::resolveFont(const PlotFont& font) {
  QFont f;
  // The Windows fonts the plot names are rare on Linux; a condensed sans serif
  // of the same pixel size comes closest and keeps the margin labels inside
  // the picture.
  QStringList families{QString::fromStdString(font.name), "DejaVu Sans Condensed", "DejaVu Sans",
                       "Liberation Sans Narrow", "Liberation Sans", "Noto Sans"};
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
    if (dpr_ != 1) font_.setPixelSize(std::max(1, static_cast<int>(std::lround(font_.pixelSize() * dpr_))));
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

double QImageCanvas::textWidth(const std::string& s, const PlotFont& font) {
  const double px = QFontMetricsF(resolveFont(font)).horizontalAdvance(QString::fromStdString(s));
  return px * std::fabs(right_ - left_) / width_;
}

bool QImageCanvas::saveBitmap(const std::string& path, std::string& error) {
  finish();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A name ending in ".png" gets a real PNG; everything else the bitmap.
  const bool png = QString::fromStdString(path).endsWith(".png", Qt::CaseInsensitive);
  if (!image_.save(&buffer, png ? "PNG" : "BMP")) {
    error = png ? "the picture could not be converted to PNG" : "the picture could not be converted to a bitmap";
    return false;
  }
  return WriteFileAtomically(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

}  // namespace kelvaro::qt
