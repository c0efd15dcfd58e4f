// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/qimage_canvas.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef __linux__
#include <sys/mman.h>
#endif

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

// A picture of w x h pixels. A large one (a maximised window on a HiDPI
// screen is 25 MB) lies on huge pages where the system offers them: the lines
// and markers of a redraw reach all over it, and with small pages nearly
// every image line of a vertical line is a page of its own.
QImage PictureBuffer(int w, int h) {
#ifdef __linux__
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  if (bytes >= 4 * kHuge) {
    const std::size_t size = (bytes + kHuge - 1) / kHuge * kHuge;
    void* p = std::aligned_alloc(kHuge, size);
    if (p) {
      madvise(p, size, MADV_HUGEPAGE);  // a hint; refused, small pages serve
      return QImage(static_cast<uchar*>(p), w, h, w * 4, QImage::Format_RGB32, [](void* q) { std::free(q); }, p);
    }
  }
#endif
  return QImage(w, h, QImage::Format_RGB32);
}

void Fill(QRgb* p, std::size_t n, QRgb c) {
  const auto b = static_cast<unsigned char>(c & 0xFF);
  if (c == 0x01010101u * b)
    std::memset(p, b, n * sizeof(QRgb));
  else
    std::fill(p, p + n, c);
}

}  // namespace

QImageCanvas::QImageCanvas(int width, int height, double dpr) { resize(width, height, dpr); }

void QImageCanvas::resize(int width, int height, double dpr) {
  finish();
  if (!(dpr >= 0.5 && dpr <= 8)) dpr = 1;
  logical_ = QSize(std::max(1, width), std::max(1, height));
  // Fonts and laid-out strings are in device pixels: kept through a change
  // of size, made anew for another pixel ratio.
  if (dpr != dpr_) {
    fonts_.clear();
    texts_.clear();
  }
  dpr_ = dpr;
  pen_ = std::max(1, static_cast<int>(std::lround(dpr)));
  const int w = std::max(1, static_cast<int>(std::lround(logical_.width() * dpr)));
  const int h = std::max(1, static_cast<int>(std::lround(logical_.height() * dpr)));
  image_ = PictureBuffer(w, h);
  image_.fill(Qt::white);
  bits_ = reinterpret_cast<QRgb*>(image_.bits());
  stride_ = static_cast<int>(image_.bytesPerLine() / 4);
  width_ = image_.width();
  height_ = image_.height();
  inkWords_ = (width_ + (64 << kBlockShift) - 1) >> (kBlockShift + 6);
  inked_.assign(static_cast<std::size_t>(inkWords_) * height_, 0);
  ground_ = Pixel(kWhite);
  maskRadius_ = -1;
  damage_ = image_.rect();
  touch();
}

QImageCanvas::~QImageCanvas() { finish(); }

QPainter& QImageCanvas::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    // Painting detaches the picture from any copy still held.
    bits_ = reinterpret_cast<QRgb*>(image_.bits());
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

QRgb* QImageCanvas::writable() {
  // A painter keeps a pointer to the buffer; while a copy of the picture is
  // held (a saved or exported one), writing detaches the buffer, so painting
  // ends first. Otherwise pixels and painting share the one buffer.
  if (!image_.isDetached()) {
    finish();
    bits_ = reinterpret_cast<QRgb*>(image_.bits());
  }
  return bits_;
}

QRgb* QImageCanvas::pixels() {
  QRgb* px = writable();
  touch();
  return px;
}

void QImageCanvas::inkRect(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  for (int y = y0; y <= y1; ++y)
    for (int b = x0 >> kBlockShift; b <= x1 >> kBlockShift; ++b) inkBlock(y, b);
}

void QImageCanvas::finish() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

QRect QImageCanvas::takeDamage() {
  const QRect r = damage_ & image_.rect();
  damage_ = QRect();
  return r;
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
  const QRgb c = Pixel(rgb);
  if (c != ground_) {
    Fill(px, static_cast<std::size_t>(stride_) * height_, c);
    ground_ = c;
  } else {
    // Only the blocks drawn on, runs of them at once.
    for (int y = 0; y < height_; ++y) {
      const std::uint64_t* row = &inked_[static_cast<std::size_t>(y) * inkWords_];
      QRgb* line = px + static_cast<std::ptrdiff_t>(y) * stride_;
      for (int w = 0; w < inkWords_; ++w) {
        for (std::uint64_t bits = row[w]; bits;) {
          const int first = std::countr_zero(bits);
          const int run = std::countr_one(bits >> first);
          bits = first + run >= 64 ? 0 : bits & (~std::uint64_t{0} << (first + run));
          const int x0 = (w * 64 + first) << kBlockShift;
          const int x1 = std::min((w * 64 + first + run) << kBlockShift, width_);
          Fill(line + x0, static_cast<std::size_t>(x1 - x0), c);
        }
      }
    }
  }
  std::fill(inked_.begin(), inked_.end(), 0);
  damage_ = image_.rect();
}

