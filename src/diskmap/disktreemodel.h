#pragma once
// The folder tree as a view shows it: one top row per walked root, a folder's
// sub-folders and files made into rows when the view first asks for them, in
// the order of the chosen column; sort() re-sorts every level made so far.
#include "diskmap/disktree.h"
#include "shell/sizetext.h"
#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillon {

enum class TreeColumn { Name, Size, Bar, Percent, Files, Subfolders, Access };
inline constexpr int kTreeColumns = 7;

// What a removal did to a listed folder.
enum class TreeRowState { Listed, Deleted, Recycled };

class DiskTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The bar column's share of the parent, 0 to 1, for the delegate.
    static constexpr int ShareRole = Qt::UserRole + 1;

    explicit DiskTreeModel(QObject* parent = nullptr);
    ~DiskTreeModel() override;

    void setTrees(std::vector<std::unique_ptr<DiskTree>> trees);
    void clear() { setTrees({}); }
    void setMeasure(SizeMeasure measure);
    SizeMeasure measure() const { return measure_; }
    // Sizes in bytes or readable (the window's choice); sorting stays by bytes.
    void setSizeUnits(SizeUnits units);

    // The tree and node a row shows.
    struct Place {
        const DiskTree* tree = nullptr;
        MapNode node;
        size_t treeIndex = 0; // which of the trees given, for indexOf
    };
    std::optional<Place> placeOf(const QModelIndex& index) const;
    // The row of a node, its parents' levels made on the way.
    QModelIndex indexOf(size_t tree, MapNode node, int column = 0);
    // A removed folder's size reads DELETED or RECYCLED.
    void setState(const QModelIndex& index, TreeRowState state);
    TreeRowState state(const QModelIndex& index) const;
    QString cellText(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    using Key = quint64; // tree, file flag and node index in one number
    static Key keyOf(size_t tree, MapNode node);
    static size_t treeOf(Key key) { return static_cast<size_t>(key >> 33); }
    static MapNode nodeOf(Key key);
    // A folder's rows, sorted; made on first use.
    const std::vector<Key>& level(Key folder) const;
    void sortLevel(std::vector<Key>& rows) const;
    bool before(Key a, Key b) const;
    double share(Key key) const;

    std::vector<std::unique_ptr<DiskTree>> trees_;
    SizeMeasure measure_ = SizeMeasure::Allocated;
    SizeUnits units_ = SizeUnits::Bytes;
    TreeColumn sortColumn_ = TreeColumn::Size;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
    mutable std::unordered_map<Key, std::vector<Key>> levels_;
    mutable std::unordered_map<Key, int> rowOf_; // rows of the levels made
    std::unordered_map<Key, TreeRowState> states_;
};

// Paints the share of the parent as a bar in the palette's highlight colour,
// over the base colour, with the percent as text for readers.
class SizeBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// "12.5 %" in the user's locale.
QString PercentText(double share);

} // namespace quillon
