#include "diskmap/treemappaint.h"
#include "shell/palettecolours.h"
#include "platform/paths.h"
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace quillon {

namespace {

// The hue of each kind of file, in FileKind order; -1 for grey.
constexpr std::array<int, kFileKinds> kKindHues = {
    -1,  // Other
    115, // Image: green
    275, // Audio: violet
    325, // Video: magenta
    210, // Document: blue
    27,  // Archive: orange
    56,  // Text: yellow
    0,   // Program: red
    180, // Special: cyan
};

// The colour of a hue whose relative luminance is `target`, found by halving
// the lightness range.
QColor colourOfLuminance(int hue, double saturation, double target) {
    double low = 0, high = 1;
    for (int step = 0; step < 24; ++step) {
        const double mid = (low + high) / 2;
        (RelativeLuminance(QColor::fromHslF(std::max(hue, 0) / 360.0, saturation, mid)) < target ? low : high) = mid;
    }
    return QColor::fromHslF(std::max(hue, 0) / 360.0, saturation, (low + high) / 2);
}

QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

QColor readableOn(const QColor& fill, const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText), window = palette.color(QPalette::Window);
    return ContrastRatio(fill, text) >= ContrastRatio(fill, window) ? text : window;
}

// The light of a cushion across one side of a tile, in 1/256: raised in the
// middle, a little brighter towards the top and left.
void cushionProfile(int length, std::vector<int>& out) {
    out.resize(size_t(length));
    for (int i = 0; i < length; ++i) {
        const double t = 2.0 * (i + 0.5) / length - 1.0; // -1 .. 1
        out[size_t(i)] = int(std::lround(256.0 * (0.15 * (1.0 - t * t) - 0.04 * t)));
    }
}

struct PixelBounds {
    int x0, y0, x1, y1;
};

PixelBounds pixelsOf(const TileRect& r, const QImage& image) {
    return {std::clamp(int(std::lround(r.left)), 0, image.width()),
            std::clamp(int(std::lround(r.top)), 0, image.height()),
            std::clamp(int(std::lround(r.right)), 0, image.width()),
            std::clamp(int(std::lround(r.bottom)), 0, image.height())};
}

class TileFiller {
public:
    explicit TileFiller(QImage& image)
        : m_bits(image.bits()), m_stride(image.bytesPerLine() / 4) {}

    void flat(const PixelBounds& b, QRgb colour) {
        if (b.x1 <= b.x0) return;
        for (int y = b.y0; y < b.y1; ++y) std::fill(row(y) + b.x0, row(y) + b.x1, colour);
    }

    // What shows of a folder between its edge and its children's room: its
    // colour inside a line, so that folders in folders show. The room itself
    // its children cover, but for `rest`.
    void folder(const PixelBounds& b, const PixelBounds& inner, const PixelBounds& rest, QRgb colour, QRgb line) {
        const int top = std::clamp(inner.y0, b.y0, b.y1), bottom = std::clamp(inner.y1, top, b.y1);
        const int left = std::clamp(inner.x0, b.x0, b.x1), right = std::clamp(inner.x1, left, b.x1);
        flat({b.x0, b.y0, b.x1, top}, colour);
        flat({b.x0, bottom, b.x1, b.y1}, colour);
        flat({b.x0, top, left, bottom}, colour);
        flat({right, top, b.x1, bottom}, colour);
        flat(rest, colour);
        if (b.x1 - b.x0 < 4 || b.y1 - b.y0 < 4) return;
        flat({b.x0, b.y0, b.x1, b.y0 + 1}, line);
        flat({b.x0, b.y1 - 1, b.x1, b.y1}, line);
        flat({b.x0, b.y0 + 1, b.x0 + 1, b.y1 - 1}, line);
        flat({b.x1 - 1, b.y0 + 1, b.x1, b.y1 - 1}, line);
    }

    void cushion(const PixelBounds& b, QRgb colour) {
        const int w = b.x1 - b.x0, h = b.y1 - b.y0;
        if (w < 3 || h < 3) return flat(b, colour);
        cushionProfile(w, m_across);
        cushionProfile(h, m_down);
        const int red = qRed(colour), green = qGreen(colour), blue = qBlue(colour);
        constexpr int kBase = 205; // 0.80 of full light where both profiles are 0
        for (int y = 0; y < h; ++y) {
            QRgb* line = row(b.y0 + y) + b.x0;
            const int down = kBase + m_down[size_t(y)];
            for (int x = 0; x < w; ++x) {
                const int f = down + m_across[size_t(x)];
                line[x] = qRgb(std::min(255, (red * f) >> 8), std::min(255, (green * f) >> 8),
                               std::min(255, (blue * f) >> 8));
            }
        }
    }

private:
    QRgb* row(int y) { return reinterpret_cast<QRgb*>(m_bits) + ptrdiff_t(y) * m_stride; }

    uchar* m_bits;
    ptrdiff_t m_stride;
    std::vector<int> m_across, m_down;
};

QString nameOf(const MapSource& source, MapNode node) {
    const std::string path = source.path(node);
    const size_t slash = path.find_last_of('/');
    const bool inside = slash != std::string::npos && slash + 1 < path.size();
    return DisplayPath(inside ? std::string_view(path).substr(slash + 1) : std::string_view(path));
}

// A name cut to a width, or nothing when too little of it would be left to
// tell it by.
QString shortened(const QFontMetricsF& metrics, const QString& name, Qt::TextElideMode mode, double width) {
    const QString cut = metrics.elidedText(name, mode, width);
    return cut == name || cut.size() >= std::min<qsizetype>(name.size(), 9) ? cut : QString();
}

void paintNames(const SquarifiedLayout& layout, const MapSource& source, const TreemapColours& colours,
                const QFont& font, QImage& image) {
    const double ratio = image.devicePixelRatio();
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height() * ratio;
    const double minWidth = metrics.averageCharWidth() * 4 * ratio;
    QPainter painter(&image);
    painter.setFont(font);
    const auto logical = [ratio](const TileRect& r) {
        return QRectF(QPointF(r.left / ratio, r.top / ratio), QPointF(r.right / ratio, r.bottom / ratio));
    };
    for (const MapTile& tile : layout.tiles()) {
        if (tile.rect.width() < minWidth || tile.rect.height() < lineHeight) continue;
        if (tile.isFolder()) {
            const std::optional<TileRect> header = layout.headerRect(tile);
            if (!header || header->height() < lineHeight) continue;
            const QRectF place = logical(*header).adjusted(2, 0, -2, 0);
            const QString name = shortened(metrics, nameOf(source, tile.node), Qt::ElideRight, place.width());
            if (name.isEmpty()) continue;
            painter.setPen(colours.folderText);
            painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, name);
        } else if (tile.rect.height() >= 2 * lineHeight) {
            const QRectF place = logical(tile.rect).adjusted(2, 0, -2, 0);
            const QString name = shortened(metrics, nameOf(source, tile.node), Qt::ElideMiddle, place.width());
            if (name.isEmpty()) continue;
            painter.setPen(colours.kindText[size_t(tile.kind)]);
            painter.drawText(place, Qt::AlignCenter, name);
        }
    }
}

} // namespace

