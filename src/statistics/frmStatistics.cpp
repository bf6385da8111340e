/*
 * Shows file statistics in one window with eleven tab pages. btOKClick asks the wizard for drives
 * and types and checks that their total size is above zero. It then clears tallies_ once and calls
 * scan() for each ready drive. scan() runs DriveCollector on another thread through
 * RunWhileServing, shows the folder being read in the status bar, and then calls refreshViews() to
 * fill the pages from tallies_. The pages are built with tallies_ and sizeUnits_. scanning_ and
 * abortRequested_ let Abort, Close, Esc and launcherClosing stop a run between folders and between
 * drives. A raised panel covers the data pages until a collection has run.
 */
#include "statistics/frmStatistics.h"
#include "platform/drives.h"
#include "platform/eventpump.h"
#include "platform/paths.h"
#include "scan/elapsedtext.h"
#include "scan/scancontrol.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/palettecolours.h"
#include "shell/printing.h"
#include "shell/routines.h"
#include "statistics/agepages.h"
#include "statistics/attrtimepages.h"
#include "statistics/frmWhichDrive.h"
#include "statistics/notes.h"
#include "statistics/overhangpage.h"
#include "statistics/savingspage.h"
#include "statistics/spacepage.h"
#include "statistics/typespage.h"
#include "statistics/widgets.h"
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace quillon {

namespace {

// Tick interval for both animation timers, the pie turn and the bar growth.
constexpr int kAnimationMs = 50;

// Must stay in StatPage order. Tab index i is cast to StatPage i throughout.
const char* const kPageCaptions[] = {"Space",    "Deleted",  "Types",    "Sizes",
                                     "Overhang", "Access",   "Created",  "Modified",
                                     "Combined", "Attribute", "Time"};

QPushButton* MakeButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

// The letter of a wizard drive row: its first character.
char RowLetter(const QString& row) {
    // An empty row yields '\0'. DriveTable::ByLetter receives that value and not a letter.
    return row.isEmpty() ? '\0' : row.at(0).toUpper().toLatin1();
}

// Rechecked at each use, so a drive that stops being ready after the wizard is skipped, or
// measures as zero.
const Drive* ReadyDrive(const QString& row) {
    const Drive* drive = DriveTable::ByLetter(RowLetter(row));
    return drive && DriveIsReady(drive->root) ? drive : nullptr;
}

} // namespace

TfrmStatistics& StatisticsWindow(const SavingsBook& savings) {
    // Lives until the program ends, like the launcher.
    static TfrmStatistics* window = new TfrmStatistics(savings);
    return *window;
}

TfrmStatistics::TfrmStatistics(SavingsBook savings, QWidget* parent) : QDialog(parent) {
    setObjectName("frmStatistics");
    // A top-level window with its own minimise, maximise and close buttons, rather than a plain
    // dialog frame.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle("File Statistics Not Yet Collected");
    resize(780, 560);
    // Later setting changes arrive through setSizeUnits, which does nothing when the units are
    // unchanged.
    FollowSizeUnits(this, [this](SizeUnits units) { setSizeUnits(units); });

    OvcNotebook1 = new QTabWidget(this);
    OvcNotebook1->setObjectName("OvcNotebook1");
    OvcNotebook1->setUsesScrollButtons(false);
    OvcNotebook1->tabBar()->setExpanding(false);
    pgSpace = new SpacePage;
    pgDeleted = new SavingsPage(std::move(savings), sizeUnits_);
    pgTypes = new TypesPage(sizeUnits_);
    pgSizes = new SizesPage(tallies_, sizeUnits_);
    pgOverhang = new OverhangPage(tallies_, sizeUnits_);
    pgDates = {new DatePage(DateKind::Accessed, tallies_, sizeUnits_),
               new DatePage(DateKind::Created, tallies_, sizeUnits_),
               new DatePage(DateKind::Modified, tallies_, sizeUnits_)};
    pgCombined = new CombinedPage(tallies_, sizeUnits_);
    pgAttribute = new AttributePage(tallies_, sizeUnits_);
    pgTime = new TimePage(tallies_);
    // The same order as StatPage and kPageCaptions.
    QWidget* pages[] = {pgSpace,    pgDeleted,  pgTypes,    pgSizes,    pgOverhang, pgDates[0],
                        pgDates[1], pgDates[2], pgCombined, pgAttribute, pgTime};
    for (int i = 0; i < 11; ++i) OvcNotebook1->addTab(pages[i], kPageCaptions[i]);

    // Over the data pages until the first collection: a raised panel on the
    // launcher's tiled picture.
    pnlNotYet = new QFrame(OvcNotebook1);
    pnlNotYet->setObjectName("pnlNotYet");
    pnlNotYet->setFrameShape(QFrame::Panel);
    pnlNotYet->setFrameShadow(QFrame::Raised);
    pnlNotYet->setLineWidth(2);
    pnlNotYet->setAutoFillBackground(true);
    QPalette tiled = pnlNotYet->palette();
    const QPixmap tile(":/images/tile.png");
    // Without the picture, the panel keeps its palette's window colour with white text.
    if (!tile.isNull()) tiled.setBrush(QPalette::Window, QBrush(tile));
    tiled.setColor(QPalette::WindowText, Qt::white);
    pnlNotYet->setPalette(tiled);
    lblNotYet = MakeLabel("lblNotYet", kNotYet, pnlNotYet);
    lblNotYet->setAlignment(Qt::AlignCenter);
    lblNotYet->setWordWrap(true);
    QFont big = lblNotYet->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblNotYet->setFont(big);
    btAbort = MakeButton("btAbort", "Abort", "Stop collecting statistics", pnlNotYet);
    btAbort->setAutoDefault(false);
    auto* notYetLayout = new QVBoxLayout(pnlNotYet);
    notYetLayout->addStretch();
    notYetLayout->addWidget(lblNotYet);
    notYetLayout->addSpacing(12);
    notYetLayout->addWidget(btAbort, 0, Qt::AlignHCenter);
    notYetLayout->addStretch();

    btOK = MakeButton("btOK", "&Collect statistics", "Start collecting statistics", this);
    // The only default button. The others have autoDefault off, so Enter starts a collection.
    btOK->setDefault(true);
    btPrint = MakeButton("btPrint", "&Print page", "Print this page only", this);
    btPrint->setAutoDefault(false);
    btCancel = MakeButton("btCancel", "Close", "Cancel operation or close window", this);
    btCancel->setAutoDefault(false);
    StatusBar1 = MakeLabel("StatusBar1", QString(), this);
    StatusBar1->setFrameShape(QFrame::Panel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    // Plain text, so a folder name is never read as markup. The minimum width of 1 lets long paths
    // be cut off instead of widening the window.
    StatusBar1->setTextFormat(Qt::PlainText);
    StatusBar1->setMinimumWidth(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btOK);
    buttons->addWidget(btPrint);
    buttons->addStretch();
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(OvcNotebook1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Neither timer is single-shot, so each keeps ticking until it is stopped.
    Timer1->setInterval(kAnimationMs);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(kAnimationMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmStatistics::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TfrmStatistics::Timer2Timer);

    OnClick(btOK, this, &TfrmStatistics::btOKClick);
    OnClick(btPrint, this, &TfrmStatistics::btPrintClick);
    OnClick(btCancel, this, &TfrmStatistics::btCancelClick);
    OnClick(btAbort, this, &TfrmStatistics::btAbortClick);
    connect(OvcNotebook1, &QTabWidget::currentChanged, this,
            [this](int index) { GuardedCall([&] { OvcNotebook1PageChanged(index); }); });
    // The Space page's requests start the timers. The Types page starts the pie timer when its pie
    // is shown and stops it when the pie is hidden.
    connect(pgSpace, &SpacePage::pieAnimationWanted, Timer1, qOverload<>(&QTimer::start));
    connect(pgSpace, &SpacePage::barGrowthWanted, Timer2, qOverload<>(&QTimer::start));
    connect(pgTypes, &TypesPage::pieShownChanged, this, [this](bool shown) {
        if (shown) Timer1->start();
        else Timer1->stop();
    });
    connect(pgSpace, &SpacePage::pieClicked, this, &TfrmStatistics::chartPieClick);
    connect(pgTypes, &TypesPage::pieClicked, this, &TfrmStatistics::chartPieClick);
    // Resize and Show of the notebook go through eventFilter, which places the covering panel
    // again.
    OvcNotebook1->installEventFilter(this);

    FormCreate();
}

TfrmStatistics::~TfrmStatistics() = default;

void TfrmStatistics::FormCreate() {
    {
        // Blocked, so OvcNotebook1PageChanged does not run before pgSpace->FormCreate(). The
        // colouring and the panel are set directly below instead.
        const QSignalBlocker block(OvcNotebook1);
        OvcNotebook1->setCurrentIndex(0);
    }
    statsCollected_ = false;
    btAbort->hide();
    pgSpace->FormCreate();
    colourActiveTab();
    updateNotYet();
}

void TfrmStatistics::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events that come from the window system, such as restoring from minimised, do not
    // refresh the pages.
    if (event->spontaneous()) return;
    if (!shown_) {
        shown_ = true;
        // Beside the launcher when there is room, else in the middle of the screen.
        const QWidget* launcher = parentWidget() ? parentWidget() : QApplication::activeWindow();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            // Centres the window. For example, on a 1920×1040 area with a 780×560 window, the
            // point is (959,519) − (389,279) = (570,240).
            QPoint at = area.center() - rect().center();
            if (launcher && launcher != this) {
                const QPoint beside(launcher->frameGeometry().right() + 8, launcher->frameGeometry().top());
                // Used only if the whole width fits. For a launcher whose right edge is at 600, x
                // = 608, and 608 + 780 = 1388 fits in 1920.
                if (beside.x() + width() <= area.right()) at = beside;
            }
            move(at);
        }
    }
    FormShow();
}

void TfrmStatistics::FormShow() {
    pgTypes->setTitles();
    pgSpace->doDiskSize();
    // Runs the page-change handling again for the page already open, so Space or Deleted are
    // redone on every show.
    OvcNotebook1PageChanged(OvcNotebook1->currentIndex());
}

StatPage TfrmStatistics::currentPage() const {
    return static_cast<StatPage>(OvcNotebook1->currentIndex());
}

void TfrmStatistics::showPage(StatPage page) { OvcNotebook1->setCurrentIndex(static_cast<int>(page)); }

bool TfrmStatistics::pageEnabled(StatPage page) const {
    return OvcNotebook1->isTabEnabled(static_cast<int>(page));
}

bool TfrmStatistics::pieTimerRunning() const { return Timer1->isActive(); }
bool TfrmStatistics::barTimerRunning() const { return Timer2->isActive(); }

void TfrmStatistics::colourActiveTab() {
    QTabBar* tabs = OvcNotebook1->tabBar();
    // The window's palette: in a change of palette the tabs may learn of it later.
    const QColor normal = palette().color(QPalette::WindowText);
    const QColor current = WarningText(palette());
    // Only the open tab gets the warning colour. Called again on each page change and each palette
    // change.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabTextColor(i, i == tabs->currentIndex() ? current : normal);
}

void TfrmStatistics::OvcNotebook1PageChanged(int index) {
    colourActiveTab();
    switch (static_cast<StatPage>(index)) {
    case StatPage::Deleted:
        pgDeleted->showFilesDeleted();
        break;
    case StatPage::Space:
        // Reopening Space goes back to depth 1 and starts the bar growth again.
        pgSpace->setDepth(1);
        pgSpace->doDiskSize();
        Timer2->start();
        break;
    default:
        break;
    }
    updateNotYet();
}

void TfrmStatistics::updateNotYet() {
    const int page = OvcNotebook1->currentIndex();
    // Space and Deleted need no collection, so they are never covered.
    const bool cover = !statsCollected_ && page != static_cast<int>(StatPage::Space) &&
                       page != static_cast<int>(StatPage::Deleted);
    // Placed before it becomes visible, so it never shows at an old size.
    placeNotYet();
    pnlNotYet->setVisible(cover);
    if (cover) pnlNotYet->raise();
}

void TfrmStatistics::placeNotYet() {
    QRect area = OvcNotebook1->rect();
    // Starts just below the tab bar.
    area.setTop(OvcNotebook1->tabBar()->geometry().bottom() + 1);
    pnlNotYet->setGeometry(area);
}

void TfrmStatistics::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The tabs' text colours are set one by one: a new palette sets them again.
    if (event->type() == QEvent::PaletteChange) colourActiveTab();
}

