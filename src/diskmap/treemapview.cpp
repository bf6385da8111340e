/*
 * Shows a MapSource as a treemap widget from a shown folder that zooming moves, with selection by
 * mouse and arrow keys, tooltips, an accessible description and a zoom menu. The layout, the
 * painted image and the selected tile are caches: invalidateLayout drops them, and ensureLayout,
 * ensureImage and selectedTile rebuild each only when it is next needed. The layout works in
 * device pixels, and logicalRect and tileAtPos convert to and from widget coordinates by the ratio
 * of the last layout. selectionChanged fires only for selections the user makes, and rootChanged
 * for each zoom.
 */
#include "diskmap/treemapview.h"
#include "platform/paths.h"
#include "shell/routines.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace quillon {

namespace {

const char* const kDescription =
    "Each rectangle is a folder or a file, its area its size. Enter zooms in, Backspace zooms out.";

} // namespace

// Opaque painting holds because paintEvent covers every pixel, either with the window brush or
// with an image at least the widget's size.
TreemapView::TreemapView(QWidget* parent) : QWidget(parent) {
    setObjectName("treemap");
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(60, 40);
    setAccessibleName(tr("Disk map"));
    setAccessibleDescription(tr(kDescription));
    m_zoomIn = new QAction(tr("Zoom &in"), this);
    m_zoomIn->setObjectName("zoomIn");
    m_zoomOut = new QAction(tr("Zoom &out"), this);
    m_zoomOut->setObjectName("zoomOut");
    connect(m_zoomIn, &QAction::triggered, this, &TreemapView::zoomIn);
    connect(m_zoomOut, &QAction::triggered, this, &TreemapView::zoomOut);
    // Sets the actions' enabled state before any source is given.
    updateActions();
}

// Starts shown at the walk's root, which also becomes the limit for zooming out, and clears the
// selection without emitting selectionChanged.
void TreemapView::setSource(const MapSource* source, MapNode root, SizeMeasure measure) {
    m_source = source;
    m_top = m_root = root;
    m_measure = measure;
    m_selected.reset();
    describeSelection();
    updateActions();
    invalidateLayout();
}

std::optional<MapNode> TreemapView::shownRoot() const {
    if (!m_source) return std::nullopt;
    return m_root;
}

// Sets the selection without emitting selectionChanged; an equal node returns at once, so it
// neither repaints nor looks up a tile.
void TreemapView::setSelected(std::optional<MapNode> node) {
    if (node == m_selected) return;
    m_selected = node;
    m_selectedTile.reset();
    describeSelection();
    updateActions();
    update();
}

// Emits selectionChanged only when the selection actually changes.
void TreemapView::selectByUser(MapNode node) {
    if (m_selected != node) {
        setSelected(node);
        emit selectionChanged(node);
    }
}

// Gives nothing for a node that was not laid out, such as one too small or outside the shown
// folder.
std::optional<QRectF> TreemapView::nodeRect(MapNode node) const {
    if (!m_source) return std::nullopt;
    ensureLayout();
    const std::optional<uint32_t> tile = m_layout.tileOf(node);
    if (!tile) return std::nullopt;
    return logicalRect(m_layout.tiles()[*tile].rect);
}

// Example: at ratio 2, a tile spanning device pixels 100 to 300 spans 50 to 150 in the widget.
QRectF TreemapView::logicalRect(const TileRect& r) const {
    return QRectF(QPointF(r.left / m_ratio, r.top / m_ratio), QPointF(r.right / m_ratio, r.bottom / m_ratio));
}

// The folder one step in from the one shown towards the selection.
static std::optional<MapNode> zoomTarget(const MapSource* source, MapNode root, std::optional<MapNode> selected) {
    // Example: shown /a, selected /a/b/c.txt: the walk goes c.txt, b, and b's parent is /a, so b
    // is returned. A file directly in /a, /a itself or a node outside /a gives nothing.
    if (!source || !selected) return std::nullopt;
    MapNode step = *selected;
    for (std::optional<MapNode> up = source->parent(step); up; up = source->parent(step)) {
        if (*up == root) return step.file ? std::nullopt : std::optional(step);
        step = *up;
    }
    return std::nullopt;
}

