/*
 * Adjusts designed colours to the palette by changing their HSL lightness, judged by sRGB relative
 * luminance and contrast ratio.
 */
#include "shell/palettecolours.h"
#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr double kTextContrast = 4.5;

double Linear(double channel) {
    // Undoes the sRGB transfer curve for one channel in 0..1.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor WithLightness(const QColor& colour, double lightness) {
    QColor hsl = colour.toHsl();
    // Grey colours report hue -1, so it is replaced with 0 before building the HSL colour.
    const double hue = hsl.hslHueF();
    return QColor::fromHslF(hue < 0 ? 0 : hue, hsl.hslSaturationF(), std::clamp(lightness, 0.0, 1.0),
                            colour.alphaF())
        .toRgb();
}

} // namespace

double RelativeLuminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // For example, white on black gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give
    // 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor OnWindow(const QColor& designed, const QPalette& palette) {
    if (!IsDarkPalette(palette)) return designed;
    // For example, lightness 0.5 becomes 0.55 + 0.225 = 0.775, and black becomes 0.55.
    return WithLightness(designed, 0.55 + 0.45 * designed.toHsl().lightnessF());
}

QColor BehindText(const QColor& designed, const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    if (ContrastRatio(designed, text) >= kTextContrast) return designed;
    // Away from the text: darker under light text, lighter under dark text.
    const double step = text.lightnessF() >= 0.5 ? -0.02 : 0.02;
    QColor shade = designed;
    // Moves in steps of 0.02; if no lightness within 0..1 reaches 4.5, the last shade tried is
    // returned.
    for (double l = designed.toHsl().lightnessF(); l >= 0 && l <= 1; l += step) {
        shade = WithLightness(designed, l);
        if (ContrastRatio(shade, text) >= kTextContrast) break;
    }
    return shade;
}

QColor WarningText(const QPalette& palette) { return OnWindow(QColor(Qt::red), palette); }

} // namespace quillon
