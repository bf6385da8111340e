/*
 * Builds and runs a finder window that lists files whose last-access, creation or modification
 * date falls on or before a day, on or after a day, or between two days, limited to names matching
 * a wildcard pattern. The constructor builds the controls and wires their signals. FormShow resets
 * both dates to today and empties the grid and store. Start checks the dates, then scan turns the
 * controls into DateSearchCriteria, runs a DateSearch that fills store_ and adds each found row to
 * the grid, which reads its data from store_. The two date handlers share the inDateChange_ guard.
 */
#include "finders/frmMods.h"
#include "platform/paths.h"
#include "removal/removal.h"
#include "scan/elapsedtext.h"
#include "scan/hooks.h"
#include "scan/scancontrol.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/placements.h"
#include "shell/routines.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Window placement: store, section (the window's name) and identifier.
const char* const kStore = "quillonw";
const char* const kSection = "frmMods";
const char* const kIdentifier = "frmMods";

QDateEdit* makeDateEdit(const char* name) {
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(DateEditFormat());
    // Any day a file system can record; QDateEdit stops at 1752 otherwise.
    d->setMinimumDate(QDate(100, 1, 1));
    return d;
}

// Radio buttons in a captioned group, numbered in order.
QGroupBox* makeRadioGroup(const char* name, const QString& caption,
                          std::initializer_list<std::pair<const char*, const char*>> items,
                          bool inRow, QButtonGroup*& buttons) {
    // The button group and the layout are both parented to the box, so they are deleted with it.
    auto* box = new QGroupBox(caption);
    box->setObjectName(name);
    buttons = new QButtonGroup(box);
    QBoxLayout* layout = inRow ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                               : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    layout->setContentsMargins(6, 2, 6, 2);
    int id = 0;
    // Ids run 0, 1, 2 in list order. what() and when() cast the checked id straight to DateWhat or
    // DateWhen, so reordering the items changes which value each button yields.
    for (const auto& [itemName, text] : items) {
        auto* rb = new QRadioButton(text);
        rb->setObjectName(itemName);
        buttons->addButton(rb, id++);
        layout->addWidget(rb);
    }
    return box;
}

} // namespace

SortDirections& ModsSortDirections() {
    // Size starts ascending here; the dates descending, the texts ascending.
    static SortDirections directions{{false, true, true, false, false, true, false}};
    return directions;
}