bool TreemapView::canZoomIn() const { return zoomTarget(m_source, m_root, m_selected).has_value(); }

// m_top is the root given to setSource, so zooming out never goes above it.
bool TreemapView::canZoomOut() const { return m_source && m_root != m_top; }

void TreemapView::zoomIn() {
    if (const std::optional<MapNode> target = zoomTarget(m_source, m_root, m_selected)) setRoot(*target);
}

void TreemapView::zoomOut() {
    if (!canZoomOut()) return;
    if (const std::optional<MapNode> up = m_source->parent(m_root)) setRoot(*up);
}

void TreemapView::updateActions() {
    m_zoomIn->setEnabled(canZoomIn());
    m_zoomOut->setEnabled(canZoomOut());
}

// Keeps the selection, so zooming out again can find it.
void TreemapView::setRoot(MapNode root) {
    m_root = root;
    updateActions();
    invalidateLayout();
    emit rootChanged(root);
}

// Only marks the caches stale; the layout is rebuilt when painting or a hit test needs it.
void TreemapView::invalidateLayout() {
    m_layoutValid = false;
    m_imageValid = false;
    m_selectedTile.reset();
    update();
}

// The header is one font line plus 2 logical pixels, scaled to device pixels. Example: a 300-wide
// widget at ratio 1.5 is laid out 450 wide. Rebuilding renumbers tiles, so the image and the
// selected tile are dropped.
void TreemapView::ensureLayout() const {
    if (m_layoutValid || !m_source) return;
    m_ratio = devicePixelRatioF();
    LayoutOptions options;
    options.header = (fontMetrics().height() + 2) * m_ratio;
    const TileRect bounds{0, 0, float(width() * m_ratio), float(height() * m_ratio)};
    m_layout.layout(*m_source, m_root, m_measure, bounds, options);
    m_layoutValid = true;
    m_imageValid = false;
    m_selectedTile.reset();
}

void TreemapView::ensureImage() const {
    ensureLayout();
    if (m_imageValid) return;
    // Rounds up so the image covers the fractional last pixel: 301 at ratio 1.25 gives 377 pixels
    // for a 376.25 layout.
    const QSize pixels(int(std::ceil(width() * m_ratio)), int(std::ceil(height() * m_ratio)));
    if (m_image.size() != pixels) m_image = QImage(pixels, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(m_ratio);
    // Colours come from the current palette each time the image is painted, so a palette change
    // needs only a repaint.
    PaintTreemap(m_layout, *m_source, TreemapColoursFor(palette()), font(), m_image);
    m_imageValid = true;
}

std::optional<uint32_t> TreemapView::selectedTile() const {
    if (!m_source || !m_selected) return std::nullopt;
    ensureLayout();
    if (!m_selectedTile) {
        // A node too small to be drawn shows as the nearest folder that is.
        std::optional<uint32_t> tile;
        // Walks up from the selection until some ancestor has a tile; the answer, "no tile"
        // included, stays cached until the selection or the layout changes.
        for (std::optional<MapNode> node = m_selected; node && !tile; node = m_source->parent(*node))
            tile = m_layout.tileOf(*node);
        m_selectedTile = tile;
    }
    return *m_selectedTile;
}

std::optional<uint32_t> TreemapView::tileAtPos(QPointF pos) const {
    if (!m_source) return std::nullopt;
    ensureLayout();
    // tileAt returns the deepest tile under the point.
    return m_layout.tileAt(pos.x() * m_ratio, pos.y() * m_ratio);
}

void TreemapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_source) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    ensureImage();
    painter.drawImage(QPointF(0, 0), m_image);
    if (const std::optional<uint32_t> tile = selectedTile()) {
        // Widens a tile below 8 pixels around its centre: a 2-wide tile grows by 3 on each side.
        QRectF r = logicalRect(m_layout.tiles()[*tile].rect);
        // However small the tile, its outline can be seen.
        if (r.width() < 8) r.adjust(-(8 - r.width()) / 2, 0, (8 - r.width()) / 2, 0);
        if (r.height() < 8) r.adjust(0, -(8 - r.height()) / 2, 0, (8 - r.height()) / 2);
        // Draws a 3-pixel highlight ring with a 1-pixel contrasting line inside it; the half-pixel
        // insets keep both pens within the tile.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
        painter.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
        painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1));
        painter.drawRect(r.adjusted(3.5, 3.5, -3.5, -3.5));
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// The layout bounds follow the widget size, so a resize needs a new layout.
void TreemapView::resizeEvent(QResizeEvent* event) {
    invalidateLayout();
    QWidget::resizeEvent(event);
}

