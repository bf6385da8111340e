#pragma once
// The grid every finder lists its results in: a QTableView over a
// ResultModel, wiring its options menu, keys and title clicks to the pieces
// that do the work: the MarkLedger, SortRows and the SortHeader, the printed
// report, the clipboard and the saved list, and the listed file's Open, its
// folder in the file manager, View, Details and Browse.
#include "scan/filestore.h"
#include "scan/gridexport.h"
#include "scan/gridprint.h"
#include "scan/markledger.h"
#include "scan/resultmodel.h"
#include "scan/sortheader.h"
#include "scan/sortrows.h"
#include <QTableView>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace quillon {

// One item of a finder's "Sort" menu.
struct SortMenuItem {
    SortItem item;
    QString caption;
};

class ResultGrid : public QTableView {
    Q_OBJECT
public:
    explicit ResultGrid(QWidget* parent = nullptr);

    ResultModel* model() const { return model_; }
    void setStore(const FileStore* store);
    void setColumns(std::vector<GridColumn> columns, int markColumn);
    // Sort items apply to the columns that show their key (title clicks too).
    void setSortDirections(SortDirections* directions);
    // Whether the user may sort: the "Sort" menu is shown and title clicks sort
    // only when allowed (on by default). sortBy() itself always works.
    void setSortingAllowed(bool allowed);
    bool sortingAllowed() const { return sortingAllowed_; }
    void setSortChoice(SortChoice choice) { sortHeader_->setChoice(choice); }
    // applyColumnWidths shares out the client width minus this many design
    // pixels (default: the fixed columns' widths plus 25).
    void setLastColumnAllowance(int pixels) { lastColumnAllowance_ = pixels; }

    // The "Sort" menu's items in their order (default: "&Size", "&Date",
    // "&Access Date", "&Name", "&Type"). The first is the one checked on ClearGrid.
    void setSortMenu(const std::vector<SortMenuItem>& items);

    // How the Size column and the totals show sizes (bytes until set); the
    // grid follows the user's later changes of the setting by itself.
    void setSizeUnits(SizeUnits units);
    SizeUnits sizeUnits() const { return model_->sizeUnits(); }

    // Empties rows, marks, lbDeleted and the totals; the first sort item checked.
    void ClearGrid();
    void addToGrid(uint32_t storeRow);
    void finishFill();
    int RowsUsed() const;

    // Marks. Rows are data rows from 0.
    void deleteOneFile(int row); // toggles the mark; deletes nothing
    void MarkThisFile(int row) { deleteOneFile(row); }
    void markAll();
    void unmarkAll();
    // Marks exactly these data rows (in this order), every other row unmarked.
    void markOnly(const std::vector<int>& rows);
    // The Mark button / Delete key: toggle the selected row, then move down.
    void markSelectedAndAdvance();
    // The marks as the ledger keeps them, by store row; the rest below asks it.
    const MarkLedger& marks() const { return ledger_; }
    const std::vector<std::string>& lbDeleted() const { return ledger_.paths(); }
    // The marked files in marking order with what each was when it was found,
    // for the removal window.
    std::vector<SeenFile> markedFiles() const { return ledger_.markedFiles(); }
    int64_t MarkedCount() const { return ledger_.count(); }
    int64_t MarkedBytes() const { return ledger_.bytes(); }
    // "%d files %s bytes", or the readable size in place of "%s bytes"
    QString totalsText() const;

    int selectedRow() const; // -1 when no data row is selected
    std::string fullPath(int row) const;

    // A sort the user chose: by an item, its stored direction used as the
    // sort choice says.
    void sortBy(SortItem item);
    // Sorts by an item in the given direction and checks it; no stored
    // direction changes. Needs at least one row.
    void sortIn(SortItem item, bool descending);
    // The rows are in that order already: only the menu's tick and the
    // title's arrow say so.
    void showSortedIn(SortItem item, bool descending);
    // The checked sort item, nothing when none is checked.
    std::optional<SortItem> checkedSortItem() const { return sortHeader_->checked(); }
    // Checks one item of the "Sort" menu (nothing: none); sorts nothing.
    void checkSortItem(std::optional<SortItem> item) { sortHeader_->check(item); }

    // The printed report: title, "Printed : " line, two empty lines, then every
    // row including the titles, each cell in a field of (column width div 6).
    QStringList PrintGridLines(const QString& title) const;
    // Shows the printer dialog and prints the report.
    void PrintGrid(const QString& title);

    QString clipboardText() const; // one full path per row, a line feed between
    void copyToClipboard();
    // Asks where, then saves every row as CSV or JSON Lines (an error box
    // with the reason when it cannot be written).
    void saveList(ExportFormat format);

    // Opens the selected row's file with the desktop; "Couldn't open " + path
    // when the desktop refuses; nothing when the file is gone.
    void openSelected();
    // The selected row's file shown in its folder by the file manager.
    void openFolderSelected();
    void viewSelected();
    void detailsSelected();
    // The browser opened on the selected row's folder with its file chosen.
    void browseSelected(const QString& mask);

    // Column widths for a client width: design pixels scaled by dpi / 96 (or
    // the font), at least the title and a typical cell of each column; widths
    // the user dragged stay; the last column takes what is left.
    void applyColumnWidths(int clientWidth);
    // The narrowest a column may be in the font and style in use.
    int contentWidth(int column) const;

    // The options menu ("Details", "Sort", "Mark", "Resize", -, "Open", "Open
    // containing folder", "View", -, "Print", "Clipboard", "Save as CSV...",
    // "Save as JSON Lines...", -, "Search hidden folders", "Show sizes in kB,
    // MB and GB"), also the
    // right-click menu.
    QMenu* optionsMenu() const { return menu_; }
    QAction* mnuDetails;
    QMenu* mnuSort;
    PerSortItem<QAction*> mnuSortItems; // also those not in the menu
    QMenu* mnuMark;
    QAction* mnuMarkAll;
    QAction* mnuUnmarkAll;
    QMenu* mnuResize;
    QAction* mnuShrink;
    QAction* mnuRestore;
    QAction* mnuOpen;
    QAction* mnuOpenFolder;
    QAction* mnuView;
    QAction* mnuPrint;
    QAction* mnuClipboard;
    QAction* mnuSaveCsv;
    QAction* mnuSaveJson;
    QAction* mnuHidden; // "Search hidden folders", checkable, the program-wide setting
    QAction* mnuReadableSizes; // "Show sizes in kB, MB and GB", checkable, the same

signals:
    // Marks or totals changed: the finder updates the status line and Clean.
    void marksChanged();
    // The sizes are shown in other units: texts made of the totals are redone.
    void sizeUnitsChanged();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void buildMenu();
    void userResizedColumn(int column, int width);
    std::vector<int> columnWidths() const;

    ResultModel* model_;
    QMenu* menu_;
    SortHeader<SortItem, kSortItems>* sortHeader_;
    const FileStore* store_ = nullptr;
    MarkLedger ledger_;
    SortDirections* directions_ = nullptr;
    SortDirections ownDirections_;
    bool sortingAllowed_ = true;
    int lastColumnAllowance_ = -1;
    std::vector<int> userWidths_; // by column; 0 where the user set none
    bool settingWidths_ = false;
    SortItem firstSortItem_ = SortItem::Size;
};

} // namespace quillon
