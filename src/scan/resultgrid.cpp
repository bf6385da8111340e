#include "scan/resultgrid.h"
#include "scan/gridnavigation.h"
#include "scan/gridsave.h"
#include "scan/scancontrol.h"
#include "shell/handlers.h"
#include "shell/routines.h"
#include "shell/widgets.h"
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <algorithm>

namespace quillon {

namespace {

const QString kGridHint = "Double click to mark for deletion, right click for options";

// The sort item whose key a column shows; nothing for columns that sort nothing.
std::optional<SortItem> itemForKind(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Size: return SortItem::Size;
    case ColumnKind::ModifiedDate: return SortItem::Date;
    case ColumnKind::AccessDate: return SortItem::AccessDate;
    case ColumnKind::Name:
    case ColumnKind::FullPath: return SortItem::Name;
    case ColumnKind::Type: return SortItem::Type;
    case ColumnKind::CreatedDate: return SortItem::CreatedDate;
    case ColumnKind::Folder: return SortItem::Folder;
    default: return std::nullopt;
    }
}

} // namespace

ResultGrid::ResultGrid(QWidget* parent)
    : QTableView(parent), model_(new ResultModel(this)), menu_(new QMenu(this)) {
    directions_ = &ownDirections_;
    model_->setLedger(&ledger_);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Arrows move inside the grid; Tab goes on to the next control.
    setTabKeyNavigation(false);
    setToolTip(kGridHint);
    viewport()->setToolTip(kGridHint);

    // Fixed heights keep a million rows cheap to lay out.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { userResizedColumn(column, width); });
    // A title sorts by the item whose key its column shows.
    sortHeader_ = new SortHeader<SortItem, kSortItems>(
        horizontalHeader(), [this](int column) -> std::optional<SortItem> {
            const auto& columns = model_->columns();
            if (column < 0 || static_cast<size_t>(column) >= columns.size()) return std::nullopt;
            return itemForKind(columns[static_cast<size_t>(column)].kind);
        });
    sortHeader_->onTitleClick([this] { return sortingAllowed_; },
                              [this](SortItem item) { sortBy(item); });

    buildMenu();
    FollowSizeUnits(this, [this](SizeUnits units) { setSizeUnits(units); });
}

void ResultGrid::buildMenu() {
    menu_->setObjectName("optionsMenu");
    const auto named = [](auto* object, const char* name) {
        object->setObjectName(name);
        return object;
    };
    const auto guarded = [this](QAction* action, void (ResultGrid::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { GuardedCall([&] { (this->*handler)(); }); });
    };

    mnuDetails = named(menu_->addAction("&Details"), "mnuDetails");
    mnuSort = named(menu_->addMenu("&Sort"), "mnuSort");
    static const PerSortItem<const char*> kSortNames{
        {"mnuSortSize", "mnuSortDate", "mnuSortAccessDate", "mnuSortName", "mnuSortType",
         "mnuSortCreatedDate", "mnuSortFolder"}};
    for (const SortItem sortItem : kAllSortItems) {
        auto* item = named(new QAction(mnuSort), kSortNames[sortItem]);
        item->setCheckable(true);
        mnuSortItems[sortItem] = item;
        connect(item, &QAction::triggered, this,
                [this, sortItem] { GuardedCall([&] { sortBy(sortItem); }); });
    }
    sortHeader_->setActions(mnuSortItems);
    setSortMenu({{SortItem::Size, "&Size"},
                 {SortItem::Date, "&Date"},
                 {SortItem::AccessDate, "&Access Date"},
                 {SortItem::Name, "&Name"},
                 {SortItem::Type, "&Type"}});

    mnuMark = named(menu_->addMenu("&Mark"), "mnuMark");
    mnuMarkAll = named(mnuMark->addAction("Mark &all"), "mnuMarkAll");
    mnuUnmarkAll = named(mnuMark->addAction("&Unmark all"), "mnuUnmarkAll");
    mnuResize = named(menu_->addMenu("&Resize"), "mnuResize");
    mnuShrink = named(mnuResize->addAction("&Shrink top panel"), "mnuShrink");
    mnuRestore = named(mnuResize->addAction("&Restore top panel"), "mnuRestore");
    mnuRestore->setEnabled(false);
    menu_->addSeparator();
    mnuOpen = named(menu_->addAction("&Open"), "mnuOpen");
    mnuOpenFolder = AddOpenFolderItem(menu_, [this] { openFolderSelected(); });
    mnuView = named(menu_->addAction("&View"), "mnuView");
    menu_->addSeparator();
    mnuPrint = named(menu_->addAction("&Print"), "mnuPrint");
    mnuClipboard = named(menu_->addAction("&Clipboard"), "mnuClipboard");
    mnuSaveCsv = named(menu_->addAction("Save &as CSV..."), "mnuSaveCsv");
    mnuSaveJson = named(menu_->addAction("Save as &JSON Lines..."), "mnuSaveJson");
    menu_->addSeparator();
    mnuHidden = AddSearchHiddenItem(menu_);
    mnuReadableSizes = AddReadableSizesItem(menu_);

    // Print and Resize belong to the finder: it builds the print title and owns
    // the top panel.
    guarded(mnuDetails, &ResultGrid::detailsSelected);
    guarded(mnuMarkAll, &ResultGrid::markAll);
    guarded(mnuUnmarkAll, &ResultGrid::unmarkAll);
    guarded(mnuOpen, &ResultGrid::openSelected);
    guarded(mnuView, &ResultGrid::viewSelected);
    guarded(mnuClipboard, &ResultGrid::copyToClipboard);
    connect(mnuSaveCsv, &QAction::triggered, this,
            [this] { GuardedCall([&] { saveList(ExportFormat::Csv); }); });
    connect(mnuSaveJson, &QAction::triggered, this,
            [this] { GuardedCall([&] { saveList(ExportFormat::JsonLines); }); });
}

