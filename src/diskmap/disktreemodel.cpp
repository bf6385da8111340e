/*
 * Serves one or more DiskTrees to Qt item views. Each row's internal id is a Key that packs the
 * index into trees_, a file flag and the node index. level() builds a folder's rows the first time
 * they are asked for, sorts them with before() and records every key's row in rowOf_. index(),
 * parent() and indexOf() depend on rowOf_ holding every key that has been handed out in an index.
 * sort() re-sorts all the levels made so far and moves persistent indexes through their keys.
 * setTrees() drops the levels, rows and states, because all of them are keyed by tree index.
 */
#include "diskmap/disktreemodel.h"
#include "platform/paths.h"
#include "platform/textcase.h"
#include "shell/routines.h"
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace quillon {

namespace {

// Bit 32 marks a file and the tree index starts at bit 33, so a node index keeps all 32 low bits.
constexpr quint64 kFileBit = quint64{1} << 32;
// The top level's parent: no node has it.
constexpr quint64 kTopKey = ~quint64{0};

// Kept in TreeColumn's order. headerData replaces the Size title with the name of the measure.
const char* const kTitles[kTreeColumns] = {"Name",  "Size",         "Size bar",          "% of Parent",
                                           "Files", "Sub-folders", "Latest File Access"};

// Only the numeric columns are right aligned; the name, the bar and the date stay left.
bool RightAligned(TreeColumn column) {
    return column == TreeColumn::Size || column == TreeColumn::Percent ||
           column == TreeColumn::Files || column == TreeColumn::Subfolders;
}

} // namespace

// The share is a fraction, so 0.125 becomes 12.5 with one decimal in the user's locale.
QString PercentText(double share) {
    return QLocale().toString(100.0 * share, 'f', 1) + QStringLiteral(" %");
}

DiskTreeModel::DiskTreeModel(QObject* parent) : QAbstractItemModel(parent) {}
DiskTreeModel::~DiskTreeModel() = default;

// Example: tree 1, folder 7 gives 0x200000007, and the file 7 of the same tree gives 0x300000007.
DiskTreeModel::Key DiskTreeModel::keyOf(size_t tree, MapNode node) {
    return (quint64{tree} << 33) | (node.file ? kFileBit : 0) | node.index;
}

// Only the low 33 bits are read here; treeOf() takes the bits above them.
MapNode DiskTreeModel::nodeOf(Key key) {
    return MapNode{static_cast<uint32_t>(key & 0xFFFFFFFFu), (key & kFileBit) != 0};
}

// Null and empty trees are dropped, so every kept tree has a root. Keys index the kept list, not
// the list as given.
void DiskTreeModel::setTrees(std::vector<std::unique_ptr<DiskTree>> trees) {
    beginResetModel();
    trees_.clear();
    for (std::unique_ptr<DiskTree>& tree : trees)
        if (tree && !tree->empty()) trees_.push_back(std::move(tree));
    levels_.clear();
    rowOf_.clear();
    states_.clear();
    endResetModel();
}

void DiskTreeModel::setSizeUnits(SizeUnits units) {
    if (units == units_) return;
    // Every made level's size texts change, no row moves: the views ask
    // again for what they show.
    emit layoutAboutToBeChanged();
    units_ = units;
    emit layoutChanged();
}

// Re-sorting keeps rows in size order under the new measure. The header changes because the Size
// title names the measure.
void DiskTreeModel::setMeasure(SizeMeasure measure) {
    if (measure == measure_) return;
    measure_ = measure;
    // Sizes change, and with them the order of every level sorted by size.
    sort(static_cast<int>(sortColumn_), sortOrder_);
    emit headerDataChanged(Qt::Horizontal, 0, kTreeColumns - 1);
}

// A strict order for stable_sort over one level, where both keys belong to the same tree. The top
// level is never sorted, so the tree taken from a alone is enough.
bool DiskTreeModel::before(Key a, Key b) const {
    const DiskTree& tree = *trees_[treeOf(a)];
    const MapNode x = nodeOf(a);
    const MapNode y = nodeOf(b);
    // Case-folded names compare first, and a byte comparison breaks ties, so two names that fold
    // alike still keep a fixed order.
    const auto nameLess = [&](MapNode m, MapNode n) {
        const int c = CompareFolded(tree.name(m), tree.name(n));
        return c != 0 ? c < 0 : tree.name(m) < tree.name(n);
    };
    if (sortColumn_ == TreeColumn::Name)
        return sortOrder_ == Qt::AscendingOrder ? nameLess(x, y) : nameLess(y, x);
    double p = 0, q = 0;
    switch (sortColumn_) {
    // A file counts 0 here rather than its 1 from files(), which matches its empty cell.
    case TreeColumn::Files:
        p = static_cast<double>(x.file ? 0 : tree.files(x));
        q = static_cast<double>(y.file ? 0 : tree.files(y));
        break;
    case TreeColumn::Subfolders:
        p = static_cast<double>(tree.subfolders(x));
        q = static_cast<double>(tree.subfolders(y));
        break;
    case TreeColumn::Access:
        p = tree.latestAccess(x);
        q = tree.latestAccess(y);
        break;
    // Size, Bar and Percent all sort by size, since within one level a share only grows with the
    // size.
    default:
        p = static_cast<double>(tree.size(x, measure_));
        q = static_cast<double>(tree.size(y, measure_));
        break;
    }
    if (p != q) return sortOrder_ == Qt::AscendingOrder ? p < q : p > q;
    return nameLess(x, y); // equal keys in name order either way
}

// Row numbers are rewritten after every sort; parent() and sort() read them back from rowOf_.
void DiskTreeModel::sortLevel(std::vector<Key>& rows) const {
    std::stable_sort(rows.begin(), rows.end(), [this](Key a, Key b) { return before(a, b); });
    for (size_t i = 0; i < rows.size(); ++i) rowOf_[rows[i]] = static_cast<int>(i);
}

// The map's elements stay in place when it rehashes, so a returned reference lasts until
// setTrees() clears the map.
const std::vector<DiskTreeModel::Key>& DiskTreeModel::level(Key folder) const {
    auto found = levels_.find(folder);
    if (found != levels_.end()) return found->second;
    std::vector<Key> rows;
    // The roots are never sorted: their row is their tree index, and sort() skips this level.
    if (folder == kTopKey) {
        // The roots in the order they were walked.
        for (size_t t = 0; t < trees_.size(); ++t) {
            rows.push_back(keyOf(t, trees_[t]->root()));
            rowOf_[rows.back()] = static_cast<int>(t);
        }
        return levels_.emplace(folder, std::move(rows)).first->second;
    }
    const size_t t = treeOf(folder);
    std::vector<MapNode> nodes;
    trees_[t]->unsortedChildren(nodeOf(folder), nodes);
    rows.reserve(nodes.size());
    for (const MapNode node : nodes) rows.push_back(keyOf(t, node));
    sortLevel(rows);
    return levels_.emplace(folder, std::move(rows)).first->second;
}

// Persistent indexes are first saved as keys. After the levels are re-sorted, each is rebuilt at
// its key's new row in the same column. Every saved key has a row because it came from a made
// level.
void DiskTreeModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kTreeColumns) return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& index : before) keys.push_back(index.internalId());
    sortColumn_ = static_cast<TreeColumn>(column);
    sortOrder_ = order;
    for (auto& [folder, rows] : levels_)
        if (folder != kTopKey) sortLevel(rows);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.push_back(createIndex(rowOf_.at(keys[static_cast<size_t>(i)]), before[i].column(),
                                    static_cast<quintptr>(keys[static_cast<size_t>(i)])));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// Yields nothing for an invalid index or an index of another model.
