/*
 * Drives the treemap widget over a small FakeTree and checks, in turn, kind colours in light and
 * dark palettes, clicks, outside selection, zoom by keys, actions and double-click, arrow moves,
 * tool tips, and recolouring after a palette change. The fixture shows a 400 by 300 view and waits
 * until it is exposed, so grabbed images and mouse events meet painted tiles. Tests find tiles
 * through nodeRect rather than fixed pixels. QSignalSpy tells apart what the view announces, which
 * is a user's action, from selections made by calls, which it does not send back.
 */
#include "diskmap/treemapview.h"
#include "shell/palettecolours.h"
#include "support/dark_palette.h"
#include "treemap_fake.h"
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace quillon {
namespace {

using test::FakeTree;

// The Fusion style's own palette, or the dark one the other windows' tests use.
QPalette FusionPalette(bool dark) {
    if (dark) return test::DarkPalette();
    // The style from QStyleFactory::create belongs to the caller, so the unique_ptr frees it once
    // its palette is copied.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return fusion->standardPalette();
}

TEST(TreemapColours, EveryKindApartAndItsNameReadableInLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const TreemapColours colours = TreemapColoursFor(FusionPalette(dark));
        // Every kind's fill plus the folder's must lie more than 40 apart in RGB distance from
        // each other.
        std::vector<QColor> fills(colours.kinds.begin(), colours.kinds.end());
        fills.push_back(colours.folder);
        for (size_t a = 0; a < fills.size(); ++a) {
            for (size_t b = 0; b < a; ++b) {
                const double distance = std::hypot(fills[a].red() - fills[b].red(), fills[a].green() - fills[b].green(),
                                                   fills[a].blue() - fills[b].blue());
                EXPECT_GT(distance, 40) << "fills " << a << " and " << b;
            }
        }
        for (size_t k = 0; k < colours.kinds.size(); ++k)
            EXPECT_GE(ContrastRatio(colours.kinds[k], colours.kindText[k]), 4.5) << "kind " << k;
        EXPECT_GE(ContrastRatio(colours.folder, colours.folderText), 4.5);
    }
}

// /data: photos (a.jpg, b.jpg), music (song.mp3, live/x.mp3), big.zip,
// notes.txt and a file too small to draw.
class TreemapViewTest : public testing::Test {
protected:
    void SetUp() override {
        // At the top, big.zip (1600) is largest, then photos (700), music (600: 500 plus 100 in
        // live) and notes.txt (200). crumb is 0 bytes and never gets a tile.
        photos = tree.addFolder(tree.root(), "photos");
        a = tree.addFile(photos, "a.jpg", 400, FileKind::Image);
        tree.addFile(photos, "b.jpg", 300, FileKind::Image);
        music = tree.addFolder(tree.root(), "music");
        tree.addFile(music, "song.mp3", 500, FileKind::Audio);
        live = tree.addFolder(music, "live");
        x = tree.addFile(live, "x.mp3", 100, FileKind::Audio);
        zip = tree.addFile(tree.root(), "big.zip", 1600, FileKind::Archive);
        notes = tree.addFile(tree.root(), "notes.txt", 200, FileKind::Text);
        crumb = tree.addFile(photos, "crumb", 0, FileKind::Text);
        // The palette and size are set before showing, so the first paint already uses the light
        // Fusion colours.
        view.setPalette(FusionPalette(false));
        view.resize(400, 300);
        view.setSource(&tree, tree.root(), SizeMeasure::Allocated);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QPoint centre(MapNode node) {
        const std::optional<QRectF> r = view.nodeRect(node);
        // A node without a tile fails the expectation and yields (0, 0) rather than a point inside
        // some other tile.
        EXPECT_TRUE(r);
        return r ? r->center().toPoint() : QPoint();
    }

    FakeTree tree;
    MapNode photos, a, music, live, x, zip, notes, crumb;
    TreemapView view;
};

TEST_F(TreemapViewTest, ClickSelectsTheTileUnderThePointer) {
    EXPECT_EQ(view.objectName(), "treemap");
    EXPECT_FALSE(view.accessibleName().isEmpty());
    QSignalSpy changed(&view, &TreemapView::selectionChanged);
    QSignalSpy activated(&view, &TreemapView::nodeActivated);
    for (const MapNode node : {zip, a, x, notes}) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre(node));
        EXPECT_EQ(view.selected(), node) << tree.path(node);
        ASSERT_FALSE(changed.isEmpty());
        // takeLast removes the signal just checked, so each spy is empty again before the next
        // click.
        EXPECT_EQ(changed.takeLast().at(0).value<MapNode>(), node);
        EXPECT_EQ(activated.takeLast().at(0).value<MapNode>(), node);
        EXPECT_TRUE(view.accessibleDescription().startsWith(QString::fromStdString(tree.path(node))));
    }
    // Clicking the selected tile again tells the tree again, without a change.
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre(notes));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(activated.size(), 1);
}