void QImageCanvas::setScale(double left, double top, double right, double bottom) {
  // A scale without extent would divide by zero; keep the one in use.
  if (left == right || top == bottom || !std::isfinite(left + top + right + bottom)) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

void QImageCanvas::span(QRgb* px, int y, int x0, int x1, QRgb c) {
  if (y < 0 || y >= height_) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_ - 1);
  if (x0 > x1) return;
  for (int b = x0 >> kBlockShift; b <= x1 >> kBlockShift; ++b) inkBlock(y, b);
  std::fill(px + static_cast<std::ptrdiff_t>(y) * stride_ + x0, px + static_cast<std::ptrdiff_t>(y) * stride_ + x1 + 1, c);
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
  damage(std::min(x, xe), std::min(y, ye), std::max(x, xe) + pen_ - 1, std::max(y, ye) + pen_ - 1);
  // Solid lines along an axis (the frame, grid and ticks) as runs: the same
  // pixels as their dots, pen_ wide.
  if (pat.count == 1 && (x == xe || y == ye)) {
    const int left = std::min(x, xe), right = std::max(x, xe) + pen_ - 1;
    const int top = std::min(y, ye), bottom = std::max(y, ye) + pen_ - 1;
    for (int r = top; r <= bottom; ++r) span(px, r, left, right, c);
    return;
  }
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
  // outer ring of them (one line wide) the outline. A disc and its inside
  // are one run on each row.
  if (rx != maskRadius_) {
    mask_.clear();
    const double outer = rx + 0.5, inner = outer - pen_;
    const int n = static_cast<int>(std::ceil(outer));
    for (int j = -n; j <= n; ++j) {
      MaskRow row{j, 1, 0, 1, 0};
      for (int i = -n; i <= n; ++i) {
        const double d2 = double(i) * i + double(j) * j;
        if (d2 > outer * outer) continue;
        if (row.x0 > row.x1) row.x0 = i;
        row.x1 = i;
        if (inner > 0 && d2 <= inner * inner) {
          if (row.f0 > row.f1) row.f0 = i;
          row.f1 = i;
        }
      }
      if (row.x0 <= row.x1) mask_.push_back(row);
    }
    maskRadius_ = rx;
  }
  const int cx = static_cast<int>(std::floor(c.x())), cy = static_cast<int>(std::floor(c.y()));
  if (!mask_.empty()) {
    const int n = mask_.back().dy;
    damage(cx - n, cy - n, cx + n, cy + n);
  }
  for (const MaskRow& m : mask_) {
    span(px, cy + m.dy, cx + m.x0, cx + m.x1, o);
    if (m.f0 <= m.f1) span(px, cy + m.dy, cx + m.f0, cx + m.f1, f);
  }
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

const QImageCanvas::FontEntry& QImageCanvas::fontFor(const PlotFont& font) {
  auto [it, added] = fonts_.try_emplace(FontKey{font.name, font.size, font.bold});
  if (added) {
    it->second.font = resolveFont(font);
    if (dpr_ != 1)
      it->second.font.setPixelSize(std::max(1, static_cast<int>(std::lround(it->second.font.pixelSize() * dpr_))));
    it->second.ascent = QFontMetricsF(it->second.font).ascent();
  }
  return it->second;
}

void QImageCanvas::text(double x, double y, const std::string& s, const PlotFont& font, std::uint32_t rgb) {
  QPainter& p = painter();
  const FontEntry& f = fontFor(font);
  // The layout of a string is kept under its font and text: the tick labels,
  // legend and titles of the next redraw are mostly the same strings.
  const QString text = QString::fromStdString(s);
  const QString key = QString::fromStdString(font.name) + QChar(0) + QString::number(font.size) +
                      (font.bold ? QChar('b') : QChar('n')) + QChar(0) + text;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    if (texts_.size() > 4096) texts_.clear();  // a bound for long sessions
    TextEntry e;
    e.layout.setText(text);
    e.layout.setTextFormat(Qt::PlainText);
    e.layout.setPerformanceHint(QStaticText::AggressiveCaching);
    e.layout.prepare(QTransform(), f.font);
    const QFontMetricsF m(f.font);
    // The cell and the glyphs' ink, with a pixel or two for antialiasing.
    QRectF cell(0, 0, m.horizontalAdvance(text), m.height());
    e.ink = cell.united(m.boundingRect(text).translated(0, f.ascent)).adjusted(-2, -2, 2, 2);
    it = texts_.insert(key, e);
  }
  p.setFont(f.font);
  p.setPen(Rgb(rgb));
  // (x, y) is the upper-left corner of the first character cell.
  const QPointF at = toPixel(x, y);
  const QRectF r = it->ink.translated(at);
  const int x0 = static_cast<int>(std::floor(r.left())), y0 = static_cast<int>(std::floor(r.top()));
  const int x1 = static_cast<int>(std::ceil(r.right())), y1 = static_cast<int>(std::ceil(r.bottom()));
  inkRect(x0, y0, x1, y1);
  damage(x0, y0, x1, y1);
  p.drawStaticText(at, it->layout);
}

double QImageCanvas::textWidth(const std::string& s, const PlotFont& font) {
  // Measured in the font as drawn at this pixel ratio, then back to user units.
  const double px = QFontMetricsF(fontFor(font).font).horizontalAdvance(QString::fromStdString(s));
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
  return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

}  // namespace kelvaro::qt
