#pragma once
// Folder hogs: the folders of the chosen drives with the space their files
// take, for looking at and for removing a whole folder tree.
#include "diskmap/mapsource.h"
#include "finders/folderhogs.h"
#include <QAbstractTableModel>
#include "scan/finderwindow.h"
#include "scan/sortheader.h"
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTreeView;

namespace quillon {

class DiskTreeModel;
class TreemapView;
class ScanControl;
class SearchControl;

// The folder list as the grid shows it: rows in grid order, the size cell of
// a removed folder reading "DELETED" or "RECYCLED".
class FolderHogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<FolderRow> rows); // in this order
    void clear() { setRows({}); }
    const std::vector<FolderRow>& rows() const { return rows_; }
    const std::vector<uint32_t>& order() const { return order_; }
    void setOrder(std::vector<uint32_t> order);
    const FolderRow& rowAt(int row) const { return rows_[order_[static_cast<size_t>(row)]]; }
    void setState(int row, FolderState state);
    QString cellText(int row, int column) const;
    // How the Size column shows sizes; a change redraws it.
    void setSizeUnits(SizeUnits units);
    SizeUnits sizeUnits() const { return sizeUnits_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<FolderRow> rows_;
    std::vector<uint32_t> order_;
    SizeUnits sizeUnits_ = SizeUnits::Bytes;
};

class TfrmDirHog : public FinderWindow {
    Q_OBJECT
public:
    explicit TfrmDirHog(QWidget* parent = nullptr);
    ~TfrmDirHog() override;

    // Folder lines and files with several links a listing holds at most;
    // tests set a small one.
    int64_t entryLimit = kFolderHogEntryLimit;

    void FormShow() override;
    void setSizeUnits(SizeUnits units) override;
    void btTopClick();
    void btAllClick();
    // The folders and files of the chosen drives as a tree.
    void btTreeClick();
    // The measure the tree counts sizes in; the caller reads it from the
    // settings and stores the user's choice through sizeMeasureChosen.
    void setSizeMeasure(SizeMeasure measure);
    SizeMeasure sizeMeasure() const;
    std::function<void(SizeMeasure)> sizeMeasureChosen;
    // Clean? for the selected folder's tree.
    void btDeleteClick();
    void btBrowseClick();
    // The selected folder shown in its parent by the file manager.
    void mnuOpenFolderClick();
    void sortBy(FolderSortItem item);
    void mnuPrintClick();
    void mnuClipboardClick();

    FolderHogModel* model() const { return model_; }
    DiskTreeModel* treeModel() const { return treeModel_; }
    // The lines in listing order after the scan, after the abort line when
    // there was one: what the clipboard gets, one per line.
    QStringList lb() const;
    QString clipboardText() const;
    // "Folder hogs on drive(s) C D "
    QString printTitle() const override;
    QStringList printLines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start(FolderHogMode mode);
    void ClearGrid();
    void scan(FolderHogMode mode);
    void scanTree();
    // The status line and the buttons once a listing ended.
    void endListing(int64_t folders, const SearchControl& control);
    void showTree(bool on);
    // The map follows the tree's current row: the tree it lies in, the row
    // outlined; a tile chosen in the map becomes the tree's current row.
    void showInMap(const QModelIndex& current);
    void chooseFromMap(MapNode node);
    int selectedRow() const;
    // The folder or file chosen in the list or the tree.
    struct Chosen {
        std::string path;
        std::optional<FolderId> id; // a folder's, as it was read
        bool folder = true;
        bool removed = false;
    };
    std::optional<Chosen> chosen() const;
    void markRemoved(bool recycled);
    void applyColumnWidths(int clientWidth);

    QFrame* pnlTop;
    QPushButton* btTop;
    QPushButton* btAll;
    QLabel* lblMain;
    QLabel* lblMainText;
    QLabel* lblAll;
    QLabel* lblAllText;
    QPushButton* btTree;
    QLabel* lblTree;
    QLabel* lblTreeText;
    QStackedWidget* pages;
    QTableView* grid;
    QSplitter* treePage;
    QTreeView* tree;
    QWidget* mapHolder; // the map of the chosen folder's tree
    TreemapView* map;
    std::optional<size_t> mapTree_; // which of the trees the map shows
    QMenu* mnuTree;
    QAction* mnuTreeOpenFolder;
    QAction* mnuApparent;
    QMenu* PopupMenu1;
    PerFolderSortItem<QAction*> mnuSortItems;
    QAction* mnuShrink;
    QAction* mnuRestore;
    QAction* mnuOpenFolder;
    QAction* mnuPrint;
    QAction* mnuClipboard;

    FolderHogModel* model_;
    DiskTreeModel* treeModel_;
    bool listAborted_ = false; // the listing ends early: lb() starts with the abort line
    SortHeader<FolderSortItem, kFolderSortItems>* sortHeader_;
    // Widest texts of the number and date columns, for their widths.
    std::array<QString, 5> widest_;
    int64_t maxBytes_ = 0; // the largest listed size, for the Size column's width
};

// The program's sort directions of the folder list (they live for the run).
FolderSortDirections& FolderHogSortDirections();

} // namespace quillon
