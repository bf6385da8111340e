/*
 * Tests the squarified treemap layout against FakeTree sources. The sources cover single folders
 * of many shapes and size spreads, frames and headers on nested folders, a seeded random tree in
 * both measures, and how the chosen measure sizes tiles. ExpectSound is the shared check. It
 * recomputes from the source how many children each folder should draw and how large. It then
 * checks their order, depth, nesting, overlap and coverage against the folder's inner rectangle
 * and its rest rectangle. The layout is read as a flat vector of tiles in which each tile names
 * its parent tile by index.
 */
#include "diskmap/treemaplayout.h"
#include "treemap_fake.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace quillon {
namespace {

using test::FakeTree;

// Only a positive width and a positive height give an area. Rectangles that only touch, such as
// right 10 against left 10, give a width of 0 and so no overlap.
double overlap(const TileRect& a, const TileRect& b) {
    const double w = double(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const double h = double(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0.0;
}

// Inclusive on every side: sharing an edge with the outer rectangle still counts as inside.
bool inside(const TileRect& inner, const TileRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// What every layout must be, checked folder by folder against the source:
// the children drawn are the largest, down to the smallest share above the
// minimum, in the source's order; each has its share of the folder's inner
// area within a pixel, lies inside it and overlaps none of its siblings;
// when everything was drawn the children fill the inner area, otherwise
// they and the folder's rest do.
void ExpectSound(const SquarifiedLayout& layout, const MapSource& source, SizeMeasure measure,
                 const LayoutOptions& options) {
    const std::vector<MapTile>& tiles = layout.tiles();
    std::vector<MapChild> children;
    for (uint32_t f = 0; f < tiles.size(); ++f) {
        const MapTile& folder = tiles[f];
        std::vector<uint32_t> kids;
        // A folder's children are the later tiles naming it as parent. The scan assumes no child
        // comes before its parent in the vector.
        for (uint32_t i = f + 1; i < tiles.size(); ++i)
            if (tiles[i].parent == f) kids.push_back(i);
        if (!folder.isFolder()) {
            EXPECT_TRUE(kids.empty());
            continue;
        }
        if (!kids.empty()) {
            // Contiguous indices: the first and last child span exactly as many slots as there are
            // children.
            EXPECT_EQ(kids.back() - kids.front() + 1, kids.size()) << "children side by side";
        }
        const TileRect inner = layout.innerRect(folder);
        source.children(folder.node, measure, children);
        int64_t sum = 0;
        for (const MapChild& c : children) sum += c.size;
        // The folder's own size can exceed its children's sum when it has blocks of its own. For
        // example, children of 100 with an own size of 50 give a total of 150, and the children
        // share only two thirds of the room.
        const double total = double(std::max(sum, source.size(folder.node, measure)));
        // Pixels per unit of size. A total of 0 gives a scale of 0, so no child reaches the
        // minimum.
        const double scale = total > 0 ? inner.area() / total : 0.0;
        size_t expected = 0;
        // The count stops at the first child below the minimum area. This relies on the source
        // listing children largest first. A folder whose inner area is under the minimum expects
        // none.
        if (inner.area() >= options.minTileArea)
            while (expected < children.size() && double(children[expected].size) * scale >= options.minTileArea)
                ++expected;
        ASSERT_EQ(kids.size(), expected) << source.path(folder.node);
        double drawn = 0;
        for (size_t k = 0; k < kids.size(); ++k) {
            const MapTile& kid = tiles[kids[k]];
            EXPECT_EQ(kid.node, children[k].node);
            EXPECT_EQ(kid.depth, folder.depth + 1);
            EXPECT_TRUE(inside(kid.rect, inner)) << source.path(kid.node);
            // Each child's area must match its share within one square pixel.
            EXPECT_NEAR(kid.rect.area(), double(children[k].size) * scale, 1.0) << source.path(kid.node);
            for (size_t j = 0; j < k; ++j)
                EXPECT_EQ(overlap(kid.rect, tiles[kids[j]].rect), 0.0)
                    << source.path(kid.node) << " and " << source.path(tiles[kids[j]].node);
            drawn += kid.rect.area();
        }
        // Only when every child is drawn and their sum is the whole total must they fill the inner
        // area alone.
        if (expected == children.size() && expected > 0 && double(sum) >= total) {
            EXPECT_NEAR(drawn, inner.area(), 1.0) << source.path(folder.node);
        }
        // The rest of the room, drawn as the folder, is what no child covers.
        const TileRect& rest = layout.restRect(f);
        if (!rest.empty()) {
            EXPECT_TRUE(inside(rest, inner)) << source.path(folder.node);
            for (const uint32_t kid : kids) EXPECT_EQ(overlap(rest, tiles[kid].rect), 0.0);
        }
        if (!inner.empty()) {
            // With or without drawn children, the children plus the rest rectangle make up the
            // inner area.
            EXPECT_NEAR(drawn + (rest.empty() ? 0.0 : rest.area()), inner.area(), 1.0) << source.path(folder.node);
        }
    }
}

struct Case {
    const char* name;
    float width, height;
    std::vector<int64_t> sizes;
    double header = 0;
};

// Appends count copies of size after the given values. For example, repeated(1, 1000,
// {1'000'000'000}) gives one billion followed by a thousand ones.
std::vector<int64_t> repeated(int64_t size, int count, std::vector<int64_t> before = {}) {
    before.insert(before.end(), size_t(count), size);
    return before;
}

std::vector<int64_t> scattered(int count) {
    // The fixed seed gives the same 3000 sizes on every run. The lognormal spread spans many
    // orders of magnitude, and the cast truncates small draws, some to 0.
    std::mt19937 random(7);
    std::lognormal_distribution<double> sizes(8.0, 2.5);
    std::vector<int64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(int64_t(sizes(random)));
    return out;
}

TEST(SquarifiedLayout, OneFolderOfManyShapes) {
    const Case cases[] = {
        {"one child", 400, 300, {100}},
        {"many equal", 400, 300, repeated(10, 200)},
        {"many equal under a header", 400, 300, repeated(10, 200), 16},
        {"one huge and many tiny", 400, 300, repeated(1, 1000, {1'000'000'000})},
        {"some of size zero", 400, 300, {50, 7, 0, 0}},
        {"all of size zero", 400, 300, {0, 0, 0}},
        {"very wide", 2000, 9, {5, 4, 3, 2, 1, 1}},
        {"very tall", 9, 2000, {5, 4, 3, 2, 1, 1}},
        {"too small for anything", 1, 1, {1, 1}},
        {"scattered sizes", 1200, 800, scattered(3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTree tree;
        for (size_t i = 0; i < c.sizes.size(); ++i)
            tree.addFile(tree.root(), "f" + std::to_string(i), c.sizes[i], FileKind::Text);
        LayoutOptions options;
        options.header = c.header;
        SquarifiedLayout layout;
        layout.layout(tree, tree.root(), SizeMeasure::Allocated, {0, 0, c.width, c.height}, options);
        ASSERT_FALSE(layout.tiles().empty());
        // The first tile is always the node the layout was asked for.
        EXPECT_EQ(layout.tiles()[0].node, tree.root());
        ExpectSound(layout, tree, SizeMeasure::Allocated, options);
    }
}

TEST(SquarifiedLayout, FramesAndHeadersLeaveTheFolderShowing) {
    FakeTree tree;
    const MapNode inner = tree.addFolder(tree.root(), "inner");
    tree.addFile(inner, "a", 10);
    LayoutOptions options;
    options.header = 16;
    SquarifiedLayout layout;
    layout.layout(tree, tree.root(), SizeMeasure::Allocated, {0, 0, 400, 300}, options);
    const std::vector<MapTile>& tiles = layout.tiles();
    ASSERT_EQ(tiles.size(), 3u);
    // The folder inside lies within the top's frame and below its header; its
    // own file within its frame and below its header in turn.
    const TileRect expected[] = {{0, 0, 400, 300}, {1, 17, 399, 299}, {2, 34, 398, 298}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(tiles[i].rect.left, expected[i].left) << i;
        EXPECT_FLOAT_EQ(tiles[i].rect.top, expected[i].top) << i;
        EXPECT_FLOAT_EQ(tiles[i].rect.right, expected[i].right) << i;
        EXPECT_FLOAT_EQ(tiles[i].rect.bottom, expected[i].bottom) << i;
    }
    const std::optional<TileRect> header = layout.headerRect(tiles[1]);
    ASSERT_TRUE(header);
    // The header band starts just inside the folder's frame, 17+1=18, and is 16 pixels tall,
    // ending at 34.
    EXPECT_FLOAT_EQ(header->top, 18);
    EXPECT_FLOAT_EQ(header->bottom, 34);
    EXPECT_FALSE(layout.headerRect(tiles[2])) << "a file has no header";
    // Too small a folder gives all its room to what it holds.
    layout.layout(tree, tree.root(), SizeMeasure::Allocated, {0, 0, 5, 40}, options);
    ASSERT_EQ(layout.tiles().size(), 3u);
    // The whole 5 by 40 map is 200 pixels and the file's tile has all of them, so neither folder
    // kept a frame or a header.
    EXPECT_FLOAT_EQ(layout.tiles()[2].rect.area(), 200);
}

// A folder tree of every depth to four, sizes spread widely, some empty
// files and folders, some folders taking room of their own.
class SeededTree : public FakeTree {
public:
    SeededTree() {
        // Seed 11 makes the same tree on every run.
        std::mt19937 random(11);
        fill(root(), 0, random);
    }

private:
    void fill(MapNode folder, int depth, std::mt19937& random) {
        std::lognormal_distribution<double> sizes(9.0, 2.0);
        // Up to 39 files per folder. Folders above depth 4 get up to 5 subfolders, and depth 4
        // gets none.
        const int files = int(random() % 40), folders = depth < 4 ? int(random() % 6) : 0;
        for (int i = 0; i < files; ++i) {
            // Files 0, 17 and 34 of a folder are empty. Every fifth file's apparent size is triple
            // its allocated size and the rest are half, so the two measures rank files
            // differently.
            const int64_t allocated = i % 17 == 0 ? 0 : int64_t(sizes(random));
            addFile(folder, "file" + std::to_string(i), allocated, FileKind(random() % kFileKinds),
                    i % 5 == 0 ? allocated * 3 : allocated / 2);
        }
        // About one folder in three gets its own size, a multiple of 4096 below 50 × 4096.
        if (random() % 3 == 0) setOwnSize(folder, 4096 * int64_t(random() % 50));
        for (int i = 0; i < folders; ++i) fill(addFolder(folder, "dir" + std::to_string(i)), depth + 1, random);
    }
};

TEST(SquarifiedLayout, NestedFoldersInEitherMeasure) {
    const SeededTree tree;
    for (const SizeMeasure measure : {SizeMeasure::Allocated, SizeMeasure::Apparent}) {
        for (const double header : {0.0, 15.0}) {
            SCOPED_TRACE(testing::Message() << "measure " << int(measure) << ", header " << header);
            LayoutOptions options;
            options.header = header;
            SquarifiedLayout layout;
            layout.layout(tree, tree.root(), measure, {0, 0, 1000, 700}, options);
            // More than 500 tiles shows the layout reached deep into the tree rather than stopping
            // near the top.
            ASSERT_GT(layout.tiles().size(), 500u);
            ExpectSound(layout, tree, measure, options);
            // A file's tile is the one found at its centre; outside the map is nothing.
            for (uint32_t i = 0; i < layout.tiles().size(); ++i) {
                const TileRect& r = layout.tiles()[i].rect;
                if (layout.tiles()[i].node.file) {
                    // Files are leaves, so the tile found at a file's centre must be that file's
                    // own index.
                    EXPECT_EQ(layout.tileAt((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0), std::optional(i));
                }
            }
            // x = 1000.5 lies just past the 1000 pixel width.
            EXPECT_FALSE(layout.tileAt(1000.5, 10));
        }
    }
}

TEST(SquarifiedLayout, TheMeasureChosenSizesTheTiles) {
    FakeTree tree;
    // disk.img takes 20,480 bytes allocated but 5,368,709,120 apparent. film.mkv is 1,048,576 in
    // both measures.
    const MapNode sparse = tree.addFile(tree.root(), "disk.img", 20'480, FileKind::Other, 5'368'709'120);
    const MapNode plain = tree.addFile(tree.root(), "film.mkv", 1'048'576, FileKind::Video);
    SquarifiedLayout layout;
    // Dereferences tileOf, so both files must get a tile in each layout.
    const auto area = [&](MapNode node) { return layout.tiles()[*layout.tileOf(node)].rect.area(); };
    layout.layout(tree, tree.root(), SizeMeasure::Allocated, {0, 0, 400, 300});
    // Allocated, film.mkv is 1,048,576 / 20,480 = 51.2 times disk.img, so its tile exceeds 40
    // times disk.img's. Apparent, disk.img is 5120 times film.mkv, which clears the factor of
    // 1000.
    EXPECT_GT(area(plain), 40 * area(sparse));
    layout.layout(tree, tree.root(), SizeMeasure::Apparent, {0, 0, 400, 300});
    EXPECT_GT(area(sparse), 1000 * area(plain));
}

} // namespace
} // namespace quillon