TEST_F(TreemapViewTest, ASelectionFromOutsideIsOutlinedWithoutBeingSentBack) {
    QSignalSpy changed(&view, &TreemapView::selectionChanged);
    const QImage before = view.grab().toImage();
    const QRect photosRect = view.nodeRect(photos)->toRect();
    // One pixel inside photos' left edge, where the selection outline is drawn.
    const QPoint edge(photosRect.left() + 1, photosRect.center().y());
    const QPoint elsewhere = centre(notes);
    view.setSelected(photos);
    const QImage selected = view.grab().toImage();
    EXPECT_NE(selected.pixel(edge), before.pixel(edge));
    EXPECT_EQ(selected.pixel(elsewhere), before.pixel(elsewhere));
    // The outline is drawn in the palette's Highlight colour.
    EXPECT_EQ(QColor(selected.pixel(edge)), view.palette().color(QPalette::Highlight));
    // A file too small to draw shows as its folder.
    EXPECT_FALSE(view.nodeRect(crumb));
    view.setSelected(crumb);
    // Selecting crumb outlines photos, its folder, in the same pixel.
    EXPECT_EQ(view.grab().toImage().pixel(edge), selected.pixel(edge));
    view.setSelected(std::nullopt);
    // Clearing the selection gives back exactly the image from before any selection.
    EXPECT_EQ(view.grab().toImage(), before);
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(TreemapViewTest, ZoomGoesOneFolderInTowardsTheSelectionAndBack) {
    QSignalSpy roots(&view, &TreemapView::rootChanged);
    auto* zoomIn = view.findChild<QAction*>("zoomIn");
    auto* zoomOut = view.findChild<QAction*>("zoomOut");
    ASSERT_TRUE(zoomIn && zoomOut);
    EXPECT_FALSE(zoomOut->isEnabled()) << "nothing to zoom out to at the top";
    view.setSelected(x);
    view.setFocus();
    // Each Return moves the shown root one folder towards the selected x.mp3: first music, then
    // live.
    const MapNode steps[] = {music, live};
    for (const MapNode step : steps) {
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_EQ(view.shownRoot(), step) << tree.path(step);
    }
    EXPECT_FALSE(zoomIn->isEnabled()) << "x.mp3 is a file of the folder shown";
    // With x.mp3 a direct file of live, Return leaves the shown root where it is.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.shownRoot(), live);
    EXPECT_TRUE(view.nodeRect(x)) << "the file drawn in the folder zoomed to";
    EXPECT_FALSE(view.nodeRect(zip));
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(view.shownRoot(), music);
    zoomOut->trigger();
    EXPECT_EQ(view.shownRoot(), tree.root());
    // Backspace at the top changes nothing.
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(view.shownRoot(), tree.root());
    // Four root changes: music, live, music and the top. The key presses that changed nothing sent
    // none.
    EXPECT_EQ(roots.size(), 4);
    // A double-click on a file zooms into its folder.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, centre(a));
    EXPECT_EQ(view.shownRoot(), photos);
    EXPECT_EQ(view.selected(), a);
}

TEST_F(TreemapViewTest, ArrowsMoveBetweenNeighbouringTiles) {
    // The top's children largest first: big.zip, photos, music, notes.txt.
    view.setSelected(photos);
    view.setFocus();
    QSignalSpy changed(&view, &TreemapView::selectionChanged);
    // The repeated Left at big.zip finds no tile further left and changes nothing, so 8 moves give
    // 7 changes. Down enters photos at its largest file, a.jpg, and Up from photos goes to the
    // top.
    const std::pair<Qt::Key, MapNode> moves[] = {
        {Qt::Key_Right, music}, {Qt::Key_Left, photos}, {Qt::Key_Left, zip}, {Qt::Key_Left, zip},
        {Qt::Key_Right, photos}, {Qt::Key_Down, a}, {Qt::Key_Up, photos}, {Qt::Key_Up, tree.root()},
    };
    for (const auto& [key, node] : moves) {
        QTest::keyClick(&view, key);
        EXPECT_EQ(view.selected(), node) << tree.path(node);
    }
    EXPECT_EQ(changed.size(), 7);
}

TEST_F(TreemapViewTest, ToolTipTellsPathAndSize) {
    QHelpEvent help(QEvent::ToolTip, centre(zip), view.mapToGlobal(centre(zip)));
    QApplication::sendEvent(&view, &help);
    // The tip is the full path, then the size in bytes with a thousands separator.
    EXPECT_EQ(QToolTip::text(), "/data/big.zip\n1,600 bytes");
    QToolTip::hideText();
}

TEST_F(TreemapViewTest, APaletteChangeRecoloursTheMap) {
    // Four pixels in from big.zip's top-left corner, clear of its frame.
    const QPoint corner = view.nodeRect(zip)->topLeft().toPoint() + QPoint(4, 4);
    const QColor light = view.grab().toImage().pixelColor(corner);
    view.setPalette(FusionPalette(true));
    const QColor dark = view.grab().toImage().pixelColor(corner);
    EXPECT_NE(light, dark);
    // Switching to the dark palette makes big.zip's fill more than 60 lightness units darker.
    EXPECT_LT(dark.lightness() + 60, light.lightness());
}

} // namespace
} // namespace quillon
