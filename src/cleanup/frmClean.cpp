/*
 * The quick clean window: a FinderWindow that searches the checked drives for files matching the
 * picked temporary-file patterns. The constructor builds the pattern pick list, the Start button,
 * the top panel and a result grid in the file-hog layout, and wires the handlers. FormShow reloads
 * the patterns from settings, picks them all and restores the placement. A scan empties the store,
 * runs a TempFileSearch over the scan roots inside the scan control, fills and sorts the grid by
 * size, and reports the count and time.
 */
#include "cleanup/frmClean.h"
#include "cleanup/frmTempFiles.h"
#include "cleanup/tempfiles.h"
#include "cleanup/tempsearch.h"
#include "removal/removal.h"
#include "scan/elapsedtext.h"
#include "scan/hooks.h"
#include "scan/scancontrol.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/placements.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include "shell/typepatterns.h"
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

namespace {

// The window's placement is saved in the destructor and restored in FormShow under this store,
// section and identifier.
const char* const kStore = "quillon.ini";
const char* const kSection = "frmClean";
const char* const kIdentifier = "frmMods";
// The top panel keeps this height, and the window may not be less than twice it high.
constexpr int kTopPanelHeight = 172;

} // namespace

SortDirections& QuickCleanSortDirections() {
    // A function-local static, so every quick clean window of the run shares one set of
    // directions.
    static SortDirections directions;
    return directions;
}

TfrmClean::TfrmClean(QWidget* parent) : FinderWindow(parent) {
    setObjectName("frmClean");
    // Wide enough that the file-hog columns show their dates, times and types whole.
    resize(860, 520);

    lbPick = new QLabel("Temporary file types to search and clean.");
    lbPick->setObjectName("lbPick");
    PickList1 = new QListWidget;
    PickList1->setObjectName("PickList1");
    PickList1->setAccessibleName("Temporary file types to search and clean");
    // A click picks or drops one pattern and leaves the others as they are.
    PickList1->setSelectionMode(QAbstractItemView::MultiSelection);
    PickList1->setToolTip("Right click to select/deselect all");
    AddSelectMenu(PickList1, "mnuSelectAll", "mnuDeselectAll");
    btEdit = MakeButton("btEdit", "Add/Delete", "Add, delete temporary file extensions");

    btScan = makeStartButton("btScan", nullptr);
    makeParts({btScan});

    auto* pickBox = new QVBoxLayout;
    pickBox->addWidget(lbPick);
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(PickList1, 1);
    auto* editBox = new QVBoxLayout;
    editBox->addWidget(btEdit);
    editBox->addStretch();
    pickRow->addLayout(editBox);
    pickBox->addLayout(pickRow, 1);

    auto* upper = new QHBoxLayout;
    upper->addLayout(pickBox, 1);
    upper->addSpacing(8);
    upper->addWidget(pckDrive);

    // Start, Close, Abort/Mark (one shows at a time), Clean, Options, Browse,
    // Details, three pixels apart.
    pnlTop = makeTopPanel(
        "pnlTop", upper,
        buttonRow({btScan, btClose, btAbort, btMark, btDelete, btOptions, btBrowse, btDetails}));
    pnlTop->setFixedHeight(kTopPanelHeight);

    grid = new ResultGrid(this);
    grid->setObjectName("grid");
    grid->setAccessibleName("Found files");
    grid->setStore(&store_);
    grid->setSortDirections(&QuickCleanSortDirections());
    // The grid's Open entry reads Run here, and the sort entry for the access date gets its own
    // label.
    grid->mnuOpen->setText("R&un");
    grid->mnuUnmarkAll->setText("&Unmark All");
    grid->mnuSortItems[SortItem::AccessDate]->setText("&Access date");
    UseFileHogColumns(grid);
    stackParts(pnlTop, grid, statusLine);
    // Marked files go to RunRemovalWindow under "TempClean".
    useResultGrid(grid, pnlTop, &RunRemovalWindow, "TempClean");
    addCriteria({PickList1, btEdit});

    OnClick(btScan, this, &TfrmClean::btScanClick);
    OnClick(btBrowse, this, &TfrmClean::btBrowseClick);
    OnClick(btEdit, this, &TfrmClean::btEditClick);

    fillDriveList();
}

