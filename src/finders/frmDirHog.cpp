/*
 * Builds the Folder Hogs window and the table model behind its grid. A stack holds two pages. The
 * grid is filled by FolderHogSearch through scan() for the Main and All modes; the tree and its
 * treemap are filled by DiskTreeSearch through scanTree(). Both searches run through
 * scanControl_->runSearch and finish in endListing, which writes the status line. FolderHogModel
 * keeps its rows in listing order and sorts only an index vector, so lb() can still read the
 * listing order after any sort. Clean?, Browse and Open Folder act on chosen(), which reads
 * whichever page is showing.
 */
#include "finders/frmDirHog.h"
#include "diskmap/treemapview.h"
#include "diskmap/disktreesearch.h"
#include "diskmap/disktreemodel.h"
#include "finders/folderhogsearch.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "removal/folderrefusal.h"
#include "removal/frmDelDirectory.h"
#include "scan/elapsedtext.h"
#include "scan/gridnavigation.h"
#include "scan/hooks.h"
#include "scan/resultgrid.h"
#include "scan/scancontrol.h"
#include "shell/placements.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/printing.h"
#include "shell/routines.h"
#include "shell/widgets.h"
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace quillon {

namespace {

const char* const kAlreadyRemoved = "Folder already deleted/recycled";
const char* const kRootRefusal = "You cannot delete the root folder using Quillon";
const char* const kSystemRefusal = "You cannot delete the system folders using Quillon";

// The grid has one column per folder line field, so cellText can hand any column but Size to
// FolderLineField.
constexpr int kColumns = kFolderLineFields;
const char* const kTitles[kColumns] = {"Size",          "% Used",           "# Files",
                                       "# Sub-folders", "Latest File Access", "Name"};
// Design widths at 96 dpi; Name takes the rest.
constexpr int kWidths[kColumns - 1] = {80, 40, 40, 70, 90};
// The access column's width comes from WidestShortDate, not from widest_.
constexpr int kAccessColumn = 4;
// The column a sort item sorts by, and back.
const PerFolderSortItem<int> kColumnOf{{0, 2, 3, 4, 5}};

QLabel* makeLabel(const char* name, const char* text) {
    // The label has no parent until a layout places it in the window.
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

// The Size column is at least as wide as nine digits of bytes.
QString widestSizeCell(int64_t maxBytes, SizeUnits units) {
    // Example: a largest size of 5,000 bytes still measures the sample for 99,999,999, while
    // 2,000,000,000 measures itself.
    return WidestSizeSample(std::max<int64_t>(maxBytes, 99'999'999), units);
}

} // namespace

FolderSortDirections& FolderHogSortDirections() {
    // A function-local static: it is made on the first call and shared by every window for the
    // rest of the run.
    static FolderSortDirections directions;
    return directions;
}

// ---------------------------------------------------------------------------
// FolderHogModel

void FolderHogModel::setRows(std::vector<FolderRow> rows) {
    // A reset, because the row count changes; order_ goes back to the identity, so the grid first
    // shows the rows in listing order.
    beginResetModel();
    rows_ = std::move(rows);
    order_.resize(rows_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
    endResetModel();
}

void FolderHogModel::setOrder(std::vector<uint32_t> order) {
    // A layout change rather than a reset: the row count stays the same and only the positions
    // move, and the sort hint tells views the rows were reordered.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    order_ = std::move(order);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FolderHogModel::setState(int row, FolderState state) {
    if (row < 0 || row >= rowCount()) return;
    // The grid row is mapped through order_ to the stored row, so the mark stays with its folder
    // through later sorts.
    rows_[order_[static_cast<size_t>(row)]].state = state;
    // Only the Size cell shows the state, so only column 0 is redrawn.
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DisplayRole});
}

QString FolderHogModel::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns) return {};
    const FolderRow& r = rowAt(row);
    // Every state other than Listed and Deleted reads RECYCLED.
    if (column == 0 && r.state != FolderState::Listed)
        return r.state == FolderState::Deleted ? "DELETED" : "RECYCLED";
    // The clipboard's lines keep bytes; the cell shows them as the user chose.
    if (column == 0) return SizeText(r.totals.bytes, sizeUnits_);
    // The other columns use the same field text as the clipboard's lines, with the row's drive
    // total.
    return FolderLineField(r.totals, r.driveTotal, column);
}

