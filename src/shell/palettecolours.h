#pragma once
// Colours the windows draw with, taken from the palette they are shown in, so
// a dark palette gives readable text and colours that stand apart. The
// program's colours were chosen for a light window; on a dark one they are
// lifted toward white, and highlights behind text are darkened under light
// text.
#include <QColor>
#include <QPalette>

namespace quillon {

// A window colour darker than mid grey.
bool IsDarkPalette(const QPalette& palette);
// A colour's relative luminance (0 black to 1 white), as sRGB defines it.
double RelativeLuminance(const QColor& colour);
// The contrast ratio of two colours (1 to 21), by their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
// A colour chosen for a light window as it is drawn on this palette's window:
// itself on a light palette; on a dark one its HSL lightness L becomes
// 0.55 + 0.45 L, so dark colours stand out and keep apart (navy and blue,
// maroon and red). Alpha is kept.
QColor OnWindow(const QColor& designed, const QPalette& palette);
// A highlight behind the palette's window text (a difference, a warning):
// the designed colour when that text reads on it (contrast 4.5 or more), else
// the same hue darkened or lightened, away from the text, until it does.
QColor BehindText(const QColor& designed, const QPalette& palette);
// Text that warns (low space, the page shown): red as it reads on the window.
QColor WarningText(const QPalette& palette);

} // namespace quillon