// The placement is saved each time the window is destroyed.
TfrmClean::~TfrmClean() { SaveWindowPlacement(this, kStore, kSection, kIdentifier); }

void TfrmClean::FormShow() {
    setWindowTitle("Find and delete temporary files");
    btScan->setToolTip("Start scanning for temporary files");
    ReadInFromDisk();
    // Every pattern is picked again on each show, whatever was picked before.
    PickList1->selectAll();
    grid->ClearGrid();
    resetParts();

    // As narrow as the top panel's controls allow (the drive list stays whole),
    // twice the top panel high.
    const int minWidth = pnlTop->minimumSizeHint().width();
    // The width is clamped between 560 and 2000: a panel hint of 480 gives 560, one of 2500 gives
    // 2000. The height is 344.
    setMinimumSize(std::min(std::max(minWidth, 560), 2000), 2 * kTopPanelHeight);
    KeepOnScreen(this);
    CentreOnScreen(this);
    RestoreWindowPlacement(this, kStore, kSection, kIdentifier);
    grid->applyColumnWidths(width());
}

void TfrmClean::ReadInFromDisk() {
    PickList1->clear();
    PickList1->addItems(ReadTempPatternRows(SettingsStore::Main()));
}

QStringList TfrmClean::selectedPatterns() const {
    QStringList patterns;
    for (int i = 0; i < PickList1->count(); ++i)
        if (PickList1->item(i)->isSelected()) patterns.append(RowPattern(PickList1->item(i)->text()));
    return patterns;
}

void TfrmClean::btEditClick() {
    {
        // The editor is closed and destroyed before the list is re-read, and the re-read drops the
        // earlier picks.
        TfrmTempFiles editor(this);
        editor.exec();
    }
    // The list as the editor left it, with nothing picked yet.
    ReadInFromDisk();
}

QString TfrmClean::printTitle() const {
    return "Temporary files on drive(s) " + checkedDrivesText();
}

void TfrmClean::btScanClick() {
    const QStringList patterns = selectedPatterns();
    if (patterns.isEmpty()) {
        ShowErrorMessage("Select at least one file extension");
        return;
    }
    // No hints pop up over the window while it searches.
    const HintsOff hintsOff(this);
    // The old results go before the search starts, so they are never shown together with new ones.
    grid->ClearGrid();
    scan();
}

void TfrmClean::scan() {
    store_.clear();
    // The emptied store is handed to the grid again before the search fills it.
    grid->setStore(&store_);
    // The abort flag of an earlier scan is reset, so it does not stop this one.
    scanControl_->ScanAborted = false;
    setSearching(true);
    updateMarkState();

    TempFileCriteria criteria;
    criteria.patterns = selectedPatterns();
    criteria.hiddenFolders = SearchHiddenFolders();
    criteria.walkThreads = scanControl_->walkThreads;
    criteria.roots = scanControl_->roots();
    TempFileSearch search(std::move(criteria), store_);
    TempFileResult result;
    scanControl_->runSearch(search.control(), [&] { result = search.run(); });
    scanControl_->reportWalk(result.walked, kFullListWarning);
    for (uint32_t row : result.rows) grid->addToGrid(row);
    grid->finishFill();
    // Descending is forced, so the largest files come first whatever direction the user last
    // chose.
    QuickCleanSortDirections().descending[SortItem::Size] = true;
    grid->sortBy(SortItem::Size);
    setSearching(false);

    const int found = grid->RowsUsed();
    // Nothing found: the time alone, no folder of the search left behind.
    statusLine->setText(WithElapsedTime(found > 0 ? FormatThousands(found) + " tempfiles found"
                                                  : QString(),
                                        search.control().elapsed(), search.control().aborted()));
    if (found > 0) {
        showResultButtons();
    } else {
        // The result buttons show only when something was found.
        ShowInfoMessage("No files found.");
    }
}

void TfrmClean::btBrowseClick() { grid->browseSelected("*.*"); }


} // namespace quillon
