#include "diskmap/treemaplayout.h"
#include <algorithm>
#include <utility>

namespace quillon {

namespace {

// A folder keeps its frame only when it is wider and taller than this many
// frames, so small folders give all their room to their contents.
constexpr double kFrameRoom = 6.0;

// The worst aspect ratio of a row of areas from `largest` to `smallest`, of
// total `sum`, laid along a side of length `side`.
double worstRatio(double largest, double smallest, double sum, double side) {
    const double sum2 = sum * sum, side2 = side * side;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

} // namespace

TileRect SquarifiedLayout::framedRect(const MapTile& folder) const {
    TileRect r = folder.rect;
    const double frame = m_options.frame;
    if (frame > 0 && r.width() > kFrameRoom * frame && r.height() > kFrameRoom * frame)
        r = {float(r.left + frame), float(r.top + frame), float(r.right - frame), float(r.bottom - frame)};
    return r;
}

bool SquarifiedLayout::hasHeader(const TileRect& framed) const {
    const double header = m_options.header;
    return header > 0 && framed.width() >= 4 * header && framed.height() >= 3 * header;
}

TileRect SquarifiedLayout::innerRect(const MapTile& folder) const {
    TileRect r = framedRect(folder);
    if (hasHeader(r)) r.top = float(r.top + m_options.header);
    return r;
}

std::optional<TileRect> SquarifiedLayout::headerRect(const MapTile& folder) const {
    if (!folder.isFolder()) return std::nullopt;
    TileRect r = framedRect(folder);
    if (!hasHeader(r)) return std::nullopt;
    r.bottom = float(r.top + m_options.header);
    return r;
}

void SquarifiedLayout::layout(const MapSource& source, MapNode top, SizeMeasure measure,
                              TileRect bounds, const LayoutOptions& options) {
    m_source = &source;
    m_measure = measure;
    m_options = options;
    m_tiles.clear();
    m_rest.clear();
    if (bounds.empty()) return;
    m_tiles.push_back(MapTile{top, bounds, kNoTile, 0, source.kind(top)});
    m_rest.emplace_back();
    if (top.file) return;
    // Folders still to lay out, with their sizes; the last one pushed first,
    // so the array fills depth first and stays in paint order.
    std::vector<std::pair<uint32_t, int64_t>> pending{{0, source.size(top, measure)}};
    while (!pending.empty()) {
        const auto [tile, size] = pending.back();
        pending.pop_back();
        const size_t first = m_tiles.size();
        layoutChildren(tile, size);
        for (size_t i = m_tiles.size(); i-- > first;)
            if (m_tiles[i].isFolder()) pending.emplace_back(uint32_t(i), m_children[i - first].size);
    }
}

void SquarifiedLayout::layoutChildren(uint32_t folderTile, int64_t folderSize) {
    TileRect free = innerRect(m_tiles[folderTile]);
    m_rest[folderTile] = free;
    const double minArea = m_options.minTileArea;
    if (free.empty() || free.area() < minArea) return;
    m_source->children(m_tiles[folderTile].node, m_measure, m_children);
    int64_t sum = 0;
    for (const MapChild& c : m_children) sum += std::max<int64_t>(c.size, 0);
    // What the folder takes beyond its children (its own blocks) keeps its
    // share of the room.
    const double total = double(std::max(sum, folderSize));
    if (total <= 0) return;
    const double scale = free.area() / total;
    m_areas.resize(m_children.size());
    size_t count = 0; // the children large enough to draw, a prefix as they come largest first
    for (const MapChild& c : m_children) {
        const double area = double(std::max<int64_t>(c.size, 0)) * scale;
        if (area < minArea) break;
        m_areas[count++] = area;
    }
    const uint16_t depth = uint16_t(std::min<int>(m_tiles[folderTile].depth + 1, UINT16_MAX));
    // The room still free, by its edges.
    double left = free.left, top = free.top, right = free.right, bottom = free.bottom;
    size_t i = 0;
    while (i < count && right > left && bottom > top) {
        // A row along the shorter side takes children while that makes its
        // worst aspect ratio no worse.
        const double w = right - left, h = bottom - top;
        const double side = std::min(w, h);
        double rowSum = m_areas[i];
        double worst = worstRatio(m_areas[i], m_areas[i], rowSum, side);
        size_t end = i + 1;
        for (; end < count; ++end) {
            const double next = worstRatio(m_areas[i], m_areas[end], rowSum + m_areas[end], side);
            if (next > worst) break;
            worst = next;
            rowSum += m_areas[end];
        }
        const bool column = w >= h; // the row stands at the left, else it lies at the top
        // The last row takes what is left, so rounding leaves no sliver.
        const bool lastRow = end == count && sum >= folderSize && count == m_children.size();
        const double thickness = lastRow ? (column ? w : h) : std::min(rowSum / side, column ? w : h);
        const double across = (column ? left : top) + thickness;
        double along = column ? top : left;
        const double stop = column ? bottom : right;
        for (size_t k = i; k < end; ++k) {
            // The last of a row ends at the side's end, for the same reason.
            const double next = k + 1 == end ? stop : std::min(along + m_areas[k] / thickness, stop);
            const TileRect r = column ? TileRect{float(left), float(along), float(across), float(next)}
                                      : TileRect{float(along), float(top), float(next), float(across)};
            const MapChild& c = m_children[k];
            m_tiles.push_back(MapTile{c.node, r, folderTile, depth, c.node.file ? c.kind : FileKind::Other});
            m_rest.emplace_back();
            along = next;
        }
        (column ? left : top) = across;
        i = end;
    }
    m_rest[folderTile] = right > left && bottom > top
                             ? TileRect{float(left), float(top), float(right), float(bottom)}
                             : TileRect{};
}

std::optional<uint32_t> SquarifiedLayout::tileAt(double x, double y) const {
    for (size_t i = m_tiles.size(); i-- > 0;)
        if (m_tiles[i].rect.contains(x, y)) return uint32_t(i);
    return std::nullopt;
}

std::optional<uint32_t> SquarifiedLayout::tileOf(MapNode node) const {
    for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].node == node) return uint32_t(i);
    return std::nullopt;
}

} // namespace quillon