bool TfrmStatistics::eventFilter(QObject* watched, QEvent* event) {
    if (watched == OvcNotebook1 && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeNotYet();
    return QDialog::eventFilter(watched, event);
}

void TfrmStatistics::setStatus(const QString& text) { StatusBar1->setText(text); }

void TfrmStatistics::Timer1Timer() {
    // A chart's redraw can run events; a tick that comes meanwhile is dropped.
    if (inPieTick_) return;
    inPieTick_ = true;
    const StatPage page = currentPage();
    // A tick turns a pie only on the page shown and only while that page's pie is in use.
    // Otherwise it does nothing, and the timer keeps running.
    if (page == StatPage::Space && pgSpace->pieChosen()) pgSpace->turnPie();
    if (page == StatPage::Types && pgTypes->pieShown()) pgTypes->turnPie();
    inPieTick_ = false;
}

void TfrmStatistics::Timer2Timer() {
    // Stops once the user leaves Space or growBars() returns false.
    if (currentPage() != StatPage::Space || !pgSpace->growBars()) Timer2->stop();
}

void TfrmStatistics::chartPieClick() {
    // A click on either pie starts or stops the shared pie timer.
    if (Timer1->isActive()) Timer1->stop();
    else Timer1->start();
}

void TfrmStatistics::clearVariables() {
    tallies_.clearVariables();
    pgTypes->clearGrid();
}

double TfrmStatistics::computePickListTotal() const {
    // Drives that are not ready, and drives whose query fails, add nothing. With none left the
    // total is 0.
    double total = 0;
    for (const QString& row : PickList1)
        if (const Drive* drive = ReadyDrive(row)) {
            const DiskSpace space = QueryDiskSpace(drive->root);
            if (space.ok) total += space.total;
        }
    return total;
}

void TfrmStatistics::computeClusterSize() {
    // Measured on the drive itself: the file system's allocation unit.
    clusterSize_ = 0;
    if (const Drive* drive = ReadyDrive(currentDrive_)) {
        const DiskSpace space = QueryDiskSpace(drive->root);
        if (space.ok) clusterSize_ = space.clusterSize;
    }
}

void TfrmStatistics::btOKClick() {
    // Cleared first, so a cancelled wizard leaves the list empty and the run ends below.
    PickList1.clear();
    {
        TfrmWhichDrive wizard(this);
        if (wizard.exec() == QDialog::Accepted) {
            PickList1 = wizard.selectedDrives();
            PickList2.clear();
            typeChoice_ = wizard.typeChoice();
            if (typeChoice_ != TypeChoice::AllFiles) PickList2 = wizard.selectedTypes();
        }
    }
    if (PickList1.isEmpty()) return;
    diskTotal_ = computePickListTotal();
    // Written as a negated comparison, so zero and NaN both stop here.
    if (!(diskTotal_ > 0)) {
        ShowErrorMessage("Could not compute the total size of the disk drives selected.  Cannot "
                         "proceed with statistics.");
        return;
    }
    abortRequested_ = false;
    // Clears the abort state and the elapsed time. The time shown after each drive is the total
    // for this run so far.
    collector_.reset();
    QString drives;
    const bool oneDrive = PickList1.size() == 1;
    if (oneDrive)
        ShowInfoMessage("Disk Drive " + PickList1.first() +
                        " will be scanned.  The analysis may take some time.  You may quit at any "
                        "time by clicking Abort or pressing ESC.");
    else
        ShowInfoMessage("Since you selected more than one drive to analyze, the Cluster Overhang "
                        "tab will be disabled.  You may quit the analysis at any time by clicking "
                        "CANCEL or by pressing ESC.");
    // Cleared once per run, so every drive of the run adds into the same tallies.
    clearVariables();
    // Cluster overhang is worked out only for a single drive.
    OvcNotebook1->setTabEnabled(static_cast<int>(StatPage::Overhang), oneDrive);
    rules_.selection = TypeSelection(typeChoice_, PickList2);
    rules_.today = Now();
    rules_.overhang = oneDrive;
    rules_.hiddenFolders = SearchHiddenFolders();

    for (const QString& row : PickList1) {
        if (abortRequested_) break;
        currentDrive_ = row;
        // Builds the caption, for example "C: D: " for two rows starting with C and D.
        drives += row.left(1) + ": ";
        if (!ReadyDrive(row)) continue; // skipped without a word; its letter stays in the caption
        computeClusterSize();
        scanning_ = true;
        lblNotYet->setText(kCollecting);
        btAbort->show();
        // The pie stops during the walk. It restarts afterwards only if it was running before.
        const bool animating = Timer1->isActive();
        Timer1->stop();
        scan();
        if (animating) Timer1->start();
        else Timer1->stop();
        // Set even after an abort, so the partial figures are shown and the cover is lifted.
        statsCollected_ = true;
        scanning_ = false;
        if (abortRequested_) {
            setWindowTitle("File Statistics for drive(s) incomplete ... aborted.");
            break;
        }
        // Rewritten after each drive, so a run that aborts later keeps the aborted title.
        setWindowTitle("Statistics completed for drives " + drives.toUpper());
    }
    scanning_ = false;
    btAbort->hide();
    // When no drive was ready, nothing was scanned and the panel goes back to its first text.
    if (!statsCollected_) lblNotYet->setText(kNotYet);
    updateNotYet();
    // Set by launcherClosing during a run. The window closes once the run has stopped.
    if (closeAfterRun_) close();
}

void TfrmStatistics::scan() {
    setStatus(QString());
    // Turns off Print, Collect and the page controls. Close and Abort stay usable to stop the
    // walk.
    disenable(false);
    DriveCollector::Outcome outcome = DriveCollector::Outcome::Finished;
    if (const Drive* drive = ReadyDrive(currentDrive_)) {
        WaitCursor wait;
        // The walk runs on a thread of its own; this one shows where it is.
        RunWhileServing(
            [&] { outcome = collector_.collect(drive->root, rules_, tallies_); },
            [this] {
                const std::string folder = collector_.currentFolder();
                if (!folder.empty())
                    setStatus("Processing drive " + currentDrive_ + " ... standby : " +
                              DisplayPath(folder));
            },
            [this] { collector_.abort(); });
    }
    // The views and the status are still refreshed after this error.
    if (outcome == DriveCollector::Outcome::CannotOpen)
        ShowErrorMessage("Can't open drive " + currentDrive_);
    {
        WaitCursor wait;
        refreshViews();
    }
    QString status = "Finished - " + FormatThousands(tallies_.filesProcessed) + " files processed";
    // Adds the second count only when fewer files were selected than were processed by the type
    // rules, so a run over all files shows one count.
    if (tallies_.filesSelected != tallies_.filesProcessed)
        status += " " + FormatThousands(tallies_.filesSelected) + " files found";
    if (abortRequested_) status += " INCOMPLETE ... ABORTED";
    // The elapsed time comes from the collector and is the sum for every drive since btOKClick
    // reset it.
    setStatus(WithElapsedTime(status, collector_.elapsed(), abortRequested_));
    disenable(true);
}

void TfrmStatistics::refreshViews() {
    if (PickList1.size() == 1)
        OvcNotebook1->setTabEnabled(static_cast<int>(StatPage::Overhang),
                                    pgOverhang->doOverHang(clusterSize_));
    // With chosen types only, every chosen type is listed, with or without files.
    if (typeChoice_ == TypeChoice::IncludeTypes)
        for (const std::string& extension : rules_.selection.listedExtensions())
            tallies_.insertType(extension, 0, true);
    pgTypes->doFileTypes(tallies_);
    pgSizes->doFileSizes();
    pgAttribute->doFileAttrs();
    for (DatePage* page : pgDates) page->refresh();
    pgCombined->refresh();
    pgTime->doFileTimes();
    // Sorting by extension comes last, after the grid has been filled with the new types.
    pgTypes->SortbyExtensionClick(TypeSort::Extension);
}

void TfrmStatistics::setSizeUnits(SizeUnits units) {
    if (units == sizeUnits_) return;
    sizeUnits_ = units;
    // The Deleted page never depends on a collection, so it is redone for each change of units.
    pgDeleted->showFilesDeleted();
    // Before the first collection the pages show nothing to redo.
    if (!statsCollected_ || scanning_) return;
    pgTypes->refillGrid();
    pgSizes->fillGridSizes();
    for (DatePage* page : pgDates) page->fillGridDates();
    pgCombined->fillCombinedGridDates();
    pgAttribute->doFileAttrs();
    // Only when the tab is enabled, which needs a single-drive run.
    if (pageEnabled(StatPage::Overhang)) pgOverhang->doOverHang(clusterSize_);
}

void TfrmStatistics::disenable(bool enabled) {
    btPrint->setEnabled(enabled);
    btOK->setEnabled(enabled);
    pgSpace->setControlsEnabled(enabled);
    pgDeleted->setControlsEnabled(enabled);
    pgTypes->setControlsEnabled(enabled);
    pgSizes->setControlsEnabled(enabled);
    for (DatePage* page : pgDates) page->setControlsEnabled(enabled);
    pgCombined->setControlsEnabled(enabled);
}

void TfrmStatistics::btAbortClick() {
    // Ignored between runs. abortRequested_ stops the loop in btOKClick before the next drive, and
    // the collector's abort stops the current walk.
    if (!scanning_) return;
    abortRequested_ = true;
    collector_.abort();
}

void TfrmStatistics::btCancelClick() {
    // Close during a run aborts it instead of closing the window.
    if (scanning_) {
        btAbortClick();
        return;
    }
    QDialog::reject();
}

// Esc reaches QDialog::reject, so during a run it aborts rather than closes.
void TfrmStatistics::reject() { btCancelClick(); }

void TfrmStatistics::closeEvent(QCloseEvent* event) {
    if (scanning_) {
        // The run stops first; the window stays until it has.
        btAbortClick();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmStatistics::launcherClosing() {
    if (scanning_) {
        // btOKClick sees this flag when the aborted run returns and closes the window then.
        closeAfterRun_ = true;
        btAbortClick();
        return;
    }
    close();
}

QStringList TfrmStatistics::typeGridLines() const {
    // Headed with currentDrive_, which after a multi-drive run is the last drive tried.
    return pgTypes->printLines("File types for drive " + currentDrive_);
}

void TfrmStatistics::btPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer, this)) return;
    bool printed = false;
    {
        WaitCursor wait;
        // The Types grid prints as text lines. Every other page, including Types with its pie
        // shown, prints as a picture of the window.
        if (currentPage() == StatPage::Types && !pgTypes->pieShown())
            printed = PrintPlainLines(printer, typeGridLines());
        else
            printed = printPageImage(printer);
    }
    // A cancelled printer choice returns quietly above. Only a failed print reaches this message.
    if (!printed) ShowErrorMessage("Error printing report ... quitting");
}