TreemapColours TreemapColoursFor(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // Under a dark palette the tiles are dark, so its light text reads on
    // them; under a light palette they are light enough for dark text.
    const bool dark = RelativeLuminance(window) < RelativeLuminance(text);
    // Dark colours need more saturation to stay apart; grey stands lighter
    // than the rest under a dark palette, so as not to be taken for a folder.
    // The targets stay where the palette's text keeps a contrast of 4.5 on
    // them: a dark palette whose text is not pure white allows less light.
    const double textLight = RelativeLuminance(text);
    const double readable = dark ? (textLight + 0.05) / 4.6 - 0.05 : 4.6 * (textLight + 0.05) - 0.05;
    const auto bounded = [&](double wanted) {
        return dark ? std::min(wanted, readable) : std::max(wanted, readable);
    };
    const double target = bounded(dark ? 0.10 : 0.40), greyTarget = bounded(dark ? 0.17 : 0.40);
    const double saturation = dark ? 0.75 : 0.62;
    TreemapColours colours;
    for (size_t k = 0; k < size_t(kFileKinds); ++k) {
        const bool grey = kKindHues[k] < 0;
        colours.kinds[k] = colourOfLuminance(kKindHues[k], grey ? 0.0 : saturation, grey ? greyTarget : target);
        colours.kindText[k] = readableOn(colours.kinds[k], palette);
    }
    colours.folder = mixed(window, text, 0.12);
    colours.folderLine = mixed(window, text, 0.4);
    colours.folderText = readableOn(colours.folder, palette);
    return colours;
}

void PaintTreemap(const SquarifiedLayout& layout, const MapSource& source, const TreemapColours& colours,
                  const QFont& font, QImage& image) {
    image.fill(colours.folder);
    TileFiller filler(image);
    std::array<QRgb, kFileKinds> kinds;
    for (size_t k = 0; k < kinds.size(); ++k) kinds[k] = colours.kinds[k].rgb();
    const QRgb folder = colours.folder.rgb(), folderLine = colours.folderLine.rgb();
    const std::vector<MapTile>& tiles = layout.tiles();
    for (uint32_t i = 0; i < tiles.size(); ++i) {
        const MapTile& tile = tiles[i];
        const PixelBounds b = pixelsOf(tile.rect, image);
        if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
        if (tile.isFolder())
            filler.folder(b, pixelsOf(layout.innerRect(tile), image), pixelsOf(layout.restRect(i), image), folder,
                          folderLine);
        else
            filler.cushion(b, kinds[size_t(tile.kind)]);
    }
    paintNames(layout, source, colours, font, image);
}

} // namespace quillon
