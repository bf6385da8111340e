/*
 * Runs a finder window that lists either duplicate files or, in its other mode, files in a size
 * range sorted largest first, filtered by size, a wildcard pattern and the checked drives. The
 * constructor lays the criteria controls over a ResultGrid and wires them up. FormShow resets them
 * for the mode and restores the last saved criteria and placement. btScanClick checks the size
 * range, then scan runs a FileSearch into a fresh FileStore and fills the grid. After a search by
 * contents each row carries a group number, which drives the keep-one menu, the removal warning
 * and keptCopies.
 */
#include "finders/frmDup.h"
#include "finders/findercriteria.h"
#include "finders/duplines.h"
#include "finders/frmDupCompare.h"
#include "platform/paths.h"
#include "platform/resolver.h"
#include "platform/scopeguard.h"
#include "removal/removal.h"
#include "scan/elapsedtext.h"
#include "scan/hooks.h"
#include "scan/scancontrol.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/placements.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <unordered_map>

namespace quillon {

namespace {

// The settings file and key for saving and restoring the window placement; placementSection
// supplies the section for each mode.
const char* const kStore = "quillon.ini";
const char* const kIdentifier = "frmMods";
// Fixed height of the criteria panel. fitMinimumWidth sets the window's minimum height to twice
// this (344 pixels), so the grid keeps some room below the panel.
constexpr int kTopPanelHeight = 172;

// A double spin box with no decimals can reach 9999999999, which is beyond what an int-based
// QSpinBox can hold. The default 250 matches the value FormShow resets to.
QDoubleSpinBox* makeNumber(const char* name) {
    // Whole numbers of up to ten digits, with a spinner.
    auto* n = new QDoubleSpinBox;
    n->setObjectName(name);
    n->setDecimals(0);
    n->setRange(0, 9999999999.0);
    n->setValue(250);
    n->setMinimumWidth(110);
    return n;
}

// Duplicates and file hogs keep separate saved placements, so each mode reopens where it was last
// left.
const char* placementSection(FinderMode mode) {
    return mode == FinderMode::Duplicates ? "frmDups" : "frmMods";
}

} // namespace

// Function-local static, made on first call and shared by every file-hog window for the rest of
// the run. A direction chosen in one window carries to the next, although scan forces Size to
// descending after each search.
SortDirections& FileHogSortDirections() {
    static SortDirections directions;
    return directions;
}

// Controls are created unparented and then placed in layouts. pckDrive, btClose, btAbort, btMark,
// btDelete, btOptions, btBrowse, btDetails and statusLine are used here but not declared by
// TfrmDup, so the FinderWindow base must provide them before this body runs.
TfrmDup::TfrmDup(FinderMode mode, QWidget* parent)
    : FinderWindow(parent), mode_(mode), store_(std::make_shared<FileStore>()) {
    setObjectName("frmDup");
    resize(640, 478);

    rbLarger = new QRadioButton("Larger or equal to");
    rbLarger->setObjectName("rbLarger");
    rbLarger->setChecked(true);
    rbSmaller = new QRadioButton("Smaller or equal to");
    rbSmaller->setObjectName("rbSmaller");
    rbBetween = new QRadioButton("In between");
    rbBetween->setObjectName("rbBetween");
    num1 = makeNumber("num1");
    num1->setAccessibleName("Size");
    lblAnd = new QLabel("and");
    lblAnd->setObjectName("lblAnd");
    num2 = makeNumber("num2");
    num2->setAccessibleName("And size");
    cbKB1 = new QComboBox;
    cbKB1->setObjectName("cbKB1");
    for (const char* text : kSizeUnitTexts) cbKB1->addItem(text);
    // The unit items follow kSizeUnitTexts in SizeUnit order, so an enum value cast to int is its
    // combo index. criteria and applyCriteria rely on this, and cbDup relies on the same rule with
    // MatchMode.
    cbKB1->setCurrentIndex(static_cast<int>(SizeUnit::KB));

    lbMatching = new QLabel("Matching");
    lbMatching->setObjectName("lbMatching");
    cbWildCard = new QComboBox;
    cbWildCard->setObjectName("cbWildCard");
    cbWildCard->setEditable(true);
    cbWildCard->setAccessibleName("Matching");
    cbWildCard->lineEdit()->setAccessibleName("Matching");
    cbWildCard->setMaxVisibleItems(14);
    cbWildCard->setToolTip("Wildcard pattern for matching file types");
    // Typed patterns are not added to the drop-down list; the list is filled only by
    // FillWildcardList.
    cbWildCard->setInsertPolicy(QComboBox::NoInsert);
    cbWildCard->setMinimumWidth(120);
    lblWild = new QLabel("All files");
    lblWild->setObjectName("lblWild");
    lbDup = new QLabel("Duplicates matching on : ");
    lbDup->setObjectName("lbDup");
    cbDup = new QComboBox;
    cbDup->setObjectName("cbDup");
    for (const char* text : kMatchModeTexts) cbDup->addItem(text);

    btScan = makeStartButton("btScan", nullptr);
    makeParts({btScan});
    btCompare = MakeButton("btCompare", "P&airs", "Compare file pairs");
    QFont bold = btCompare->font();
    bold.setBold(true);
    btCompare->setFont(bold);

    // Upper panel: size filter | matching | drives, with the buttons below.
    auto* sizeBox = new QVBoxLayout;
    sizeBox->addWidget(rbLarger);
    sizeBox->addWidget(rbSmaller);
    sizeBox->addWidget(rbBetween);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(num1);
    numbers->addWidget(lblAnd);
    numbers->addWidget(num2);
    numbers->addWidget(cbKB1);
    numbers->addStretch();
    sizeBox->addLayout(numbers);
    sizeBox->addStretch();

    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* matchBox = new QVBoxLayout;
    auto* wild = new QHBoxLayout;
    wild->addWidget(lbMatching);
    wild->addWidget(cbWildCard);
    matchBox->addLayout(wild);
    matchBox->addWidget(lblWild);
    matchBox->addWidget(lbDup);
    matchBox->addWidget(cbDup);
    matchBox->addStretch();

    auto* upper = new QHBoxLayout;
    upper->addLayout(sizeBox);
    upper->addWidget(line);
    upper->addLayout(matchBox);
    upper->addStretch();
    upper->addWidget(pckDrive);

    pnlTop = makeTopPanel("pnlTop", upper,
                          buttonRow({btScan, btClose, btAbort, btMark, btDelete, btOptions,
                                     btBrowse, btDetails, btCompare}));
    // The fixed height stops the panel from growing when the window is made taller, so all extra
    // height goes to the grid.
    pnlTop->setFixedHeight(kTopPanelHeight);

    grid = new ResultGrid(this);
    grid->setAccessibleName("Found files");
    grid->setObjectName("grid");
    grid->setStore(store_.get());
    stackParts(pnlTop, grid, statusLine);
    useResultGrid(grid, pnlTop, &RunRemovalWindow, "Duplicates");
    addCriteria({num1, num2, cbKB1, cbWildCard, rbLarger, rbSmaller, rbBetween, cbDup});
    addResultButtons({btCompare});

    // Keeping one copy of each group is only safe where a group's files hold
    // the same bytes: the menu shows after a search by contents.
    mnuKeepOne = new QMenu("Mark all but one in each &group", grid->optionsMenu());
    mnuKeepOne->setObjectName("mnuKeepOne");
    // Placed in the grid's options menu, just before the resize submenu's entry.
    grid->optionsMenu()->insertMenu(grid->mnuResize->menuAction(), mnuKeepOne);
    const std::pair<const char*, const char*> keepItems[] = {
        {"mnuKeepNewest", "Keep the &newest"},
        {"mnuKeepOldest", "Keep the &oldest"},
        {"mnuKeepShortest", "Keep the &shortest path"},
        {"mnuKeepBelow", "Keep the &first one below a folder..."},
    };
    // Must match keepItems in order and count: the loop indexes both with i but takes its bound
    // from keepRules alone.
    const KeepRule keepRules[] = {KeepRule::Newest, KeepRule::Oldest, KeepRule::ShortestPath,
                                  KeepRule::FirstBelowFolder};
    for (size_t i = 0; i < std::size(keepRules); ++i) {
        QAction* item = mnuKeepOne->addAction(keepItems[i].second);
        item->setObjectName(keepItems[i].first);
        // Copied into a const so each lambda captures its own rule, not the loop index.
        const KeepRule rule = keepRules[i];
        connect(item, &QAction::triggered, this,
                [this, rule] { GuardedCall([this, rule] { mnuKeepOneClick(rule); }); });
    }
    // scan hides it again at the start of every search and shows it only when a search by contents
    // lists something.
    mnuKeepOne->menuAction()->setVisible(false);

    OnClick(btScan, this, &TfrmDup::btScanClick);
    OnClick(btBrowse, this, &TfrmDup::btBrowseClick);
    OnClick(btCompare, this, &TfrmDup::btCompareClick);
    // toggled fires for the button turning off and for the one turning on, so rbClick runs twice
    // per change. It depends only on rbBetween's state, so the second run gives the same result.
    for (QRadioButton* rb : {rbLarger, rbSmaller, rbBetween})
        connect(rb, &QRadioButton::toggled, this, [this] { rbClick(); });
    connect(cbWildCard, &QComboBox::currentTextChanged, this, [this] { cbWildCardChange(); });

    // Creation: the first match mode, the drive checklist, centred on the screen.
    matchMode_ = MatchMode::Name;
    cbDup->setCurrentIndex(static_cast<int>(MatchMode::Name));
    fillDriveList();
    // rbLarger starts checked, so this hides num2 and the "and" label and sets the first minimum
    // width.
    rbClick();
}

TfrmDup::~TfrmDup() {
    // Runs first so that a pair window parented to this finder is detached before the finder's
    // children are deleted.
    DupCompareFinderClosing(this);
    SaveWindowPlacement(this, kStore, placementSection(mode_), kIdentifier);
    // Like the placement: a settings file that cannot be written loses only this.
    try {
        WriteFinderCriteria(mode_, criteria());
    } catch (const SettingsWriteError&) {
    }
}

// A snapshot of the controls as typed. low and high are whole numbers in the chosen unit, not
// bytes; only scan converts them to bytes.
FinderCriteria TfrmDup::criteria() const {
    FinderCriteria c;
    c.sizeTest = sizeFilter();
    c.low = num1->value();
    c.high = num2->value();
    c.unit = SizeUnitAt(cbKB1->currentIndex());
    c.wildcard = cbWildCard->currentText();
    c.match = MatchModeAt(cbDup->currentIndex());
    c.drives = scanControl_->checkedLetters();
    return c;
}

void TfrmDup::applyCriteria(const FinderCriteria& c) {
    // Each radio is set from the saved test. Their toggled signals then run rbClick, which shows
    // or hides the second number to suit.
    rbLarger->setChecked(c.sizeTest == SizeFilter::AtLeast);
    rbSmaller->setChecked(c.sizeTest == SizeFilter::AtMost);
    rbBetween->setChecked(c.sizeTest == SizeFilter::Between);
    num1->setValue(c.low);
    num2->setValue(c.high);
    cbKB1->setCurrentIndex(static_cast<int>(c.unit));
    cbWildCard->setCurrentText(c.wildcard);
    // The match mode is restored only in duplicate mode, the only mode where cbDup is visible.
    if (duplicateMode()) cbDup->setCurrentIndex(static_cast<int>(c.match));
    scanControl_->checkLetters(c.drives);
}

// Returns a reference into the grid model, not a copy; a caller that needs the order to last must
// copy it.
const std::vector<uint32_t>& TfrmDup::lbFiles() const { return grid->model()->order(); }

void TfrmDup::newStore() {
    // The pair window may still be showing the last result: it keeps that
    // store, and this window lists into a new one. The capacity and the type
    // descriptions already looked up carry over.
    auto next = std::make_shared<FileStore>();
    next->setCapacity(store_->capacity());
    next->types() = store_->types();
    store_ = std::move(next);
    // The grid must point at the new store before any row is added, because grid rows are indexes
    // into this store.
    grid->setStore(store_.get());
}

// Runs on each showing. It first resets the unit and both numbers to KB and 250, then lets saved
// criteria override them, so the defaults stand only when nothing was saved. A new store is
// started so the pair window keeps whatever it showed.
void TfrmDup::FormShow() {
    cbKB1->setCurrentIndex(static_cast<int>(SizeUnit::KB));
    grid->ClearGrid();
    num1->setValue(250);
    num2->setValue(250);
    newStore();
    resetParts();

    setWindowTitle(duplicateMode() ? "Find and delete duplicate files"
                                   : "Find and delete file hogs");
    btScan->setToolTip(duplicateMode() ? "Duplicates on file name only"
                                       : "Start scanning for file hogs");
    lbDup->setVisible(duplicateMode());
    cbDup->setVisible(duplicateMode());
    // Duplicate rows stay in search order, so copies of a group sit next to each other; the pair
    // window and keptCopies read neighbouring rows in grid order. Only the file-hog list may be
    // sorted by column.
    grid->setSortingAllowed(!duplicateMode());
    if (duplicateMode()) {
        grid->setColumns({{"Filename", ColumnKind::Name, 93},
                          {"Size", ColumnKind::Size, 58},
                          {"Modified", ColumnKind::ModifiedDate, 64},
                          {"Time", ColumnKind::ModifiedTime, 70},
                          {"Access", ColumnKind::AccessDate, 70},
                          {"Folder", ColumnKind::Folder, 184},
                          {"Type", ColumnKind::Type, 0}},
                         0);
        grid->setLastColumnAllowance(564);
    } else {
        UseFileHogColumns(grid);
        grid->setSortDirections(&FileHogSortDirections());
    }
    // Cleared again after the columns change, so no row stays laid out for the previous column
    // set.
    grid->ClearGrid();

    // The order matters: minimum width first, then column widths for that width, then widening to
    // fit the columns. CentreOnScreen comes before RestoreWindowPlacement, so a saved position
    // wins when there is one.
    fitMinimumWidth();
    grid->applyColumnWidths(width());
    fitGridWidth();
    CentreOnScreen(this);
    FillWildcardList();
    // The last run's criteria, when there was one.
    if (const auto last = ReadFinderCriteria(mode_)) applyCriteria(*last);
    RestoreWindowPlacement(this, kStore, placementSection(mode_), kIdentifier);
}

void TfrmDup::FillWildcardList() {
    // cbWildCardChange is called directly so lblWild is updated even when the refilled text equals
    // the old one and no change signal fires.
    FillPatternBox(cbWildCard);
    cbWildCardChange();
}

void TfrmDup::cbWildCardChange() { lblWild->setText(PatternBoxLabel(cbWildCard->currentText())); }

// Showing or hiding num2 and "and" changes how wide the size row must be, hence the refit.
void TfrmDup::rbClick() {
    const bool between = rbBetween->isChecked();
    num2->setVisible(between);
    lblAnd->setVisible(between);
    fitMinimumWidth();
}

void TfrmDup::fitMinimumWidth() {
    // Never narrower than the top panel's controls need side by side (with
    // "In between": the two size fields and "and" between them; the match box;
    // the drive list) in the font and style in use.
    pnlTop->layout()->activate();
    // After activate() the drive list's geometry reflects the current layout; its right edge plus
    // a 3-pixel margin is compared with the layout's own minimum width.
    const int minWidth = std::max(pckDrive->geometry().right() + 3,
                                  pnlTop->layout()->minimumSize().width());
    // Clamped to 560–2000 pixels wide: a needed 480 gives 560, and a needed 2400 gives 2000. The
    // height floor is two panel heights.
    setMinimumSize(std::min(std::max(minWidth, 560), 2000), 2 * kTopPanelHeight);
    if (width() < minimumWidth()) resize(minimumWidth(), height());
}

void TfrmDup::fitGridWidth() {
    // At first as wide as the columns at their widths in this font and style
    // and a typical type beside them, so "JPEG image" is not cut short.
    int needed = 2 * grid->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                 grid->fontMetrics().horizontalAdvance("Microsoft Word document") + 16;
    // c + 1 < count leaves out the last column, whose room is the sample type text counted above.
    for (int c = 0; c + 1 < grid->model()->columnCount(); ++c) needed += grid->columnWidth(c);
    // Capped at the screen's free width less 16 so a wide column set does not push the window off
    // screen. The resize below only ever widens, never narrows.
    if (const QScreen* screen = this->screen())
        needed = std::min(needed, screen->availableGeometry().width() - 16);
    if (width() < needed) {
        resize(needed, height());
        grid->applyColumnWidths(width());
    }
}

// Anything other than the first two counts as Between, including the case where no radio is
// checked.
SizeFilter TfrmDup::sizeFilter() const {
    if (rbLarger->isChecked()) return SizeFilter::AtLeast;
    if (rbSmaller->isChecked()) return SizeFilter::AtMost;
    return SizeFilter::Between;
}

// Numbers are shown as whole values of the chosen unit. For example, At least with 250 and a unit
// reading KB gives "larger or equal to 250 KB".
QString TfrmDup::sizeText() const {
    const QString unit = cbKB1->currentText();
    const QString first = QString::number(static_cast<qint64>(num1->value()));
    switch (sizeFilter()) {
    case SizeFilter::AtLeast: return "larger or equal to " + first + " " + unit;
    case SizeFilter::AtMost: return "smaller or equal to " + first + " " + unit;
    // Between breaks out to the return after the switch, which builds the two-number phrase.
    case SizeFilter::Between: break;
    }
    return "in between " + first + " " + unit + " and " +
           QString::number(static_cast<qint64>(num2->value())) + " " + unit;
}

// Built from the controls as they stand, not from the last search, so it reflects edits made since
// that search.
QString TfrmDup::printTitle() const {
    return (duplicateMode() ? "Duplicates " : "File Hogs ") + sizeText() + " matching " +
           cbWildCard->currentText() + " on drive(s) " + checkedDrivesText();
}

void TfrmDup::btScanClick() {
    // Checked on the typed numbers before unit conversion; both share one unit, so their order in
    // bytes is the same.
    if (SizeRangeReversed(sizeFilter(), static_cast<int64_t>(num1->value()),
                          static_cast<int64_t>(num2->value()))) {
        ShowErrorMessage("The second number must be larger or equal than the first number");
        return;
    }
    // The match mode is taken only here, at Start. contentMode() and the pair window therefore
    // follow the last search, not the combo's current choice.
    if (duplicateMode()) matchMode_ = MatchModeAt(cbDup->currentIndex());
    // No hints pop up over the window while it searches.
    const HintsOff hintsOff(this);
    grid->ClearGrid();
    scan();
}

// Reads sizeLow_ and sizeHigh_, which scan sets in bytes before calling this, so this must run
// after that step.
FileSearchCriteria TfrmDup::searchCriteria() const {
    FileSearchCriteria c;
    c.finder = mode_;
    c.match = matchMode_;
    c.sizeTest = sizeFilter();
    c.low = sizeLow_;
    c.high = sizeHigh_;
    c.walk.mask = PathFromQt(cbWildCard->currentText());
    c.walk = WithUserSettings(c.walk);
    c.walkThreads = scanControl_->walkThreads;
    c.content = contentOptions;
    c.roots = scanControl_->roots();
    return c;
}

// The result is read as soon as runSearch returns, so runSearch must have finished the search body
// by then. The third callback updates the status line with content-reading progress while the
// search runs.
void TfrmDup::scan() {
    newStore();
    mnuKeepOne->menuAction()->setVisible(false);
    const bool content = contentMode();
    const int64_t factor = SizeUnitBytes(SizeUnitAt(cbKB1->currentIndex()));
    // Byte bounds are the typed number times the unit's byte count. For example, 250 with a
    // 1024-byte unit gives 256000.
    sizeLow_ = static_cast<int64_t>(num1->value()) * factor;
    sizeHigh_ = static_cast<int64_t>(num2->value()) * factor;
    // Cleared before each run so that an abort from the previous search does not stop this one.
    scanControl_->ScanAborted = false;
    setSearching(true);
    updateMarkState();

    FileSearch search(searchCriteria(), *store_);
    FileSearchResult result;
    // While contents are read the status line says how far.
    constexpr qint64 kStatusIntervalMs = 100;
    QElapsedTimer shown;
    scanControl_->runSearch(
        search.control(), [&] { result = search.run(); },
        [&] {
            // Throttles the status text to at most one change per 100 ms. The timer is invalid
            // before the first update, so the first progress shows at once. It restarts only when
            // text is actually shown.
            if (shown.isValid() && shown.elapsed() < kStatusIntervalMs) return;
            if (const auto progress = search.contentProgress()) {
                shown.start();
                statusLine->setText(ContentProgressText(*progress, sizeUnits()));
            }
        });
    scanControl_->reportWalk(result.walked, kFullListWarning);
    if (result.outOfMemory)
        ShowErrorMessage("Not enough memory to compare the contents of every file: only the "
                         "groups decided so far are listed.");
    // Rows are added in the order the search returned them. The groups are handed over before
    // finishFill, and only a search by contents supplies them.
    for (uint32_t row : result.rows) grid->addToGrid(row);
    if (content) grid->model()->setGroups(std::move(result.groupOf));
    contentGroups_ = result.groups;
    freeable_ = result.freeable;
    grid->finishFill();
    // File hogs are listed largest first: the shared Size direction is forced to descending,
    // whatever the user last chose.
    if (!duplicateMode()) {
        FileHogSortDirections().descending[SortItem::Size] = true;
        grid->sortBy(SortItem::Size);
    }
    setSearching(false);

    const int listed = grid->RowsUsed();
    if (listed > 0) {
        showResultButtons();
        btCompare->setVisible(duplicateMode());
        // Reads, for example, "<1234> duplicates found", extended after a search by contents with
        // the group count and the bytes that keeping one copy per group would free.
        statusLine->setText(FormatThousands(listed) +
                        (duplicateMode() ? " duplicates found" : " file hogs found"));
        if (content) {
            statusLine->setText(statusLine->text() + " in " +
                            FormatThousands(static_cast<int64_t>(contentGroups_)) +
                            (contentGroups_ == 1 ? " group" : " groups") +
                            "; keeping one of each frees " + SizePhrase(freeable_, sizeUnits()));
            mnuKeepOne->menuAction()->setVisible(true);
        }
    }
    // Nothing listed: no line of the search (a folder, the reading progress)
    // stays behind.
    if (listed == 0) statusLine->clear();
    // The elapsed time is appended to whatever line is left, including the empty one when nothing
    // was listed.
    statusLine->setText(WithElapsedTime(statusLine->text(), search.control().elapsed(),
                                        search.control().aborted()));
    const int64_t unreadable = result.unreadable;
    if (unreadable > 0)
        ShowInfoMessage(unreadable == 1 ? QString("1 file could not be read")
                                        : FormatThousands(unreadable) + " files could not be read");
    // Comes after the unreadable-files note, so both can appear after one search.
    if (listed == 0) ShowInfoMessage("No files found.");
}

// Only a search by contents is checked. After a search by name, or in file-hog mode, removal goes
// ahead without this warning.
bool TfrmDup::confirmRemoval() { return !contentMode() || confirmEveryCopyMarked(); }

// Returns one entry per marked file, in the same order. The result is empty outside content mode.
// An entry stays empty when its path is not among the marked rows or its group has no unmarked
// copy.
std::vector<std::optional<SeenFile>> TfrmDup::keptCopies(const std::vector<SeenFile>& marked) const {
    if (!contentMode()) return {};
    const std::vector<uint32_t>& groups = lbGroups();
    const std::vector<uint32_t>& rows = lbFiles();
    const ResultModel* model = grid->model();
    // Each group's first unmarked copy, and the group of each marked path.
    std::unordered_map<uint32_t, SeenFile> keptOf;
    std::unordered_map<std::string, uint32_t> groupOf;
    // Walks the shorter of rows and groups. The first unmarked row of a group, in grid order,
    // becomes its kept copy, and later unmarked rows are ignored. Marked rows are keyed by path,
    // and emplace never overwrites, so a repeated path keeps its first group.
    for (size_t i = 0; i < rows.size() && i < groups.size(); ++i) {
        const uint32_t r = rows[i];
        if (model->isMarked(static_cast<int>(i)))
            groupOf.emplace(store_->path(r), groups[i]);
        else if (!keptOf.contains(groups[i]))
            keptOf.emplace(groups[i], SeenFile{store_->path(r), store_->identity(r)});
    }
    std::vector<std::optional<SeenFile>> kept(marked.size());
    for (size_t i = 0; i < marked.size(); ++i) {
        const auto group = groupOf.find(marked[i].path);
        if (group == groupOf.end()) continue;
        const auto found = keptOf.find(group->second);
        if (found != keptOf.end()) kept[i] = found->second;
    }
    return kept;
}

// FindFullyMarkedGroups gets two callbacks: whether a row is marked, and whether a row's file
// still matches the identity recorded in the store. One FolderResolver serves every check. Nothing
// found lets removal go ahead; a fully marked group gives the every-copy warning; otherwise the
// changed-copy warning is shown.
bool TfrmDup::confirmEveryCopyMarked() {
    FolderResolver resolver;
    const FullyMarkedGroups full = FindFullyMarkedGroups(
        lbGroups(), [this](int row) { return grid->model()->isMarked(row); },
        [&](int row) {
            const uint32_t r = lbFiles()[static_cast<size_t>(row)];
            return StillAsSeen(resolver, SeenFile{store_->path(r), store_->identity(r)});
        });
    if (full.groups == 0 && full.changedGroups == 0) return true;
    if (full.groups == 0) {
        // The copy that would be kept changed after it was compared: the
        // marked ones may hold the last of these bytes.
        const uint32_t first = lbFiles()[static_cast<size_t>(*full.firstChangedRow)];
        QString text = "The unmarked copy of " + DisplayPath(store_->path(first)) +
                       " has changed or gone since the search: the marked copies may be the "
                       "last ones of these contents.";
        // changedGroups includes the group named above, so 2 means one more. For example, 4
        // changed groups add "3 more groups are in the same case."
        if (full.changedGroups == 2) text += "\n\n1 more group is in the same case.";
        if (full.changedGroups > 2)
            text += "\n\n" + FormatThousands(static_cast<int64_t>(full.changedGroups - 1)) +
                    " more groups are in the same case.";
        text += "\n\nClean up the marked copies all the same?";
        return Dialogs().question(MessageKind::Warning, text,
                                  {DialogButton::Yes, DialogButton::No},
                                  DialogButton::No) == DialogButton::Yes;
    }
    // Reached when at least one group is fully marked. The message names the first such group's
    // file, its copy count and one copy's size as recorded in the store at search time.
    const uint32_t first = lbFiles()[static_cast<size_t>(*full.firstRow)];
    QString text = "Every copy of " + DisplayPath(store_->path(first)) + " is marked: all " +
                   QString::number(full.files) + " copies (" +
                   FormatThousands(store_->row(first).size) +
                   " bytes each) would go, and none would be kept.";
    // Counted the same way as above: 3 fully marked groups add "2 more groups are marked the same
    // way."
    if (full.groups == 2) text += "\n\n1 more group is marked the same way.";
    if (full.groups > 2)
        text += "\n\n" + FormatThousands(static_cast<int64_t>(full.groups - 1)) +
                " more groups are marked the same way.";
    text += "\n\nClean up every copy all the same?";
    // The default keeps the marks and goes back to the list.
    return Dialogs().question(MessageKind::Warning, text, {DialogButton::Yes, DialogButton::No},
                              DialogButton::No) == DialogButton::Yes;
}

// Does nothing unless the last search was by contents and produced groups. For the folder rule,
// the dialog opens at the selected row's folder, or at "/" when no row is selected. A cancelled or
// empty choice leaves the marks untouched, and the chosen folder is normalised before
// MarksKeepingOne uses it.
void TfrmDup::mnuKeepOneClick(KeepRule rule) {
    if (!contentMode() || lbGroups().empty()) return;
    std::string folder;
    if (rule == KeepRule::FirstBelowFolder) {
        const int row = grid->selectedRow();
        const std::string start =
            row >= 0 ? store_->folder(grid->model()->storeRow(row)) : std::string("/");
        const std::optional<std::string> chosen =
            Dialogs().chooseFolder("Keep the first copy below this folder", start);
        if (!chosen || chosen->empty()) return;
        folder = LexicalNormalise(*chosen);
    }
    const KeepOneMarks marks = MarksKeepingOne(*store_, lbFiles(), lbGroups(), rule, folder);
    grid->markOnly(marks.rows);
    // The same note in singular and plural wording, shown only when some groups were left
    // unmarked.
    if (marks.groupsLeftAlone == 1)
        ShowInfoMessage("1 group has no copy below " + DisplayPath(folder) +
                        ": none of its files is marked.");
    else if (marks.groupsLeftAlone > 1)
        ShowInfoMessage(FormatThousands(static_cast<int64_t>(marks.groupsLeftAlone)) +
                        " groups have no copy below " + DisplayPath(folder) +
                        ": none of their files is marked.");
}

// The grid browses its selected file with the current pattern.
void TfrmDup::btBrowseClick() { grid->browseSelected(cbWildCard->currentText()); }

void TfrmDup::btCompareClick() {
    // File-hog mode has no pairs: scan hides the button there, and this check covers a click
    // regardless.
    if (duplicateMode()) DupCompareWindow().showFor(this);
}

} // namespace quillon