void ResultGrid::setStore(const FileStore* store) {
    store_ = store;
    ledger_.setStore(store);
    model_->setStore(store);
}

void ResultGrid::setColumns(std::vector<GridColumn> columns, int markColumn) {
    model_->setColumns(std::move(columns), markColumn);
    userWidths_.clear();
    sortHeader_->showArrow(std::nullopt, false);
    applyColumnWidths(width());
}

void ResultGrid::setSizeUnits(SizeUnits units) {
    if (units == model_->sizeUnits()) return;
    model_->setSizeUnits(units);
    applyColumnWidths(width());
    emit sizeUnitsChanged();
}

void ResultGrid::setSortMenu(const std::vector<SortMenuItem>& items) {
    for (QAction* action : mnuSort->actions()) mnuSort->removeAction(action);
    for (const SortMenuItem& entry : items) {
        QAction* action = mnuSortItems[entry.item];
        action->setText(entry.caption);
        mnuSort->addAction(action);
    }
    firstSortItem_ = items.empty() ? SortItem::Size : items.front().item;
    checkSortItem(items.empty() ? std::nullopt : std::optional(firstSortItem_));
}

void ResultGrid::setSortDirections(SortDirections* directions) {
    directions_ = directions ? directions : &ownDirections_;
}

void ResultGrid::setSortingAllowed(bool allowed) {
    sortingAllowed_ = allowed;
    mnuSort->menuAction()->setVisible(allowed);
}

void ResultGrid::ClearGrid() {
    model_->clearRows();
    ledger_.clear();
    sortHeader_->reset(firstSortItem_);
    emit marksChanged();
}

void ResultGrid::addToGrid(uint32_t storeRow) { model_->appendRow(storeRow); }

void ResultGrid::finishFill() { model_->finishRows(); }

int ResultGrid::RowsUsed() const { return static_cast<int>(model_->order().size()); }

int ResultGrid::selectedRow() const {
    const QItemSelectionModel* selection = selectionModel();
    if (!selection) return -1;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty()) return -1;
    const int row = rows.first().row();
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

std::string ResultGrid::fullPath(int row) const {
    if (!store_ || row < 0 || row >= RowsUsed()) return {};
    return store_->path(model_->storeRow(row));
}

// --- marks: the ledger keeps them, the model shows them ----------------------

void ResultGrid::deleteOneFile(int row) {
    if (!store_ || row < 0 || row >= RowsUsed()) return;
    ledger_.toggle(model_->storeRow(row));
    model_->announceMark(row);
    emit marksChanged();
}

void ResultGrid::markAll() {
    std::vector<int> rows(static_cast<size_t>(RowsUsed()));
    for (size_t row = 0; row < rows.size(); ++row) rows[row] = static_cast<int>(row);
    markOnly(rows);
}

void ResultGrid::markOnly(const std::vector<int>& rows) {
    WaitCursor wait;
    std::vector<uint32_t> storeRows;
    storeRows.reserve(rows.size());
    for (int row : rows)
        if (row >= 0 && row < RowsUsed()) storeRows.push_back(model_->storeRow(row));
    ledger_.markOnly(storeRows);
    model_->announceMarks();
    emit marksChanged();
}

