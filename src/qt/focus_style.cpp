// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/focus_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace kelvaro::qt {

namespace {

// Draws a uniform focus frame in the highlight colour over what the base style paints. Both
// drawing overrides let QProxyStyle paint first where its output is kept, then call DrawFrame,
// which restores the painter's state. UseFocusFrameStyle() installs the style for the whole
// application.
void DrawFrame(const QStyleOption* opt, QPainter* p) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing, false);
  QPen pen(opt->palette.color(QPalette::Active, QPalette::Highlight), FocusFrameStyle::kWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  // The pen straddles the path: inset by half its width to stay inside.
  const double h = FocusFrameStyle::kWidth / 2.0;
  p->drawRect(QRectF(opt->rect).adjusted(h, h, -h, -h));
  p->restore();
}

}  // namespace

void FocusFrameStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                                         const QWidget* w) const {
  QProxyStyle::drawComplexControl(cc, opt, p, w);
  // Tested after the base has painted, so the frame lies on top of the control.
  if ((cc == CC_ComboBox || cc == CC_Slider || cc == CC_SpinBox) && (opt->state & State_HasFocus)) DrawFrame(opt, p);
}

void FocusFrameStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                                    const QWidget* w) const {
  // The base style's own focus mark is replaced, not drawn over. Line edits and push buttons keep
  // their panel and gain the frame when focused.
  const bool focusFrame = pe == PE_FrameFocusRect;
  const bool focused = opt->state & State_HasFocus;
  const bool focusedPanel =
      focused && (pe == PE_FrameLineEdit || pe == PE_PanelLineEdit || pe == PE_PanelButtonCommand);
  if (!focusFrame) QProxyStyle::drawPrimitive(pe, opt, p, w);
  if (focusFrame || focusedPanel) DrawFrame(opt, p);
}

void UseFocusFrameStyle() {
  // Without this check a second call would wrap the proxy in another one.
  if (qobject_cast<FocusFrameStyle*>(QApplication::style())) return;
  // The proxy takes the present style over and the application owns it.
  QApplication::setStyle(new FocusFrameStyle(QApplication::style()->name()));
}

}  // namespace kelvaro::qt
