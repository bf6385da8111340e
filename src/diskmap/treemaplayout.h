#pragma once
// The treemap's rectangles, without widgets: a folder's subtree laid out in a
// rectangle by the squarified algorithm (Bruls, Huizing and van Wijk), each
// folder inset by a frame (and a header over its contents when there is room)
// so that nesting shows.
#include "diskmap/mapsource.h"
#include <cstdint>
#include <vector>

namespace quillon {

// A rectangle in pixels by its edges, so that neighbours share an edge
// exactly; floats keep a tile small.
struct TileRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return double(right) - left; }
    double height() const { return double(bottom) - top; }
    double area() const { return width() * height(); }
    bool empty() const { return !(right > left && bottom > top); }
    bool contains(double x, double y) const { return x >= left && y >= top && x < right && y < bottom; }
};

inline constexpr uint32_t kNoTile = UINT32_MAX;

// One laid-out folder or file. A folder's tile holds its children's tiles;
// what is left of it (its frame, its header, children too small to draw and
// what the folder takes itself) shows the folder.
struct MapTile {
    MapNode node;
    TileRect rect;
    uint32_t parent = kNoTile; // index of the folder's tile; kNoTile for the top
    uint16_t depth = 0;        // 0 for the top
    FileKind kind = FileKind::Other;
    bool isFolder() const { return !node.file; }
};

struct LayoutOptions {
    // A child whose share of its folder is below this area (px^2) is not laid
    // out; its area stays its folder's.
    double minTileArea = 2.0;
    // The frame a folder keeps around its contents, when it is wider and
    // taller than kFrameRoom frames.
    double frame = 1.0;
    // Room over a folder's contents for its name (0: none); given only to a
    // folder at least 4 headers wide and 3 high.
    double header = 0.0;
};

// The tiles of a layout in paint order: every folder before what lies in it,
// the children of one folder next to each other, largest first. Any tile that
// contains a point comes before the deeper ones that contain it.
class SquarifiedLayout {
public:
    // Lays out `top` and everything below it in `bounds`, sized by `measure`.
    void layout(const MapSource& source, MapNode top, SizeMeasure measure, TileRect bounds,
                const LayoutOptions& options = {});

    const std::vector<MapTile>& tiles() const { return m_tiles; }
    // The rectangle a folder's children share (its tile less frame and header).
    TileRect innerRect(const MapTile& folder) const;
    // Where a folder's name goes, when it was given a header.
    std::optional<TileRect> headerRect(const MapTile& folder) const;
    // The part of a folder's inner rectangle none of its children's tiles
    // cover (what it holds too small to draw, what it takes itself); empty for
    // a file and when the children fill it.
    const TileRect& restRect(uint32_t folderTile) const { return m_rest[folderTile]; }
    // The deepest tile at a point, if any.
    std::optional<uint32_t> tileAt(double x, double y) const;
    // The tile of a node, if it was laid out.
    std::optional<uint32_t> tileOf(MapNode node) const;

private:
    void layoutChildren(uint32_t folderTile, int64_t folderSize);
    TileRect framedRect(const MapTile& folder) const;
    bool hasHeader(const TileRect& framed) const;

    const MapSource* m_source = nullptr;
    SizeMeasure m_measure = SizeMeasure::Allocated;
    LayoutOptions m_options;
    std::vector<MapTile> m_tiles;
    std::vector<TileRect> m_rest; // by tile
    std::vector<MapChild> m_children; // kept from folder to folder
    std::vector<double> m_areas;
};

} // namespace quillon