std::optional<DiskTreeModel::Place> DiskTreeModel::placeOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return std::nullopt;
    const Key key = index.internalId();
    return Place{trees_[treeOf(key)].get(), nodeOf(key), treeOf(key)};
}

// The chain runs from the node up to its root and is then walked top down, making each level on
// the way. For a node in root/a/b, the levels of the top, root, a and b are made, so rowOf_ holds
// the node's row. A tree index out of range gives an invalid index.
QModelIndex DiskTreeModel::indexOf(size_t tree, MapNode node, int column) {
    if (tree >= trees_.size()) return {};
    std::vector<MapNode> chain;
    for (std::optional<MapNode> at = node; at; at = trees_[tree]->parent(*at)) chain.push_back(*at);
    Key parent = kTopKey;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        level(parent);
        parent = keyOf(tree, *it);
    }
    const Key key = keyOf(tree, node);
    return createIndex(rowOf_.at(key), column, static_cast<quintptr>(key));
}

// States are keyed by node, not by row, so they survive sorting. Only the Size cell shows a state,
// so only that cell is repainted.
void DiskTreeModel::setState(const QModelIndex& index, TreeRowState state) {
    if (!index.isValid()) return;
    states_[index.internalId()] = state;
    const QModelIndex size = index.siblingAtColumn(static_cast<int>(TreeColumn::Size));
    emit dataChanged(size, size, {Qt::DisplayRole});
}

TreeRowState DiskTreeModel::state(const QModelIndex& index) const {
    if (!index.isValid()) return TreeRowState::Listed;
    const auto found = states_.find(index.internalId());
    return found == states_.end() ? TreeRowState::Listed : found->second;
}

// A file has no rows. Any column of a folder serves as the parent, since only the key is read.
QModelIndex DiskTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= kTreeColumns) return {};
    const Key up = parent.isValid() ? Key{parent.internalId()} : kTopKey;
    if (up != kTopKey && (nodeOf(up).file)) return {};
    const std::vector<Key>& rows = level(up);
    if (static_cast<size_t>(row) >= rows.size()) return {};
    return createIndex(row, column, static_cast<quintptr>(rows[static_cast<size_t>(row)]));
}

// The parent's row exists because the child's index came from a level below it, and that level
// could only be made through the parent's own level. The column is 0, as Qt expects of a parent.
QModelIndex DiskTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const Key key = child.internalId();
    const size_t t = treeOf(key);
    const std::optional<MapNode> up = trees_[t]->parent(nodeOf(key));
    if (!up) return {};
    const Key upKey = keyOf(t, *up);
    return createIndex(rowOf_.at(upKey), 0, static_cast<quintptr>(upKey));
}

