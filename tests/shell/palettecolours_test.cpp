/*
 * Checks how chart and list colours follow the window's palette. On a light palette, OnWindow,
 * BehindText and WarningText return the designed colours unchanged. On a dark one they are
 * adjusted until they reach minimum contrast ratios against the window or its text. ContrastRatio
 * is the measure every dark-palette check relies on.
 */
#include "shell/palettecolours.h"
#include "support/dark_palette.h"
#include <QPalette>
#include <gtest/gtest.h>
#include <vector>

namespace quillon {
namespace {

// The colours the charts and lists were designed with, for a light window.
const std::vector<QColor> kDesigned = {
    QColor(0xFF0000), QColor(0x800000), QColor(0x0000FF), QColor(0xFFFF00),
    QColor(0x008000), QColor(0x00FF00), QColor(0xFF00FF), QColor(0x008080),
    QColor(0x000080), QColor(0x00FFFF), QColor(0x808080), QColor(0x0000A0)};

// A light grey window with black text, which IsDarkPalette must not take for dark.
QPalette LightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(239, 239, 239));
    p.setColor(QPalette::WindowText, Qt::black);
    return p;
}

TEST(PaletteColours, ALightWindowKeepsTheDesignedColours) {
    const QPalette light = LightPalette();
    EXPECT_FALSE(IsDarkPalette(light));
    // The check is for equality, not nearness: on a light window nothing is adjusted.
    for (const QColor& c : kDesigned) EXPECT_EQ(OnWindow(c, light), c) << c.name().toStdString();
    EXPECT_EQ(BehindText(QColor(0, 255, 255), light), QColor(0, 255, 255));
    EXPECT_EQ(BehindText(QColor(255, 255, 0), light), QColor(255, 255, 0));
    EXPECT_EQ(WarningText(light), QColor(Qt::red));
}

// On a dark window every colour stands out from the window, colours that
// differed still differ, and highlights keep the text readable on them.
TEST(PaletteColours, ADarkWindowLiftsColoursAndDarkensHighlights) {
    const QPalette dark = test::DarkPalette();
    ASSERT_TRUE(IsDarkPalette(dark));
    const QColor window = dark.color(QPalette::Window);
    std::vector<QColor> lifted;
    for (const QColor& c : kDesigned) {
        lifted.push_back(OnWindow(c, dark));
        EXPECT_GE(ContrastRatio(lifted.back(), window), 2.0) << c.name().toStdString();
    }
    // Checks all 66 pairs of the twelve colours, so lifting must never merge two colours into one.
    for (size_t i = 0; i < lifted.size(); ++i)
        for (size_t j = i + 1; j < lifted.size(); ++j)
            EXPECT_NE(lifted[i], lifted[j]) << kDesigned[i].name().toStdString() << " "
                                            << kDesigned[j].name().toStdString();
    EXPECT_GE(ContrastRatio(WarningText(dark), window), 3.0);

    const QColor text = dark.color(QPalette::WindowText);
    for (const QColor& highlight : {QColor(0, 255, 255), QColor(255, 255, 0)}) {
        const QColor behind = BehindText(highlight, dark);
        // A highlight is darkened until the window text on it reaches a ratio of 4.5, yet its hue
        // may move by at most 2 degrees.
        EXPECT_GE(ContrastRatio(behind, text), 4.5) << highlight.name().toStdString();
        EXPECT_NEAR(behind.hslHue(), highlight.hslHue(), 2) << highlight.name().toStdString();
    }
}

TEST(PaletteColours, ContrastRatioSpansOneToTwentyOne) {
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::white), 1.0);
    // Swapping the arguments gives the same ratio, so the order of the two colours does not
    // matter.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
}

} // namespace
} // namespace quillon
