// SPDX-License-Identifier: GPL-3.0-or-later
// The windows are laid out in fixed pixels for the desktop font they were
// designed at. With a larger desktop font they are drawn larger as a whole,
// geometry and fonts alike, so they look as designed and every text fits.
#pragma once
#include <QWidget>

namespace kelvaro::qt {

// The desktop (application) font the layouts were designed at, in points at
// 96 dots per inch.
inline constexpr double kDesignFontPoints = 9.0;

// Scales a window built at its design geometry by the application font's
// size against the design size (never below 1): every placed widget, the
// window's own size limits and, where the window sets fonts of its own
// (which do not follow the desktop), those fonts. Widgets inside a layout
// and child windows are left alone. At scale 1 nothing changes.
void ScaleToDesktop(QWidget* window);

// Drawn larger than designed, a label or button whose caption the design
// left a few pixels short of room is widened (a wrapped label made taller)
// to hold it, on the side its text is aligned away from. At scale 1 nothing changes. Called once the
// captions are in.
void FitCaptions(QWidget* window);

// The scale `w`'s window was drawn at (1 for a window not scaled), and a
// design length in pixels at that scale, for painting code.
double LayoutScale(const QWidget* w);
int Scaled(const QWidget* w, int pixels);

}  // namespace kelvaro::qt