// Only column 0 of a folder has rows, as Qt tree views expect.
int DiskTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && (parent.column() != 0 || nodeOf(parent.internalId()).file)) return 0;
    return static_cast<int>(level(parent.isValid() ? Key{parent.internalId()} : kTopKey).size());
}

int DiskTreeModel::columnCount(const QModelIndex&) const { return kTreeColumns; }

// Asks the tree directly, so a closed folder can show its expander without making and sorting its
// level.
bool DiskTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return !trees_.empty();
    if (parent.column() != 0) return false;
    const Key key = parent.internalId();
    return trees_[treeOf(key)]->hasChildren(nodeOf(key));
}

// A root is the whole of itself. A parent of size 0 gives 0 instead of dividing by zero. Example:
// 300 of 1200 bytes gives 0.25.
double DiskTreeModel::share(Key key) const {
    const DiskTree& tree = *trees_[treeOf(key)];
    const MapNode node = nodeOf(key);
    const std::optional<MapNode> up = tree.parent(node);
    if (!up) return 1.0;
    const int64_t whole = tree.size(*up, measure_);
    return whole > 0 ? static_cast<double>(tree.size(node, measure_)) / static_cast<double>(whole) : 0.0;
}

QString DiskTreeModel::cellText(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const Key key = index.internalId();
    const DiskTree& tree = *trees_[treeOf(key)];
    const MapNode node = nodeOf(key);
    switch (static_cast<TreeColumn>(index.column())) {
    case TreeColumn::Name: return DisplayPath(std::string(tree.name(node)));
    case TreeColumn::Size:
        // Once a removal is recorded, the label replaces the size for good.
        switch (state(index)) {
        case TreeRowState::Deleted: return QStringLiteral("DELETED");
        case TreeRowState::Recycled: return QStringLiteral("RECYCLED");
        case TreeRowState::Listed: break;
        }
        return SizeText(tree.size(node, measure_), units_);
    case TreeColumn::Bar: return {};
    case TreeColumn::Percent: return PercentText(share(key));
    // Files and sub-folders are left blank for a file; an access date is left blank when none was
    // recorded.
    case TreeColumn::Files: return node.file ? QString() : QString::number(tree.files(node));
    case TreeColumn::Subfolders: return node.file ? QString() : QString::number(tree.subfolders(node));
    case TreeColumn::Access: {
        const DateTime latest = tree.latestAccess(node);
        return latest == kNoDate ? QString() : SafeDateText(latest);
    }
    }
    return {};
}

QVariant DiskTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto column = static_cast<TreeColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole: return cellText(index);
    case Qt::AccessibleTextRole:
        // The bar reads as its percent.
        return column == TreeColumn::Bar ? PercentText(share(index.internalId())) : cellText(index);
    // The raw fraction, for SizeBarDelegate. Views show the Percent column's text instead.
    case ShareRole: return share(index.internalId());
    case Qt::ToolTipRole:
        if (column == TreeColumn::Name) {
            const Key key = index.internalId();
            // The name shows only the node's own name, so the tooltip gives the whole path.
            return DisplayPath(trees_[treeOf(key)]->path(nodeOf(key)));
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment((RightAligned(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant DiskTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kTreeColumns) return {};
    // Names sort A to Z first, numbers and dates largest first.
    if (role == Qt::InitialSortOrderRole)
        return section == static_cast<int>(TreeColumn::Name) ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (section == static_cast<int>(TreeColumn::Size))
            return measure_ == SizeMeasure::Apparent ? QStringLiteral("Apparent Size")
                                                     : QStringLiteral("Size on Disk");
        return QString(kTitles[section]);
    }
    return {};
}

// The cell is drawn as usual first, then the bar is painted over it in a frame inset by 2 pixels
// across and 3 pixels down. A cell too small for a frame gets no bar.
void SizeBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index); // background and selection
    // The share is clamped to 0..1, so the bar never leaves its frame.
    const double share = std::clamp(index.data(DiskTreeModel::ShareRole).toDouble(), 0.0, 1.0);
    const QRect frame = option.rect.adjusted(2, 3, -2, -3);
    if (frame.width() <= 2 || frame.height() <= 2) return;
    const QPalette& palette = option.palette;
    painter->save();
    painter->setPen(palette.color(QPalette::Mid));
    painter->setBrush(palette.color(QPalette::Base));
    // The outline is drawn one pixel smaller, because the pen draws one pixel beyond the
    // rectangle's right and bottom edges.
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    QRect bar = frame.adjusted(1, 1, -1, -1);
    // The width is rounded to the nearest pixel. Example: an inner width of 100 and a share of
    // 0.255 give 26 pixels.
    bar.setWidth(static_cast<int>(bar.width() * share + 0.5));
    // The selection draws in Highlight: the bar then takes the text colour
    // drawn on it, so it still shows.
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(bar, palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight));
    painter->restore();
}

} // namespace quillon