TfrmMods::TfrmMods(QWidget* parent) : FinderWindow(parent) {
    setObjectName("frmMods");
    setWindowTitle("Files in a range of dates");
    // Room for every column, within the screen (a scaled desktop has fewer pixels).
    resize(900, 560);
    KeepOnScreen(this);

    rgWhat = makeRadioGroup("rgWhat", "Search for files that were",
                            {{"rbAccessed", "Last accessed"},
                             {"rbCreated", "Created"},
                             {"rbModified", "Last modified"}},
                            true, whatButtons_);
    rgWhen = makeRadioGroup("rgWhen", QString(),
                            {{"rbBefore", "On or Before"},
                             {"rbBetween", "In between"},
                             {"rbAfter", "On or After"}},
                            false, whenButtons_);
    // The defaults are the first "what" button, Last accessed, and the middle "when" button, In
    // between.
    whatButtons_->button(0)->setChecked(true);
    whenButtons_->button(1)->setChecked(true);
    dtStart = makeDateEdit("dtStart");
    dtStart->setAccessibleName("Date");
    lblAnd = new QLabel("and");
    lblAnd->setObjectName("lblAnd");
    dtEnd = makeDateEdit("dtEnd");
    dtEnd->setAccessibleName("And date");

    Label1 = new QLabel("Wildcard match");
    Label1->setObjectName("Label1");
    cbWildCard = new QComboBox;
    cbWildCard->setObjectName("cbWildCard");
    cbWildCard->setAccessibleName("Wildcard match");
    cbWildCard->setEditable(true);
    cbWildCard->setMaxVisibleItems(14);
    // Typed patterns are used as they are but never added to the drop-down list.
    cbWildCard->setInsertPolicy(QComboBox::NoInsert);
    cbWildCard->lineEdit()->setAccessibleName("Wildcard match");
    cbWildCard->setMinimumWidth(120);
    cbWildCard->setToolTip("Wildcard pattern for matching file types");
    lblWild = new QLabel("All files");
    lblWild->setObjectName("lblWild");

    btOK = makeStartButton("btOK", "Start searching");
    FinderParts parts;
    parts.statusName = "pnlScan";
    parts.shortDriveList = true;
    makeParts({btOK}, parts);

    // Upper panel: what and when | pattern | drives, the buttons below.
    auto* dates = new QVBoxLayout;
    dates->addWidget(dtStart);
    dates->addWidget(lblAnd);
    dates->addWidget(dtEnd);
    dates->addStretch();
    auto* whenRow = new QHBoxLayout;
    whenRow->addWidget(rgWhen);
    whenRow->addLayout(dates);
    whenRow->addStretch();
    auto* criteria = new QVBoxLayout;
    criteria->addWidget(rgWhat);
    criteria->addLayout(whenRow);
    criteria->addStretch();

    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* pattern = new QVBoxLayout;
    pattern->addWidget(Label1);
    pattern->addWidget(cbWildCard);
    pattern->addWidget(lblWild);
    pattern->addStretch();

    auto* upper = new QHBoxLayout;
    upper->addLayout(criteria);
    upper->addWidget(line);
    upper->addLayout(pattern);
    upper->addStretch();
    upper->addWidget(pckDrive, 0, Qt::AlignTop);

    // Abort and Mark share one place: one of them shows at a time.
    Panel1 = makeTopPanel(
        "Panel1", upper,
        buttonRow({btOK, btClose, btAbort, btMark, btDelete, btOptions, btDetails, btBrowse}));

    grid = new ResultGrid(this);
    grid->setObjectName("grid");
    grid->setAccessibleName("Found files");
    // The grid holds a pointer to store_, and the rows it is given are indices into that store.
    // Clearing store_ therefore goes together with clearing the grid, as FormShow and btOKClick
    // do.
    grid->setStore(&store_);
    grid->setColumns({{"Filename", ColumnKind::Name, 110},
                      {"Accessed", ColumnKind::AccessDate, 68},
                      {"Created", ColumnKind::CreatedDate, 68},
                      {"Modified", ColumnKind::ModifiedDate, 68},
                      {"Size", ColumnKind::Size, 65},
                      {"Folder", ColumnKind::Folder, 189},
                      {"Type", ColumnKind::Type, 0}},
                     0);
    grid->setSortMenu({{SortItem::Name, "&Name"},
                       {SortItem::AccessDate, "Access &Date"},
                       {SortItem::CreatedDate, "&Creation Date"},
                       {SortItem::Date, "&Modification Date"},
                       {SortItem::Size, "&Size"},
                       {SortItem::Folder, "&Folder"},
                       {SortItem::Type, "&Type"}});
    grid->setSortDirections(&ModsSortDirections());
    stackParts(Panel1, grid, statusLine);
    useResultGrid(grid, Panel1, &RunRemovalWindow, "FileDates");
    addCriteria({dtStart, dtEnd, rgWhat, rgWhen, cbWildCard});

    OnClick(btOK, this, &TfrmMods::btOKClick);
    OnClick(btBrowse, this, &TfrmMods::btBrowseClick);
    // idToggled fires once for the button going off and once for the button coming on. Filtering
    // on `on` runs rgWhenClick once per change.
    connect(whenButtons_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) rgWhenClick();
    });
    connect(cbWildCard, &QComboBox::currentTextChanged, this, [this] { cbWildCardChange(); });
    connect(dtStart, &QDateEdit::dateChanged, this, [this] { dtStartChange(); });
    connect(dtEnd, &QDateEdit::dateChanged, this, [this] { dtEndChange(); });

    fillDriveList();
}

// Saved here and restored at the end of FormShow, after centring, so a saved placement wins over
// the centred one.
TfrmMods::~TfrmMods() { SaveWindowPlacement(this, kStore, kSection, kIdentifier); }

void TfrmMods::FormShow() {
    const QDate today = ToQDateTime(Now()).date();
    {
        // The blockers keep dtStartChange and dtEndChange from running while both edits move to
        // today. Setting the start first could otherwise push the end before it is set.
        const QSignalBlocker blockStart(dtStart);
        const QSignalBlocker blockEnd(dtEnd);
        dtStart->setDate(today);
        dtEnd->setDate(today);
    }
    grid->ClearGrid();
    store_.clear();
    resetParts();
    // Brings the end date's visibility in line with the checked button, since the toggled signal
    // only fires on a change.
    rgWhenClick();
    FillWildcardList();

    fitMinimumToPanel(Panel1);
    CentreOnScreen(this);
    grid->applyColumnWidths(width());
    RestoreWindowPlacement(this, kStore, kSection, kIdentifier);
}

