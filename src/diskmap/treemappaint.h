#pragma once
// Drawing a treemap layout into an image, without widgets: the colours of the
// kinds of file made from a palette, shaded tiles and the names that fit.
#include "diskmap/treemaplayout.h"
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <array>

namespace quillon {

struct TreemapColours {
    std::array<QColor, kFileKinds> kinds; // a file's fill, by FileKind
    QColor folder;                        // frames, headers and what is too small to draw
    QColor folderLine;                    // the edge of a folder
    std::array<QColor, kFileKinds> kindText;
    QColor folderText;
};

// The colours for a palette: the kinds of file apart by hue, all of one
// lightness that the palette's text or window colour can be read on (dark
// tiles under a dark palette, light ones under a light palette), folders
// near the window colour.
TreemapColours TreemapColoursFor(const QPalette& palette);

// Paints every tile of `layout` into `image` (whose pixel size the layout was
// made for), shaded as a cushion so nesting shows, then the names of folders
// with a header and of files large enough to hold theirs, in `font` at the
// image's device pixel ratio.
void PaintTreemap(const SquarifiedLayout& layout, const MapSource& source,
                  const TreemapColours& colours, const QFont& font, QImage& image);

} // namespace quillon
