// SPDX-License-Identifier: GPL-3.0-or-later
// The focus frame every control shows while it has the keyboard focus: two
// pixels in the highlight colour, so a keyboard user sees where the focus
// is (the style's own one-pixel dotted frame is too faint to find).
#pragma once
#include <QProxyStyle>

namespace kelvaro::qt {

class FocusFrameStyle : public QProxyStyle {
  Q_OBJECT
 public:
  using QProxyStyle::QProxyStyle;
  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override;
  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override;
  static constexpr int kWidth = 2;
};

// Puts the focus frame over the application's style (once).
void UseFocusFrameStyle();

}  // namespace kelvaro::qt