void FolderHogModel::setSizeUnits(SizeUnits units) {
    // An unchanged unit returns early, so views are not redrawn for nothing.
    if (units == sizeUnits_) return;
    sizeUnits_ = units;
    // Only column 0 depends on the unit; the row check keeps index(-1, 0) from being asked for on
    // an empty list.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

int FolderHogModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int FolderHogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant FolderHogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment((index.column() <= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

QVariant FolderHogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Titles are left-aligned whatever their cells do; other sections and roles go to the base
    // class.
    if (orientation == Qt::Horizontal && section >= 0 && section < kColumns) {
        if (role == Qt::DisplayRole) return QString(kTitles[section]);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------
// TfrmDirHog

TfrmDirHog::TfrmDirHog(QWidget* parent)
    : FinderWindow(parent), model_(new FolderHogModel(this)), treeModel_(new DiskTreeModel(this)) {
    setObjectName("frmDirHog");
    setWindowTitle("Folder Hogs");
    // Room for every column, within the screen (a scaled desktop has fewer pixels).
    resize(900, 560);
    // The fixed size can be larger than a small or scaled screen, so it is brought back within the
    // screen.
    KeepOnScreen(this);

    btTop =
        MakeButton("btTop", "&Main folders", "Only topmost folders. Does not display sub-folders.");
    btAll = MakeButton("btAll", "&All Folders", "ALL folders including sub-folders are displayed");
    lblMain = makeLabel("lblMain", "Main -");
    lblMainText = makeLabel(
        "lblMainText",
        "only main folders are displayed (those folders directly under the main folder)");
    lblAll = makeLabel("lblAll", "All -");
    lblAllText =
        makeLabel("lblAllText", "all folders including sub-folders are individually displayed");
    btTree = MakeButton("btTree", "&Tree", "Folders and files as a tree, with their sizes");
    lblTree = makeLabel("lblTree", "Tree -");
    lblTreeText = makeLabel(
        "lblTreeText", "folders and files in a tree, each with its share of the folder above it");
    // The explanations wrap within column 2, which takes the spare width.
    for (QLabel* l : {lblMainText, lblAllText, lblTreeText}) l->setWordWrap(true);
    QFont bold = lblMain->font();
    bold.setBold(true);
    lblMain->setFont(bold);
    lblAll->setFont(bold);
    lblTree->setFont(bold);

    FinderParts parts;
    parts.statusName = "pnlScan";
    parts.deleteHint = "Clean the folder";
    parts.browseHint = "Browse the files and folder";
    parts.fileButtons = false;
    parts.shortDriveList = true;
    makeParts({btTop, btAll, btTree}, parts);

    auto* choices = new QGridLayout;
    choices->addWidget(btTop, 0, 0);
    choices->addWidget(lblMain, 0, 1);
    choices->addWidget(lblMainText, 0, 2);
    choices->addWidget(btAll, 1, 0);
    choices->addWidget(lblAll, 1, 1);
    choices->addWidget(lblAllText, 1, 2);
    choices->addWidget(btTree, 2, 0);
    choices->addWidget(lblTree, 2, 1);
    choices->addWidget(lblTreeText, 2, 2);
    choices->setColumnStretch(2, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(choices);
    left->addStretch();

    auto* upper = new QHBoxLayout;
    upper->addLayout(left, 1);
    upper->addWidget(pckDrive, 0, Qt::AlignTop);

    // Clean? stands where Abort stands; one of them shows at a time.
    pnlTop = makeTopPanel("pnlTop", upper,
                          buttonRow({btClose, btAbort, btDelete, btOptions, btBrowse}));

    grid = new QTableView(this);
    grid->setObjectName("grid");
    grid->setAccessibleName("Folders");
    grid->setModel(model_);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Rows keep a fixed 18 pixels; the minimum of 1 lets that default apply even where the style's
    // minimum section size is larger.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setHighlightSections(false);
    // Name is not stretched by the header: applyColumnWidths gives it the rest of the width
    // itself.
    grid->horizontalHeader()->setStretchLastSection(false);
    sortHeader_ = new SortHeader<FolderSortItem, kFolderSortItems>(
        grid->horizontalHeader(), [](int column) -> std::optional<FolderSortItem> {
            for (const FolderSortItem item : kAllFolderSortItems)
                if (kColumnOf[item] == column) return item;
            return std::nullopt;
        });
    grid->setTabKeyNavigation(false);

    // The tree above, the map of its chosen folder below.
    tree = new QTreeView(this);
    tree->setObjectName("tree");
    tree->setAccessibleName("Folder tree");
    tree->setModel(treeModel_);
    tree->setItemDelegateForColumn(static_cast<int>(TreeColumn::Bar), new SizeBarDelegate(tree));
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setUniformRowHeights(true);
    tree->setTabKeyNavigation(false);
    tree->setSortingEnabled(true);
    // The tree starts sorted by Size, largest first, as scanTree sorts it again after each scan.
    tree->header()->setSortIndicator(static_cast<int>(TreeColumn::Size), Qt::DescendingOrder);
    tree->header()->setStretchLastSection(false);
    {
        // Example: at 120 dpi with a 6-pixel average character, scale is max(1.25, 1.09) = 1.25,
        // so the 260-pixel name column becomes 325.
        const double scale = std::max(logicalDpiX() / 96.0, fontMetrics().averageCharWidth() / 5.5);
        constexpr int kTreeWidths[kTreeColumns] = {260, 110, 100, 80, 70, 80, 120};
        for (int c = 0; c < kTreeColumns; ++c)
            tree->header()->resizeSection(c, static_cast<int>(kTreeWidths[c] * scale + 0.5));
    }
    mapHolder = new QWidget(this);
    mapHolder->setObjectName("mapHolder");
    mapHolder->setAccessibleName("Disk map");
    auto* mapLayout = new QVBoxLayout(mapHolder);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    map = new TreemapView(mapHolder);
    map->setMinimumHeight(120);
    mapLayout->addWidget(map);
    // The map follows the tree's current row, including the row scanTree sets after a scan.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showInMap(current); });
    connect(map, &TreemapView::selectionChanged, this,
            [this](MapNode node) { GuardedCall([&] { chooseFromMap(node); }); });
    treePage = new QSplitter(Qt::Vertical, this);
    treePage->setObjectName("treePage");
    treePage->setAccessibleName("Folder tree and map");
    treePage->addWidget(tree);
    treePage->addWidget(mapHolder);
    treePage->setStretchFactor(0, 3);
    // The tree gets three fifths of the splitter's height and the map two fifths.
    treePage->setStretchFactor(1, 2);

    pages = new QStackedWidget(this);
    pages->setObjectName("pages");
    // The grid is the first page; showTree switches by widget, not by index.
    pages->addWidget(grid);
    pages->addWidget(treePage);
    stackParts(pnlTop, pages, statusLine);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    static const PerFolderSortItem<const char*> kSortNames{
        {"mnuSortSize", "mnuSortFiles", "mnuSortSubfolders", "mnuSortAccess", "mnuSortName"}};
    static const PerFolderSortItem<const char*> kSortCaptions{
        {"Sort by &Size", "Sort by # &Files", "Sort by # Sub-f&olders", "Sort by &Access Date",
         "Sort by &Name"}};
    for (const FolderSortItem sortItem : kAllFolderSortItems) {
        // Each sort item gets a checkable action kept in mnuSortItems; the sort header receives
        // them so it can tick the active sort.
        QAction* item = PopupMenu1->addAction(kSortCaptions[sortItem]);
        item->setObjectName(kSortNames[sortItem]);
        item->setCheckable(true);
        mnuSortItems[sortItem] = item;
        connect(item, &QAction::triggered, this,
                [this, sortItem] { GuardedCall([&] { sortBy(sortItem); }); });
    }
    sortHeader_->setActions(mnuSortItems);
    PopupMenu1->addSeparator();
    mnuOpenFolder = AddOpenFolderItem(PopupMenu1, [this] { mnuOpenFolderClick(); });
    PopupMenu1->addSeparator();
    mnuShrink = PopupMenu1->addAction("Shrin&k top panel");
    mnuShrink->setObjectName("mnuShrink");
    mnuRestore = PopupMenu1->addAction("&Restore top panel");
    mnuRestore->setObjectName("mnuRestore");
    // Restore starts disabled.
    mnuRestore->setEnabled(false);
    PopupMenu1->addSeparator();
    mnuPrint = PopupMenu1->addAction("&Print");
    mnuPrint->setObjectName("mnuPrint");
    mnuClipboard = PopupMenu1->addAction("&Clipboard");
    mnuClipboard->setObjectName("mnuClipboard");
    PopupMenu1->addSeparator();
    AddSearchHiddenItem(PopupMenu1);
    // The Options button opens this menu.
    btOptions->setMenu(PopupMenu1);

    OnClick(btTop, this, &TfrmDirHog::btTopClick);
    OnClick(btAll, this, &TfrmDirHog::btAllClick);
    OnClick(btTree, this, &TfrmDirHog::btTreeClick);
    OnClick(btDelete, this, &TfrmDirHog::btDeleteClick);
    OnClick(btBrowse, this, &TfrmDirHog::btBrowseClick);
    connectTopPanel(pnlTop, mnuShrink, mnuRestore);
    connect(mnuPrint, &QAction::triggered, this, [this] { GuardedCall([this] { mnuPrintClick(); }); });
    connect(mnuClipboard, &QAction::triggered, this, [this] { mnuClipboardClick(); });
    // Title clicks sort only while no search runs; the context menus obey the same guard.
    sortHeader_->onTitleClick([this] { return !searching_; },
                              [this](FolderSortItem item) { sortBy(item); });
    SetContextMenu(grid, PopupMenu1, [this] { return !searching_; });
    guardListKeys(grid);
    // The filter on the viewport sets Name's width on each resize and turns a double click into
    // Clean?.
    grid->viewport()->installEventFilter(this);

    mnuTree = new QMenu(this);
    mnuTree->setObjectName("mnuTree");
    mnuTreeOpenFolder = AddOpenFolderItem(mnuTree, [this] { mnuOpenFolderClick(); });
    mnuApparent = mnuTree->addAction("Count &apparent sizes (not the space on the disk)");
    mnuApparent->setObjectName("mnuApparent");
    mnuApparent->setCheckable(true);
    // The tick state picks the measure; setSizeMeasure updates the tree and the map, and
    // sizeMeasureChosen, when set, lets the caller store the choice.
    connect(mnuApparent, &QAction::triggered, this, [this](bool apparent) {
        const SizeMeasure measure = apparent ? SizeMeasure::Apparent : SizeMeasure::Allocated;
        setSizeMeasure(measure);
        if (sizeMeasureChosen) GuardedCall([&] { sizeMeasureChosen(measure); });
    });
    SetContextMenu(tree, mnuTree, [this] { return !searching_; });
    guardListKeys(tree);

    fillDriveList();
}

TfrmDirHog::~TfrmDirHog() = default;

void TfrmDirHog::setSizeUnits(SizeUnits units) {
    FinderWindow::setSizeUnits(units);
    model_->setSizeUnits(units);
    treeModel_->setSizeUnits(units);
    // The widest size sample depends on the unit (bytes against a shorter unit text), so it is
    // rebuilt and the widths applied again.
    widest_[0] = widestSizeCell(maxBytes_, units);
    applyColumnWidths(grid->viewport()->width());
}

void TfrmDirHog::FormShow() {
    ClearGrid();
    resetParts();
    btTop->setFocus();
    fitMinimumToPanel(pnlTop);
    // The window has no stored placement: it opens centred.
    CentreOnScreen(this);
    applyColumnWidths(grid->viewport()->width());
}

void TfrmDirHog::ClearGrid() {
    model_->clear();
    // The map lets go of the trees before they go.
    mapTree_.reset();
    map->setSource(nullptr, {}, treeModel_->measure());
    treeModel_->clear();
    // The header goes back to Size, and the cleared abort flag keeps a stale abort line out of
    // lb().
    sortHeader_->reset(FolderSortItem::Size);
    listAborted_ = false;
}

void TfrmDirHog::applyColumnWidths(int clientWidth) {
    // As the other grids: design widths scaled to the screen and the font, and
    // never narrower than the title, the widest number the list holds or any
    // date.
    const QFontMetrics metrics = grid->fontMetrics();
    // The same scale rule as the tree's columns: dpi against 96, or the font's average width
    // against 5.5 pixels, whichever is larger.
    const double scale = std::max(logicalDpiX() / 96.0, metrics.averageCharWidth() / 5.5);
    const auto scaled = [scale](int pixels) { return static_cast<int>(pixels * scale + 0.5); };
    int others = 0;
    for (int c = 0; c < kColumns - 1; ++c) {
        // Each number column must fit its widest listed value, the design width and its title,
        // whichever is widest.
        const QString widest = c == kAccessColumn ? WidestShortDate(metrics)
                                                  : WithWidestDigits(widest_[static_cast<size_t>(c)], metrics);
        const int width = std::max({scaled(kWidths[c]), grid->horizontalHeader()->sectionSizeHint(c),
                                    CellWidthFor(*grid, widest)});
        grid->setColumnWidth(c, width);
        others += width;
    }
    // Example: a 900-pixel viewport with 400 pixels of other columns leaves Name 500; at 450
    // pixels Name still gets 120 scaled and the grid scrolls.
    grid->setColumnWidth(kColumns - 1, std::max(clientWidth - others, scaled(120)));
}

bool TfrmDirHog::eventFilter(QObject* watched, QEvent* event) {
    // Name takes the width the grid has; it is known once the grid is laid out.
    if (watched == grid->viewport() && event->type() == QEvent::Resize)
        applyColumnWidths(static_cast<QResizeEvent*>(event)->size().width());
    if (watched == grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a folder's row cleans it, as Clean? does.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = grid->indexAt(mouse->position().toPoint());
        // Only a left double click on a row, outside a search, cleans; any other double click goes
        // on to the base class.
        if (mouse->button() == Qt::LeftButton && index.isValid() && !searching_) {
            grid->selectRow(index.row());
            GuardedCall([this] { btDeleteClick(); });
            // The event is consumed, so the view does not also act on the double click.
            return true;
        }
    }
    return FinderWindow::eventFilter(watched, event);
}

void TfrmDirHog::btTopClick() { start(FolderHogMode::Main); }
void TfrmDirHog::btAllClick() { start(FolderHogMode::All); }

void TfrmDirHog::btTreeClick() {
    // Hints stay off until the scan ends and this guard goes out of scope.
    const HintsOff hintsOff(this);
    ClearGrid();
    // The tree page is shown before the scan, so the listing fills the visible page.
    showTree(true);
    scanTree();
}

void TfrmDirHog::showTree(bool on) {
    pages->setCurrentWidget(on ? static_cast<QWidget*>(treePage) : static_cast<QWidget*>(grid));
    // The list's sorts, print and clipboard have nothing to act on while the
    // tree shows: it sorts by its column titles.
    for (const FolderSortItem item : kAllFolderSortItems) mnuSortItems[item]->setVisible(!on);
    // Print and clipboard read the grid and lb(), so they are hidden while the tree shows.
    mnuPrint->setVisible(!on);
    mnuClipboard->setVisible(!on);
}

void TfrmDirHog::setSizeMeasure(SizeMeasure measure) {
    treeModel_->setMeasure(measure);
    mnuApparent->setChecked(measure == SizeMeasure::Apparent);
    // The map is laid out again in the new measure.
    mapTree_.reset();
    showInMap(tree->currentIndex());
}

void TfrmDirHog::showInMap(const QModelIndex& current) {
    const std::optional<DiskTreeModel::Place> place = treeModel_->placeOf(current);
    if (!place) {
        mapTree_.reset();
        map->setSource(nullptr, {}, treeModel_->measure());
        return;
    }
    // The map gets a new source only when the current row lies in another tree; within the same
    // tree only the outline moves. An empty mapTree_ never equals an index.
    if (mapTree_ != place->treeIndex) {
        mapTree_ = place->treeIndex;
        map->setSource(place->tree, place->tree->root(), treeModel_->measure());
    }
    map->setSelected(place->node);
}

void TfrmDirHog::chooseFromMap(MapNode node) {
    // With no tree in the map, or a tile the model cannot find, the tree's current row stays as it
    // was.
    if (!mapTree_) return;
    const QModelIndex index = treeModel_->indexOf(*mapTree_, node);
    if (!index.isValid()) return;
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
}

SizeMeasure TfrmDirHog::sizeMeasure() const { return treeModel_->measure(); }

void TfrmDirHog::scanTree() {
    scanControl_->ScanAborted = false;
    setSearching(true);
    DiskTreeCriteria criteria;
    criteria.hiddenFolders = SearchHiddenFolders();
    criteria.walkThreads = scanControl_->walkThreads;
    criteria.roots = scanControl_->roots();
    DiskTreeSearch search(std::move(criteria));
    DiskTreeResult result;
    // runSearch runs the lambda, which fills result before the lines below read it.
    scanControl_->runSearch(search.control(), [&] { result = search.run(); });
    scanControl_->reportWalk(result.walked, QString());
    size_t folders = 0;
    // The status line counts folders summed over all roots' trees.
    for (const auto& t : result.trees) folders += t->folderCount();
    treeModel_->setTrees(std::move(result.trees));
    // The new trees are sorted again by Size, largest first, whatever column the user last sorted
    // by.
    tree->sortByColumn(static_cast<int>(TreeColumn::Size), Qt::DescendingOrder);
    // The first root is expanded and made current, which through currentChanged puts it in the
    // map.
    if (treeModel_->rowCount() > 0) {
        const QModelIndex first = treeModel_->index(0, 0);
        tree->expand(first);
        tree->setCurrentIndex(first);
    }
    endListing(static_cast<int64_t>(folders), search.control());
}

void TfrmDirHog::endListing(int64_t folders, const SearchControl& control) {
    statusLine->setText(WithElapsedTime("Folders : " + QString::number(folders), control.elapsed(),
                                        control.aborted()));
    setSearching(false);
    // A listing with no folders shows a message instead of the result buttons.
    if (folders >= 1) {
        showResultButtons();
    } else {
        ShowInfoMessage("No files found.");
    }
}

void TfrmDirHog::start(FolderHogMode mode) {
    // No hints pop up over the window while it searches.
    const HintsOff hintsOff(this);
    ClearGrid();
    showTree(false);
    scan(mode);
    // The list comes largest first: the title and the menu only say so, and
    // the user's next size sort is smallest first.
    bool& sizeDescending = FolderHogSortDirections().descending[FolderSortItem::Size];
    // Without rows the flag stays true, so it is reset on each scan whatever the last sort left.
    sizeDescending = true;
    if (model_->rowCount() > 0) {
        sortHeader_->showSorted(FolderSortItem::Size, true);
        sizeDescending = false;
    } else {
        sortHeader_->keepTick();
    }
}

void TfrmDirHog::scan(FolderHogMode mode) {
    scanControl_->ScanAborted = false;
    setSearching(true);

    FolderHogCriteria criteria;
    criteria.mode = mode;
    criteria.hiddenFolders = SearchHiddenFolders();
    // The limit comes from the window's field, which tests set small.
    criteria.entryLimit = entryLimit;
    criteria.walkThreads = scanControl_->walkThreads;
    criteria.roots = scanControl_->roots();
    FolderHogSearch search(std::move(criteria));
    FolderHogResult result;
    scanControl_->runSearch(search.control(), [&] { result = search.run(); });
    scanControl_->reportWalk(result.walked,
                             "Resource limit reached ... cannot process any more files.");
    std::vector<FolderRow>& listed = result.rows;

    // The abort line says the user stopped it; a full list only warned.
    listAborted_ = scanControl_->ScanAborted && !result.full;
    // The maxima over all rows set the widths of the size and count columns.
    int64_t maxBytes = 0, maxFiles = 0, maxSubfolders = 0;
    for (const FolderRow& row : listed) {
        maxBytes = std::max(maxBytes, row.totals.bytes);
        maxFiles = std::max(maxFiles, row.totals.files);
        maxSubfolders = std::max(maxSubfolders, row.totals.subfolders);
    }
    maxBytes_ = maxBytes;
    // Percent never exceeds "100.00"; the access entry stays empty because that column measures a
    // date instead.
    widest_ = {widestSizeCell(maxBytes, sizeUnits()), "100.00",
               QString::number(maxFiles), QString::number(maxSubfolders), QString()};
    // The count is taken before the rows are moved into the model.
    const auto count = static_cast<int64_t>(listed.size());
    model_->setRows(std::move(listed));
    // Widths are applied after setRows, so they match the new maxima.
    applyColumnWidths(grid->viewport()->width());

    endListing(count, search.control());
}

void TfrmDirHog::sortBy(FolderSortItem item) {
    if (model_->rowCount() < 1) {
        // Nothing to sort: the item's own toggle is undone.
        sortHeader_->keepTick();
        return;
    }
    // The next sort by the same item goes the other way.
    const bool descending =
        sortHeader_->takeDirection(FolderHogSortDirections().descending, item);
    {
        // The wait cursor ends with this block, before the header shows the new sort.
        WaitCursor wait;
        // The sort starts from the grid's current order, and only order_ changes; the rows keep
        // their listing order.
        model_->setOrder(SortedFolderRows(model_->rows(), model_->order(), item, descending));
    }
    sortHeader_->showSorted(item, descending);
}

int TfrmDirHog::selectedRow() const {
    const QItemSelectionModel* selection = grid->selectionModel();
    if (!selection) return -1;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty()) return -1;
    const int row = rows.first().row();
    // A selection the model no longer has reads as no row.
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

std::optional<TfrmDirHog::Chosen> TfrmDirHog::chosen() const {
    if (pages->currentWidget() == treePage) {
        const QModelIndex current = tree->currentIndex();
        const std::optional<DiskTreeModel::Place> place = treeModel_->placeOf(current);
        // On the tree page a current row counts only while it is also selected.
        if (!place || !tree->selectionModel()->isSelected(current)) return std::nullopt;
        Chosen c;
        c.path = place->tree->path(place->node);
        // A tile that is a file gives folder false, which Clean? refuses and Browse opens in its
        // folder.
        c.folder = !place->node.file;
        c.id = place->tree->folderId(place->node);
        c.removed = treeModel_->state(current) != TreeRowState::Listed;
        return c;
    }
    const int row = selectedRow();
    if (row < 0) return std::nullopt;
    const FolderRow& listed = model_->rowAt(row);
    // List rows are always folders; the path and id come from the row's totals.
    return Chosen{listed.totals.folder, listed.totals.id, true, listed.state != FolderState::Listed};
}

void TfrmDirHog::markRemoved(bool recycled) {
    if (pages->currentWidget() == treePage) {
        // The tree marks its current row, the same row chosen() read.
        treeModel_->setState(tree->currentIndex(),
                             recycled ? TreeRowState::Recycled : TreeRowState::Deleted);
        return;
    }
    // setState ignores the -1 of no selection.
    model_->setState(selectedRow(), recycled ? FolderState::Recycled : FolderState::Deleted);
}

void TfrmDirHog::btDeleteClick() {
    const std::optional<Chosen> picked = chosen();
    // Nothing happens without a selection, for a file, or twice for the same folder.
    if (!picked || !picked->folder) return;
    if (picked->removed) {
        ShowErrorMessage(kAlreadyRemoved);
        return;
    }
    const std::string folder = picked->path;
    // Drive roots and system folders are refused before the dialog opens.
    switch (FolderRefusalFor(folder)) {
    case FolderRefusal::DriveRoot: ShowErrorMessage(kRootRefusal); return;
    case FolderRefusal::SystemFolder: ShowErrorMessage(kSystemRefusal); return;
    case FolderRefusal::None: break;
    }
    bool recycled = false;
    {
        TfrmDelDirectory remover(this);
        remover.setFolder(folder, picked->id);
        // A cancelled dialog leaves the row unmarked.
        if (remover.exec() != QDialog::Accepted) return;
        // The recycle mode is read before the dialog is destroyed at the end of this block.
        recycled = remover.recycleMode();
    }
    // A run that kept the folder (zipped without deleting, or files that could
    // not go) leaves the row as it was.
    if (!PathExists(folder)) markRemoved(recycled);
}

void TfrmDirHog::btBrowseClick() {
    const std::optional<Chosen> picked = chosen();
    // Without a browse hook, Browse does nothing.
    if (!picked || !FinderHooks::browse) return;
    if (picked->folder) {
        FinderHooks::browse(this, picked->path, std::string(), "*.*");
        return;
    }
    // A file: its folder, with the file selected.
    const size_t slash = picked->path.rfind('/');
    // Example: "/etc" has its slash at 0, giving folder "/" and name "etc"; "/home/a/b.txt" gives
    // "/home/a" and "b.txt".
    const std::string folder = slash == 0 ? "/" : picked->path.substr(0, slash);
    FinderHooks::browse(this, folder, picked->path.substr(slash + 1), "*.*");
}

void TfrmDirHog::mnuOpenFolderClick() {
    if (const std::optional<Chosen> picked = chosen()) ShowListedFileInFolder(picked->path);
}

QString TfrmDirHog::printTitle() const {
    return "Folder hogs on drive(s) " + checkedDrivesText();
}

// The print lines are the grid as shown, so they follow the current sort, unlike lb().
QStringList TfrmDirHog::printLines() const { return PrintViewLines(*grid, printTitle()); }

void TfrmDirHog::mnuPrintClick() {
    QPrinter printer;
    // A cancelled printer choice prints nothing.
    if (!ChoosePrinter(printer, this)) return;
    WaitCursor wait;
    PrintPlainLines(printer, printLines());
}

// The lines are made when asked for: the model keeps the rows in listing
// order, and a list of a hundred thousand folders need not be held twice.
QStringList TfrmDirHog::lb() const {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(model_->rows().size()) + 1);
    // After an abort by the user, the abort warning is the first line; a full listing adds none.
    if (listAborted_) lines << kAbortedWarning;
    // It reads rows() rather than order(), so the clipboard gets the listing order, largest first,
    // whatever sort the grid shows.
    for (const FolderRow& row : model_->rows()) lines << FolderLine(row.totals, row.driveTotal);
    return lines;
}

QString TfrmDirHog::clipboardText() const { return lb().join('\n'); }

// The whole listing goes to the system clipboard as one text, one folder per line.
void TfrmDirHog::mnuClipboardClick() { QGuiApplication::clipboard()->setText(clipboardText()); }

} // namespace quillon