void TfrmMods::FillWildcardList() {
    FillPatternBox(cbWildCard);
    cbWildCardChange();
}

void TfrmMods::cbWildCardChange() { lblWild->setText(PatternBoxLabel(cbWildCard->currentText())); }

void TfrmMods::rgWhenClick() {
    const bool between = when() == DateWhen::Between;
    lblAnd->setVisible(between);
    dtEnd->setVisible(between);
}

// The range stays ordered: a start after the end moves the end, an end before
// the start moves the start. The guard keeps the moved edit's own change from
// coming back here.
void TfrmMods::dtStartChange() {
    // Example: the end is 5 March and the start becomes 10 March. The end is moved to 10 March,
    // and its own dateChanged reaches dtEndChange, which returns here because the guard is set.
    if (inDateChange_) return;
    inDateChange_ = true;
    if (dtStart->date() > dtEnd->date()) dtEnd->setDate(dtStart->date());
    inDateChange_ = false;
}

void TfrmMods::dtEndChange() {
    if (inDateChange_) return;
    inDateChange_ = true;
    if (dtEnd->date() < dtStart->date()) dtStart->setDate(dtEnd->date());
    inDateChange_ = false;
}

DateWhat TfrmMods::what() const {
    // checkedId is -1 when no button is checked. The clamp turns that into 0, the first button's
    // value.
    return static_cast<DateWhat>(std::max(0, whatButtons_->checkedId()));
}

DateWhen TfrmMods::when() const {
    return static_cast<DateWhen>(std::max(0, whenButtons_->checkedId()));
}

DateRange TfrmMods::range() const {
    // Both edges are taken at midnight of their day, and the end date is passed even when the
    // "when" choice makes it hidden.
    return DateRange(when(), FromQDateTime(QDateTime(dtStart->date(), QTime(0, 0))),
                     FromQDateTime(QDateTime(dtEnd->date(), QTime(0, 0))));
}

bool TfrmMods::QinDateRange(DateTime fileTime) const { return range().accepts(fileTime); }

QString TfrmMods::printTitle() const {
    // Uses the edits' displayed texts, so the title shows the dates in the edits' own format.
    return DateRangeTitle(what(), when(), dtStart->text(), dtEnd->text());
}

void TfrmMods::btOKClick() {
    // A date edit part-way through an edit holds no date; no walk runs on one.
    if (!dtStart->hasAcceptableInput()) {
        ShowErrorMessage("Invalid start date");
        dtStart->setFocus();
        return;
    }
    // The end date is only checked when it is in use, that is, for In between.
    if (when() == DateWhen::Between && !dtEnd->hasAcceptableInput()) {
        ShowErrorMessage("Invalid ending date");
        dtEnd->setFocus();
        return;
    }
    // Scoped to this function, so it lasts for the whole scan.
    const HintsOff hintsOff(this);
    grid->ClearGrid();
    scan();
}

DateSearchCriteria TfrmMods::searchCriteria() const {
    DateSearchCriteria c;
    c.what = what();
    c.range = range();
    // The mask is set first, and then the whole walk settings go through WithUserSettings.
    c.walk.mask = PathFromQt(cbWildCard->currentText());
    c.walk = WithUserSettings(c.walk);
    c.walkThreads = scanControl_->walkThreads;
    c.roots = scanControl_->roots();
    return c;
}

void TfrmMods::scan() {
    // Emptied before each search because the search appends to this store and the grid's new rows
    // index into it.
    store_.clear();
    scanControl_->ScanAborted = false;
    setSearching(true);
    updateMarkState();

    DateSearch search(searchCriteria(), store_);
    DateSearchResult result;
    // The lambda writes `result` by reference, so it is read only after runSearch returns.
    scanControl_->runSearch(search.control(), [&] { result = search.run(); });
    scanControl_->reportWalk(result.walked, kFullListWarning);
    // Rows are added in the order the search returned them, then finishFill completes the grid.
    for (uint32_t row : result.rows) grid->addToGrid(row);
    grid->finishFill();
    setSearching(false);

    const int found = grid->RowsUsed();
    statusLine->setText(WithElapsedTime("Found : " + QString::number(found),
                                        search.control().elapsed(), search.control().aborted()));
    // With nothing found, an information message is shown and the result buttons stay hidden.
    if (found < 1) {
        ShowInfoMessage("No files found.");
        return;
    }
    showResultButtons();
}

// Browses the selected row's location, with every file shown.
void TfrmMods::btBrowseClick() { grid->browseSelected("*.*"); }

} // namespace quillon
