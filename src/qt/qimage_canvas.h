// SPDX-License-Identifier: GPL-3.0-or-later
// The plot surface on a QImage: keeps its picture between redraws (so "Keep
// Plot" draws over the old one) and saves it as a Windows bitmap. Lines and
// circles are set pixel by pixel (a redraw after every measured point has a
// few thousand of them); text goes through QPainter, each string laid out
// once and kept. Clearing refills only the blocks of pixels drawn on since
// the last clear: a plot is mostly paper, and at 2x a whole fill was most of
// the time of a redraw.
#pragma once
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/services.h"

namespace kelvaro::qt {

class QImageCanvas : public PlotCanvas {
 public:
  // The size of picScreen: 8265 x 5415 twips at 15 twips a pixel.
  static constexpr int kWidth = 551, kHeight = 361;

  // A picture of width x height pixels at 96 dpi, drawn with `dpr` device
  // pixels to each (2 on a HiDPI screen): text, markers and lines keep their
  // size on the screen, one-pixel lines stay whole device pixels.
  explicit QImageCanvas(int width = kWidth, int height = kHeight, double dpr = 1.0);
  ~QImageCanvas() override;

  void clear(std::uint32_t rgb) override;
  void setScale(double left, double top, double right, double bottom) override;
  void line(double x1, double y1, double x2, double y2, std::uint32_t rgb, LineStyle style) override;
  void circle(double x, double y, double r, std::uint32_t outline, std::uint32_t fill) override;
  void text(double x, double y, const std::string& s, const PlotFont& font, std::uint32_t rgb) override;
  bool saveBitmap(const std::string& path, std::string& error) override;
  double textWidth(const std::string& s, const PlotFont& font) override;
  FigureScale figureScale() const override {
    return {kWidth * dpr_ / width_, kHeight * dpr_ / height_};
  }

  // A new, white picture of another size or pixel ratio.
  void resize(int width, int height, double dpr);
  // The size in pixels at 96 dpi and the device pixels to each.
  QSize logicalSize() const { return logical_; }
  double devicePixelRatio() const { return dpr_; }

  // The picture as it stands; finishes any painting in progress first.
  const QImage& image();
  // Called once when a new picture starts after image() was last taken, so
  // the window knows to repaint.
  std::function<void()> onChanged;
  // The part of the picture changed since the last call, in device pixels
  // (empty when nothing changed): the window repaints only that.
  QRect takeDamage();

  // The font a plot font name is drawn with on this system.
  static QFont resolveFont(const PlotFont& font);

 private:
  // A plot font as this picture draws it: resolved and scaled once.
  struct FontEntry {
    QFont font;
    double ascent = 0;
  };
  // A string laid out in one font, with the box its ink may cover relative
  // to the upper-left corner of its cell, in device pixels.
  struct TextEntry {
    QStaticText layout;
    QRectF ink;
  };
  using FontKey = std::tuple<std::string, double, bool>;

  QPainter& painter();
  const FontEntry& fontFor(const PlotFont& font);
  QPointF toPixel(double x, double y) const;
  void finish();
  // Direct access to the pixels, for as long as no copy of the picture is
  // held (a copy is detached from first, painting ended).
  QRgb* writable();
  // The same for drawing: the window is told a new picture starts.
  QRgb* pixels();
  void touch();
  void plot(QRgb* px, int x, int y, QRgb c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
      inkBlock(y, x >> kBlockShift);
      px[y * stride_ + x] = c;
    }
  }
  // A dot of a one-pixel line: pen_ x pen_ device pixels.
  void dot(QRgb* px, int x, int y, QRgb c) {
    if (pen_ == 1) return plot(px, x, y, c);
    for (int j = 0; j < pen_; ++j)
      for (int i = 0; i < pen_; ++i) plot(px, x + i, y + j, c);
  }
  // Notes that block b of image line y is drawn on.
  void inkBlock(int y, int b) {
    inked_[static_cast<std::size_t>(y) * inkWords_ + (b >> 6)] |= std::uint64_t{1} << (b & 63);
  }
  void inkRect(int x0, int y0, int x1, int y1);
  // Adds pixels x0..x1, y0..y1 to what changed since takeDamage().
  void damage(int x0, int y0, int x1, int y1) { damage_ |= QRect(QPoint(x0, y0), QPoint(x1, y1)); }
  // Pixels x0 .. x1 of image line y in one colour, clipped to the picture.
  void span(QRgb* px, int y, int x0, int x1, QRgb c);
  // Pixels per block of the ink map: 16, one cache line of the picture.
  static constexpr int kBlockShift = 4;

  QImage image_;
  QRgb* bits_ = nullptr;
  QRect damage_;
  std::unique_ptr<QPainter> painter_;
  double left_ = 0, top_ = 0, right_ = 1, bottom_ = 1;
  std::map<FontKey, FontEntry> fonts_;
  QHash<QString, TextEntry> texts_;  // by font and string
  bool dirty_ = false;
  int stride_ = 0;  // pixels per image line
  int width_ = 0, height_ = 0;  // device pixels
  QSize logical_;
  double dpr_ = 1;
  int pen_ = 1;  // device pixels across a one-pixel line
  // A bit for each block of pixels drawn on since the picture was last
  // ground_ all over, inkWords_ words to an image line.
  std::vector<std::uint64_t> inked_;
  int inkWords_ = 0;
  QRgb ground_ = 0;
  // A marker of the last size drawn, row by row: the disc from x0 to x1 in
  // the outline colour, its inside from f0 to f1 (empty when f0 > f1) in the
  // fill colour, relative to the centre pixel.
  struct MaskRow {
    int dy, x0, x1, f0, f1;
  };
  std::vector<MaskRow> mask_;
  double maskRadius_ = -1;
};

}  // namespace kelvaro::qt
