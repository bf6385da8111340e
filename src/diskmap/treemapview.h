#pragma once
// The treemap of a folder: every folder and file a rectangle of its size,
// coloured by kind of file. Click selects, double-click, Enter or the menu's
// "Zoom in" go one folder further in towards the selection, Backspace or
// "Zoom out" one folder back; the arrows move between neighbouring tiles
// (Left and Right the folder's children, Up its folder, Down its largest child).
#include "diskmap/treemaplayout.h"
#include "diskmap/treemappaint.h"
#include <QImage>
#include <QWidget>
#include <optional>

class QAction;

namespace quillon {

class TreemapView : public QWidget {
    Q_OBJECT
public:
    explicit TreemapView(QWidget* parent = nullptr);

    // Shows `root` of `source` (which must outlive the view or be replaced)
    // sized by `measure`; zooming out stops at `root`. Nullptr shows nothing.
    void setSource(const MapSource* source, MapNode root, SizeMeasure measure);
    // The folder shown now.
    std::optional<MapNode> shownRoot() const;
    std::optional<MapNode> selected() const { return m_selected; }
    // Shows a node chosen elsewhere (the folder tree) as selected, outlined in
    // the palette's highlight colour; a node too small to draw shows as the
    // folder it lies in. Emits nothing.
    void setSelected(std::optional<MapNode> node);
    // Where a node is drawn, in the view's coordinates, if it is.
    std::optional<QRectF> nodeRect(MapNode node) const;

    bool canZoomIn() const;
    bool canZoomOut() const;
    void zoomIn();
    void zoomOut();

signals:
    // The user selected a tile (click, arrows); not sent for setSelected.
    void selectionChanged(quillon::MapNode node);
    // The user clicked a tile, selected or not.
    void nodeActivated(quillon::MapNode node);
    // Zoomed in or out: the folder now shown.
    void rootChanged(quillon::MapNode root);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ensureLayout() const;
    void ensureImage() const;
    void invalidateLayout();
    std::optional<uint32_t> tileAtPos(QPointF pos) const;
    std::optional<uint32_t> selectedTile() const;
    void selectByUser(MapNode node);
    void setRoot(MapNode root);
    void describeSelection();
    void updateActions();
    QRectF logicalRect(const TileRect& r) const;

    const MapSource* m_source = nullptr;
    MapNode m_top;  // the folder given; zooming out stops there
    MapNode m_root; // the folder shown
    SizeMeasure m_measure = SizeMeasure::Allocated;
    std::optional<MapNode> m_selected;
    QAction* m_zoomIn;
    QAction* m_zoomOut;

    // What painting keeps: the layout for the size shown, and the picture of
    // it, so a new selection only draws its outline.
    mutable SquarifiedLayout m_layout;
    mutable bool m_layoutValid = false;
    mutable QImage m_image;
    mutable bool m_imageValid = false;
    mutable std::optional<std::optional<uint32_t>> m_selectedTile;
    mutable double m_ratio = 1.0;
};

} // namespace quillon
