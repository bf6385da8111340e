#pragma once
// The table model of a result list: row indices into a FileStore in grid
// order, the texts of their cells, the group shading, and the mark picture
// of the rows its MarkLedger holds marked.
#include "scan/filestore.h"
#include "shell/sizetext.h"
#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

class QImage;

namespace quillon {

class MarkLedger;

enum class ColumnKind {
    Name,         // the file's name
    Size,         // SizeText of the size in the model's units, right-aligned
    ModifiedDate, // short date
    ModifiedTime, // long time
    AccessDate,   // short date, empty when not recorded
    CreatedDate,  // short date, empty when not recorded
    Folder,       // folder text
    FullPath,     // the full path in its real case
    Type,         // FileTypeName of the extension
};

struct GridColumn {
    QString title;
    ColumnKind kind;
    // Design pixels at 96 dpi. The rest of the width goes in equal parts to
    // the columns of width 0, or to the last column when none has width 0.
    int width;
};

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr);

    void setStore(const FileStore* store);
    const FileStore* store() const { return store_; }
    // Where the marks are kept (the grid's); none: no row shows a mark.
    void setLedger(const MarkLedger* ledger) { ledger_ = ledger; }
    void setColumns(std::vector<GridColumn> columns, int markColumn);
    const std::vector<GridColumn>& columns() const { return columns_; }
    int markColumn() const { return markColumn_; }

    // Rows in grid order, as store indices.
    void clearRows();
    void appendRow(uint32_t storeRow); // call finishRows() after a batch
    void finishRows();
    const std::vector<uint32_t>& order() const { return order_; }
    std::vector<uint32_t>& mutableOrder() { return order_; }
    uint32_t storeRow(int row) const { return order_[static_cast<size_t>(row)]; }
    // Replaces the grid order (a permutation of the rows listed) as one layout
    // change; marks go with their rows. Use this rather than mutableOrder()
    // while a view shows the model.
    void setOrder(std::vector<uint32_t> order);

    // The group of each grid row, for lists whose groups do not show in
    // their cells (equal contents): every other group is shaded, and print
    // and clipboard put an empty line between groups. Empty: no groups.
    // Cleared with the rows.
    void setGroups(std::vector<uint32_t> groups);
    const std::vector<uint32_t>& groups() const { return groups_; }
    // Whether `row` starts a group other than the one before it.
    bool startsGroup(int row) const;

    // What the ledger says of the row's file.
    bool isMarked(int row) const;
    // The ledger changed the mark of one row / of any rows: views redraw it.
    void announceMark(int row);
    void announceMarks();
    // The 16 x 16 picture a marked row shows in its mark column.
    static const QImage& markPicture();

    // How the Size column shows sizes; a change redraws it.
    void setSizeUnits(SizeUnits units);
    SizeUnits sizeUnits() const { return sizeUnits_; }

    // The text of a cell as shown (also used for printing).
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const FileStore* store_ = nullptr;
    const MarkLedger* ledger_ = nullptr;
    std::vector<GridColumn> columns_;
    int markColumn_ = 0;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> groups_; // by grid row; empty when the list has none
    size_t appendedFrom_ = 0;    // rows up to here have been announced to views
    SizeUnits sizeUnits_ = SizeUnits::Bytes;
};

} // namespace quillon