// Font and style changes move the header height and so the layout; a palette change only recolours
// the cached image.
void TreemapView::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        invalidateLayout(); // the headers follow the font
        break;
    case QEvent::PaletteChange:
        m_imageValid = false;
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Gives the node's path and its size with thousands separators in the current measure.
static QString nodeText(const MapSource& source, MapNode node, SizeMeasure measure) {
    return DisplayPath(source.path(node)) + "\n" + FormatThousands(source.size(node, measure)) + " bytes";
}

void TreemapView::describeSelection() {
    setAccessibleDescription(m_source && m_selected ? nodeText(*m_source, *m_selected, m_measure)
                                                    : tr(kDescription));
}

// Consumes every tooltip event; over no tile, or with no source, it hides any tooltip shown.
bool TreemapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<uint32_t> tile = tileAtPos(help->pos()))
            QToolTip::showText(help->globalPos(), nodeText(*m_source, m_layout.tiles()[*tile].node, m_measure),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// A right press selects too, so the context menu's Zoom in then aims at the tile clicked;
// nodeActivated fires even when the node was already selected.
void TreemapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        if (const std::optional<uint32_t> tile = tileAtPos(event->position())) {
            const MapNode node = m_layout.tiles()[*tile].node;
            selectByUser(node);
            emit nodeActivated(node);
        }
    }
    QWidget::mousePressEvent(event);
}

// The first press of the double click has already selected the tile; zoomIn then steps one folder
// towards it, and does nothing for a file directly in the shown folder.
void TreemapView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (const std::optional<uint32_t> tile = tileAtPos(event->position())) selectByUser(m_layout.tiles()[*tile].node);
    zoomIn();
}

void TreemapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        zoomIn();
        return;
    case Qt::Key_Backspace:
        zoomOut();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!m_source) break;
        ensureLayout();
        const std::vector<MapTile>& tiles = m_layout.tiles();
        const std::optional<uint32_t> from = selectedTile();
        std::optional<uint32_t> to;
        // With nothing selected, any arrow selects the top tile.
        if (!from) {
            if (!tiles.empty()) to = 0;
        } else if (event->key() == Qt::Key_Up) {
            if (tiles[*from].parent != kNoTile) to = tiles[*from].parent;
        } else if (event->key() == Qt::Key_Down) {
            // Down picks the first tile whose parent is the current one, which is its largest
            // child; a file or an empty folder has none.
            for (size_t i = *from + 1; i < tiles.size() && !to; ++i)
                if (tiles[i].parent == *from) to = uint32_t(i);
        } else {
            // The children of a folder lie next to each other in the tiles.
            const int64_t next = int64_t(*from) + (event->key() == Qt::Key_Right ? 1 : -1);
            // Tile 0 is the top and has no siblings, hence next > 0. Example: siblings at tiles 5
            // to 8: Right from 8 reaches tile 9 of another folder and stays put.
            if (next > 0 && next < int64_t(tiles.size()) && tiles[size_t(next)].parent == tiles[*from].parent)
                to = uint32_t(next);
        }
        if (to) selectByUser(tiles[*to].node);
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TreemapView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint place = event->pos();
    // From the keyboard the menu opens at the selected tile's centre, else at the widget's centre;
    // from the mouse it opens at the pointer.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (const std::optional<uint32_t> tile = selectedTile())
            place = logicalRect(m_layout.tiles()[*tile].rect).center().toPoint();
        else
            place = rect().center();
    }
    QMenu menu(this);
    menu.addAction(m_zoomIn);
    menu.addAction(m_zoomOut);
    menu.exec(mapToGlobal(place));
}

} // namespace quillon
