// SPDX-License-Identifier: GPL-3.0-or-later
// The plot surface over a QPainter on any paint device: an SVG or PDF
// generator, a printer, a widget. Lines, circles and text stay vectors; sizes
// are in the device's own units, which the exports make pixels at 96 dpi.
#pragma once
#include <QPainter>
#include <QSizeF>

#include "platform/services.h"

namespace kelvaro::qt {

class PainterCanvas : public PlotCanvas {
 public:
  // Draws through `painter` onto the area (0, 0)..size in the painter's
  // coordinates. `unit` is the size of a pixel at 96 dpi in those coordinates
  // (1 for SVG and PDF written at 96 dpi, more for a printer).
  PainterCanvas(QPainter& painter, QSizeF size, double unit = 1.0);

  void clear(std::uint32_t rgb) override;
  void setScale(double left, double top, double right, double bottom) override;
  void line(double x1, double y1, double x2, double y2, std::uint32_t rgb, LineStyle style) override;
  void circle(double x, double y, double r, std::uint32_t outline, std::uint32_t fill) override;
  void text(double x, double y, const std::string& s, const PlotFont& font, std::uint32_t rgb) override;
  // A vector surface keeps no bitmap; the exports write their own files.
  bool saveBitmap(const std::string& path, std::string& error) override;
  FigureScale figureScale() const override;

 private:
  QPointF toDevice(double x, double y) const;

  QPainter& p_;
  QSizeF size_;
  double unit_;
  double left_ = 0, top_ = 0, right_ = 1, bottom_ = 1;
  PlotFont lastFont_;
  QFont font_;
  double ascent_ = 0;
  bool fontValid_ = false;
};

}  // namespace kelvaro::qt
