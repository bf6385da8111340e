/*
 * Shows rows of a FileStore as a table of the chosen columns. order_ maps each view row to a store
 * row, and appendRow only queues a row. finishRows later announces the whole batch, and
 * appendedFrom_ counts the rows views know about. Cell text is built per column kind from the
 * store. When a ledger is set, the mark column shows a cross for marked store rows, and groups_
 * decides which rows get the alternate background. setOrder reorders through a layout change,
 * while setStore and setColumns reset the model.
 */
#include "scan/resultmodel.h"
#include "platform/clock.h"
#include "scan/markledger.h"
#include "shell/palettecolours.h"
#include "shell/routines.h"
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace quillon {

namespace {

// kNoDate means "not recorded" and shows as an empty cell.
QString dateText(DateTime value) {
    if (value == kNoDate) return {};
    const QDateTime moment = ToQDateTime(value);
    // A moment that fails to convert also shows as an empty cell; otherwise the date is written in
    // the current locale's short format.
    return moment.isValid() ? QLocale().toString(moment.date(), QLocale::ShortFormat) : QString();
}

// Same as dateText, but gives the time of day in the locale's long format.
QString timeText(DateTime value) {
    if (value == kNoDate) return {};
    const QDateTime moment = ToQDateTime(value);
    return moment.isValid() ? QLocale().toString(moment.time(), QLocale::LongFormat) : QString();
}

} // namespace

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultModel::setStore(const FileStore* store) {
    // The old order_ and groups_ refer to rows of the previous store, so all of it is dropped
    // inside a reset; swapping with empty vectors also frees their capacity.
    beginResetModel();
    store_ = store;
    std::vector<uint32_t>().swap(order_);
    std::vector<uint32_t>().swap(groups_);
    appendedFrom_ = 0;
    endResetModel();
}

void ResultModel::setColumns(std::vector<GridColumn> columns, int markColumn) {
    // Rows stay; only the views' idea of the columns is rebuilt.
    beginResetModel();
    columns_ = std::move(columns);
    markColumn_ = markColumn;
    endResetModel();
}

void ResultModel::clearRows() {
    // Only the rows go; the columns and their widths stay.
    const bool announced = appendedFrom_ > 0;
    // Only rows already announced are reported as removed: with appendedFrom_ 3 the views hear of
    // rows 0..2, and queued rows that were never announced go silently.
    if (announced) beginRemoveRows({}, 0, static_cast<int>(appendedFrom_) - 1);
    std::vector<uint32_t>().swap(order_);
    std::vector<uint32_t>().swap(groups_);
    appendedFrom_ = 0;
    if (announced) endRemoveRows();
}

// The row stays invisible until finishRows, since rowCount reports appendedFrom_ and not
// order_.size().
void ResultModel::appendRow(uint32_t storeRow) { order_.push_back(storeRow); }

void ResultModel::finishRows() {
    // Nothing was queued since the last batch, so views are not told anything.
    if (appendedFrom_ >= order_.size()) return;
    // One insertion for the whole batch: views learn of a million rows at once.
    beginInsertRows({}, static_cast<int>(appendedFrom_), static_cast<int>(order_.size()) - 1);
    appendedFrom_ = order_.size();
    endInsertRows();
}

void ResultModel::setOrder(std::vector<uint32_t> order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    order_ = std::move(order);
    // Clamping keeps rowCount within order_: with appendedFrom_ 10 and a new order of 8 entries, 8
    // rows remain; a longer order leaves its extra rows unannounced.
    appendedFrom_ = std::min(appendedFrom_, order_.size());
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultModel::setSizeUnits(SizeUnits units) {
    // Setting the same units again repaints nothing.
    if (units == sizeUnits_) return;
    sizeUnits_ = units;
    for (size_t column = 0; column < columns_.size(); ++column) {
        // Only Size columns change their text, and an empty model is skipped because
        // index(rowCount() - 1, ...) would ask for row -1.
        if (columns_[column].kind != ColumnKind::Size || rowCount() == 0) continue;
        emit dataChanged(index(0, int(column)), index(rowCount() - 1, int(column)),
                         {Qt::DisplayRole});
    }
}

bool ResultModel::isMarked(int row) const {
    // The ledger is keyed by store row, so a mark stays with its file when setOrder reorders the
    // rows.
    if (!ledger_ || row < 0 || static_cast<size_t>(row) >= order_.size()) return false;
    return ledger_->isMarked(order_[static_cast<size_t>(row)]);
}

void ResultModel::announceMark(int row) {
    // The mark column may lie outside the columns given, and then there is no cell to repaint.
    if (row >= 0 && row < rowCount() && markColumn_ < columnCount()) {
        const QModelIndex cell = index(row, markColumn_);
        emit dataChanged(cell, cell, {Qt::DecorationRole});
    }
}

void ResultModel::announceMarks() {
    if (rowCount() > 0 && markColumn_ < columnCount())
        emit dataChanged(index(0, markColumn_), index(rowCount() - 1, markColumn_),
                         {Qt::DecorationRole});
}

// One picture is shared by every model and is redrawn only when the colour from OnWindow differs
// from the one it was last drawn in.
const QImage& ResultModel::markPicture() {
    // A red cross: the row is marked to be cleaned up. Drawn again when the
    // program's palette turns dark or light.
    static QImage picture;
    static QColor drawnIn;
    const QColor colour = OnWindow(QColor(176, 0, 0), QGuiApplication::palette());
    if (picture.isNull() || colour != drawnIn) {
        picture = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        drawnIn = colour;
    }
    return picture;
}

QString ResultModel::cellText(int row, int column) const {
    // Out-of-range cells, or a model without a store, give empty text.
    if (!store_ || row < 0 || static_cast<size_t>(row) >= order_.size() || column < 0 ||
        static_cast<size_t>(column) >= columns_.size())
        return {};
    const uint32_t r = order_[static_cast<size_t>(row)];
    const FileRow& file = store_->row(r);
    switch (columns_[static_cast<size_t>(column)].kind) {
    case ColumnKind::Name: return DisplayPath(store_->name(r));
    case ColumnKind::Size: return SizeText(file.size, sizeUnits_);
    case ColumnKind::ModifiedDate: return dateText(file.modified);
    case ColumnKind::ModifiedTime: return timeText(file.modified);
    case ColumnKind::AccessDate: return dateText(file.accessed);
    case ColumnKind::CreatedDate: return dateText(file.created);
    case ColumnKind::Folder: return DisplayPath(store_->folder(r));
    case ColumnKind::FullPath: return DisplayPath(store_->path(r));
    case ColumnKind::Type: return store_->typeName(r);
    }
    return {};
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    // Queued rows not yet announced by finishRows are hidden from views.
    return parent.isValid() ? 0 : static_cast<int>(appendedFrom_);
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

void ResultModel::setGroups(std::vector<uint32_t> groups) {
    groups_ = std::move(groups);
    // Every cell is repainted because the background of any row may change with the new groups.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool ResultModel::startsGroup(int row) const {
    const auto r = static_cast<size_t>(row);
    // Row 0 never starts a group, and neither does any row past groups_; with groups {0,0,1}, only
    // row 2 starts one.
    return r > 0 && r < groups_.size() && groups_[r] != groups_[r - 1];
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // Size columns are right-aligned so their digits line up; all other columns are
        // left-aligned.
        const bool right = columns_[static_cast<size_t>(index.column())].kind == ColumnKind::Size;
        return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) |
                                                 Qt::AlignVCenter));
    }
    case Qt::DecorationRole:
        if (index.column() == markColumn_ && isMarked(index.row())) return markPicture();
        return {};
    case Qt::BackgroundRole: {
        const auto r = static_cast<size_t>(index.row());
        // Rows whose group id is odd get the palette's alternate base; even ids and rows without a
        // group use the default background.
        if (r < groups_.size() && groups_[r] % 2 == 1)
            return QGuiApplication::palette().alternateBase();
        return {};
    }
    default: return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        // Every title is left-aligned, Size included; vertical headers and other roles fall back
        // to the default.
        if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace quillon