void ResultGrid::unmarkAll() {
    ledger_.unmarkAll();
    model_->announceMarks();
    emit marksChanged();
}

void ResultGrid::markSelectedAndAdvance() {
    const int row = selectedRow();
    if (row < 0) return;
    deleteOneFile(row);
    if (row + 1 < model_->rowCount()) {
        const QModelIndex next = model_->index(row + 1, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(
            next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(next);
    }
}

QString ResultGrid::totalsText() const {
    return QString("%1 files %2").arg(MarkedCount()).arg(SizePhrase(MarkedBytes(), sizeUnits()));
}

// --- sorting: SortRows orders, the SortHeader shows ---------------------------

void ResultGrid::sortBy(SortItem item) {
    // The title row and at least one data row, as the grid has after a search.
    // Without them nothing is sorted, and the menu's check marks stay as
    // they were (choosing an item has already toggled its own).
    if (!store_ || RowsUsed() < 1) {
        sortHeader_->keepTick();
        return;
    }
    sortIn(item, sortHeader_->takeDirection(directions_->descending, item));
}

void ResultGrid::sortIn(SortItem item, bool descending) {
    if (!store_ || RowsUsed() < 1) {
        sortHeader_->keepTick();
        return;
    }
    checkSortItem(std::nullopt);
    {
        WaitCursor wait;
        model_->finishRows();
        // Names sort as the name column shows them: whole paths or names alone.
        const std::optional<int> nameColumn = sortHeader_->columnOf(SortItem::Name);
        const bool fullPaths =
            !nameColumn ||
            model_->columns()[static_cast<size_t>(*nameColumn)].kind == ColumnKind::FullPath;
        model_->setOrder(SortRows(*store_, model_->order(), item, descending,
                                  fullPaths ? PathKey::FullPath : PathKey::Name));
    }
    sortHeader_->showSorted(item, descending);
}

void ResultGrid::showSortedIn(SortItem item, bool descending) {
    if (!store_ || RowsUsed() < 1) { // as sortIn: an empty list changes nothing
        sortHeader_->keepTick();
        return;
    }
    sortHeader_->showSorted(item, descending);
}

// --- print, clipboard, save, open, view, details, browse ---------------------

std::vector<int> ResultGrid::columnWidths() const {
    std::vector<int> widths;
    for (int c = 0; c < model_->columnCount(); ++c) widths.push_back(columnWidth(c));
    return widths;
}

QStringList ResultGrid::PrintGridLines(const QString& title) const {
    return ResultReportLines(*model_, columnWidths(), title);
}

void ResultGrid::PrintGrid(const QString& title) {
    PrintReport(this, [&] { return PrintGridLines(title); });
}

QString ResultGrid::clipboardText() const { return ListClipboardText(*model_); }

void ResultGrid::copyToClipboard() { CopyListToClipboard(*model_); }

void ResultGrid::saveList(ExportFormat format) { SaveListAs(*model_, format); }

void ResultGrid::openSelected() {
    if (const int row = selectedRow(); row >= 0) OpenListedFile(fullPath(row));
}

void ResultGrid::openFolderSelected() {
    if (const int row = selectedRow(); row >= 0) ShowListedFileInFolder(fullPath(row));
}

void ResultGrid::viewSelected() {
    if (const int row = selectedRow(); row >= 0) ViewListedFile(window(), fullPath(row));
}

void ResultGrid::detailsSelected() {
    if (const int row = selectedRow(); row >= 0) ShowListedFileDetails(window(), fullPath(row));
}

void ResultGrid::browseSelected(const QString& mask) {
    if (const int row = selectedRow(); row >= 0 && store_)
        BrowseToListedFile(window(), *store_, model_->storeRow(row), mask);
}

// --- column widths and events ------------------------------------------------

int ResultGrid::contentWidth(int column) const {
    const GridColumn& c = model_->columns()[static_cast<size_t>(column)];
    // The title with room for the sort arrow, as the header lays it out.
    QStyleOptionHeader title;
    title.initFrom(horizontalHeader());
    title.text = c.title;
    title.sortIndicator = QStyleOptionHeader::SortDown;
    title.section = column;
    title.fontMetrics = horizontalHeader()->fontMetrics();
    int width = style()->sizeFromContents(QStyle::CT_HeaderSection, &title, QSize(),
                                          horizontalHeader()).width();
    // The widest cell the column can show: a date of the longest month and
    // weekday names, a time of every hour, a size of 999,999,999,999 bytes
    // (or the longest readable size).
    const QFontMetrics metrics = fontMetrics();
    QString widest;
    switch (c.kind) {
    case ColumnKind::Size:
        widest = WithWidestDigits(WidestSizeSample(999'999'999'999, sizeUnits()), metrics);
        break;
    case ColumnKind::ModifiedDate:
    case ColumnKind::AccessDate:
    case ColumnKind::CreatedDate: widest = WidestShortDate(metrics); break;
    case ColumnKind::ModifiedTime: widest = WidestLongTime(metrics); break;
    default: break;
    }
    int cell = CellWidthFor(*this, widest);
    if (column == model_->markColumn()) cell += ResultModel::markPicture().width() + 4;
    return std::max(width, cell);
}

void ResultGrid::applyColumnWidths(int clientWidth) {
    const auto& columns = model_->columns();
    if (columns.empty()) return;
    // The widths were drawn for a small 8-point face at 96 dpi (about six
    // pixels a character, as the printed report assumes); a wider desktop font
    // widens them in proportion. No column is narrower than its title and a
    // typical cell, and a width the user set by hand stays.
    const double fontScale = fontMetrics().averageCharWidth() / 5.5;
    const double scale = std::max(logicalDpiX() / 96.0, fontScale);
    const auto scaled = [scale](int pixels) { return static_cast<int>(pixels * scale + 0.5); };
    const int lastColumn = static_cast<int>(columns.size()) - 1;
    const auto userWidth = [this](int c) {
        const auto k = static_cast<size_t>(c);
        return k < userWidths_.size() ? userWidths_[k] : 0;
    };
    // The columns that share what is left: those of width 0, else the last
    // one. One the user dragged keeps its width; the last one always follows
    // the window.
    std::vector<int> sharing;
    for (int c = 0; c <= lastColumn; ++c)
        if (columns[static_cast<size_t>(c)].width == 0 && userWidth(c) <= 0) sharing.push_back(c);
    if (sharing.empty()) sharing.push_back(lastColumn);
    int others = 0, designOthers = 0;
    settingWidths_ = true;
    for (int c = 0; c <= lastColumn; ++c) {
        if (std::find(sharing.begin(), sharing.end(), c) != sharing.end()) continue;
        const size_t k = static_cast<size_t>(c);
        const int width =
            userWidth(c) > 0 ? userWidth(c) : std::max(scaled(columns[k].width), contentWidth(c));
        setColumnWidth(c, width);
        others += width;
        designOthers += columns[k].width;
    }
    // They follow the window, leaving the room the design left beside the
    // other columns.
    const int allowance = lastColumnAllowance_ >= 0 ? lastColumnAllowance_ : designOthers + 25;
    const int rest = clientWidth - others - scaled(allowance - designOthers);
    // Names are the longest texts of a row: a name column takes two shares.
    const auto sharesOf = [&columns](int c) {
        const ColumnKind kind = columns[static_cast<size_t>(c)].kind;
        return kind == ColumnKind::Name || kind == ColumnKind::FullPath ? 2 : 1;
    };
    int shares = 0;
    for (int c : sharing) shares += sharesOf(c);
    for (int c : sharing)
        setColumnWidth(c, std::max(rest * sharesOf(c) / shares, contentWidth(c)));
    settingWidths_ = false;
}

void ResultGrid::userResizedColumn(int column, int width) {
    if (settingWidths_ || column < 0 || column + 1 >= model_->columnCount()) return;
    if (userWidths_.size() <= static_cast<size_t>(column))
        userWidths_.resize(static_cast<size_t>(column) + 1, 0);
    userWidths_[static_cast<size_t>(column)] = width;
}

void ResultGrid::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // One toggle per key stroke: the repeats a held key sends are ignored.
        if (!event->isAutoRepeat()) GuardedCall([this] { markSelectedAndAdvance(); });
        event->accept();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void ResultGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // Only a double click on a row marks: one on the empty space below the
    // rows leaves the selected row alone.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        GuardedCall([this] { deleteOneFile(selectedRow()); });
}

bool ResultGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A text its column cuts short shows whole under the pointer; elsewhere
        // the list's own hint.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(index);
            const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (needed > columnWidth(index.column())) {
                QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(),
                                   viewport(), option.rect);
                return true;
            }
        }
    }
    return QTableView::viewportEvent(event);
}

void ResultGrid::contextMenuEvent(QContextMenuEvent* event) {
    menu_->exec(ContextMenuPlace(*this, *event));
    event->accept();
}

} // namespace quillon