void TfrmStatistics::changeBackgroundColor(const QColor& colour) {
    QPalette window = palette();
    window.setColor(QPalette::Window, colour);
    setPalette(window);
    for (QTableWidget* grid : findChildren<QTableWidget*>()) {
        // The types grid keeps its own colours.
        if (grid->objectName() == "gridTypes") continue;
        QPalette p = grid->palette();
        p.setColor(QPalette::Base, colour);
        p.setColor(QPalette::Window, colour);
        grid->setPalette(p);
    }
}

bool TfrmStatistics::printPageImage(QPrinter& printer) {
    // The page as it looks, on white paper rather than the window's grey; a
    // dark window's light texts would not read on white, so it prints as shown.
    const bool whiten = !IsDarkPalette(palette());
    if (whiten) changeBackgroundColor(Qt::white);
    const QPixmap image = grab();
    // Goes back to the application's window colour.
    if (whiten) changeBackgroundColor(QApplication::palette().color(QPalette::Window));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = painter.viewport();
    // Scales to fit the page while keeping the proportions. For example, a 780×560 image on a
    // 4800×6800 viewport becomes 4800×3446.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    // Maps image coordinates onto that scaled viewport, so drawing at (0,0) fills it.
    painter.setWindow(image.rect());
    painter.drawPixmap(0, 0, image);
    // Reports whether the printer finished the page.
    return painter.end();
}

} // namespace quillon
