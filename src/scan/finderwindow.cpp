/*
 * Holds the frame shared by the search windows: drive list, Start, Abort and Close buttons, status
 * line, result buttons, and the result grid they act on, plus layout helpers. makeParts must come
 * before useResultGrid, since the latter wires buttons that makeParts creates. setSearching
 * switches between searching and idle. Marks in the grid drive the Clean? button and the totals
 * line. btDeleteClick hands the marked files to the removal opener and closes the window when an
 * action ran.
 */
#include "scan/finderwindow.h"
#include "platform/filetypes.h"
#include "scan/hooks.h"
#include "scan/resultgrid.h"
#include "scan/scancontrol.h"
#include "shell/handlers.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace quillon {

FinderWindow::FinderWindow(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Units can change before a grid exists, so they are kept in sizeUnits_, and useResultGrid
    // applies them to the grid later.
    FollowSizeUnits(this, [this](SizeUnits units) { setSizeUnits(units); });
}

void FinderWindow::setSizeUnits(SizeUnits units) {
    sizeUnits_ = units;
    // files_ is null until useResultGrid.
    if (files_) files_->setSizeUnits(units);
}

QPushButton* FinderWindow::makeStartButton(const char* name, const char* hint) {
    QPushButton* start = MakeButton(name, "&Start", hint);
    // As the default button, Enter in the window presses Start, except in the guarded list, where
    // eventFilter swallows it.
    start->setDefault(true);
    return start;
}

void FinderWindow::makeParts(std::initializer_list<QPushButton*> starts,
                             const FinderParts& parts) {
    // The first Start belongs to the ScanControl; the others are enabled by updateStartButtons.
    starts_.assign(starts.begin(), starts.end());
    pckDrive = new QListWidget;
    pckDrive->setObjectName("pckDrive");
    pckDrive->setAccessibleName("Drives");
    pckDrive->setFixedWidth(190);
    // A few drives show at once; more scroll. The list keeps the height.
    if (parts.shortDriveList)
        pckDrive->setMaximumHeight(6 * pckDrive->fontMetrics().height() + 8);

    btClose = MakeButton("btClose", "Close", nullptr);
    btAbort = MakeButton("btAbort", "&Abort", "Abort scan");
    if (parts.fileButtons)
        btMark = MakeButton("btMark", "&Mark",
                            "Mark file for deletion (double click on grid also works)");
    btDelete = MakeButton("btDelete", "Clean?", parts.deleteHint);
    btOptions = MakeButton("btOptions", "Options", "Right click on grid for same options");
    btBrowse = MakeButton("btBrowse", "&Browse", parts.browseHint);
    if (parts.fileButtons) btDetails = MakeButton("btDetails", "&Details", "View more file details");
    // Placed by the window's stackParts, in its place among the window's children.
    statusLine = MakeStatusPanel(nullptr, parts.statusName);

    // The ScanControl receives the first Start, the drive list, Abort and the status line, and
    // manages them during a search.
    scanControl_ = new ScanControl(pckDrive, starts_.front(), btAbort, statusLine, this);
    connect(btClose, &QPushButton::clicked, this, &FinderWindow::reject);
    OnClick(btAbort, this, &FinderWindow::btAbortClick);
    // The search control enables its Start with the drive list; the others go with it.
    connect(pckDrive, &QListWidget::itemChanged, this, [this] { updateStartButtons(); });
}

void FinderWindow::fillDriveList() {
    // Afterwards the other Start buttons are matched to the filled list.
    scanControl_->FillDriveList();
    updateStartButtons();
}

QFrame* FinderWindow::makeTopPanel(const char* name, QLayout* criteria, QLayout* buttons) {
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(3, 3, 3, 3);
    // The criteria take all spare height; the button row keeps its own.
    layout->addLayout(criteria, 1);
    layout->addLayout(buttons);
    return panel;
}

QHBoxLayout* FinderWindow::buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    for (QPushButton* b : buttons) row->addWidget(b);
    // The trailing stretch keeps the buttons packed to the left.
    row->addStretch();
    return row;
}

void FinderWindow::addCriteria(std::initializer_list<QWidget*> widgets) {
    criteria_.insert(criteria_.end(), widgets.begin(), widgets.end());
}

void FinderWindow::addResultButtons(std::initializer_list<QPushButton*> buttons) {
    extraResults_.insert(extraResults_.end(), buttons.begin(), buttons.end());
}

void FinderWindow::useResultGrid(ResultGrid* grid, QWidget* topPanel, RemovalOpener removal,
                                 const QString& removalCategory) {
    // These three are what btDeleteClick hands to the removal window.
    removal_ = removal;
    files_ = grid;
    removalCategory_ = removalCategory;
    grid->setSizeUnits(sizeUnits_);
    btOptions->setMenu(grid->optionsMenu());
    // The grid becomes list_: its Return is swallowed and it shows the wait cursor during a
    // search.
    guardListKeys(grid);
    OnClick(btMark, this, &FinderWindow::btMarkClick);
    OnClick(btDelete, this, &FinderWindow::btDeleteClick);
    OnClick(btDetails, this, &FinderWindow::btDetailsClick);
    connect(grid, &ResultGrid::marksChanged, this, [this] { updateMarkState(); });
    // The totals are redone in the new units; any other line stays as it was.
    connect(grid, &ResultGrid::sizeUnitsChanged, this, [this] {
        // The totals are redone only while the status line still shows the totals last written; a
        // message put there since stays.
        if (!totalsShown_.isEmpty() && statusLine->text() == totalsShown_) updateMarkState();
    });
    connect(grid->mnuPrint, &QAction::triggered, this,
            [this] { GuardedCall([this] { files_->PrintGrid(printTitle()); }); });
    connectTopPanel(topPanel, grid->mnuShrink, grid->mnuRestore);
}

std::vector<QPushButton*> FinderWindow::resultButtons() const {
    std::vector<QPushButton*> buttons;
    // Missing buttons are skipped; the window's extra result buttons follow the shared ones.
    for (QPushButton* b : {btMark, btDelete, btOptions, btBrowse, btDetails})
        if (b) buttons.push_back(b);
    buttons.insert(buttons.end(), extraResults_.begin(), extraResults_.end());
    return buttons;
}

void FinderWindow::resetParts() {
    // Clears a previous abort so the next search starts unaborted.
    scanControl_->ScanAborted = false;
    btAbort->hide();
    for (QPushButton* b : resultButtons()) b->hide();
    statusLine->clear();
    updateStartButtons();
    btClose->setEnabled(true);
}

void FinderWindow::setSearching(bool on) {
    searching_ = on;
    btAbort->setVisible(on);
    // Close is disabled too, and reject and closeEvent refuse while searching, so the window
    // cannot go away mid-search.
    for (QWidget* w : starts_) w->setEnabled(!on);
    for (QWidget* w : criteria_) w->setEnabled(!on);
    btClose->setEnabled(!on);
    pckDrive->setEnabled(!on);
    if (on) {
        for (QPushButton* b : resultButtons()) b->hide();
        // Painted at the first turn of the wait for the search (RunWhileServing).
        if (list_) list_->setCursor(Qt::WaitCursor);
    } else {
        if (list_) list_->unsetCursor();
        updateStartButtons();
    }
}

void FinderWindow::showResultButtons() {
    for (QPushButton* b : {btMark, btDelete, btOptions, btDetails})
        if (b) b->show();
    // Browse waits for the folder browser; without it the button stays away.
    btBrowse->setVisible(bool(FinderHooks::browse));
    // A list of files waits for a mark; a list of folders cleans the selected one.
    if (files_) btDelete->setEnabled(false);
}

void FinderWindow::updateMarkState() {
    if (!files_) return;
    btDelete->setEnabled(files_->MarkedCount() >= 1);
    // The totals are written only when idle and the grid has rows, and are remembered in
    // totalsShown_ for the units check in useResultGrid.
    if (!searching_ && files_->RowsUsed() > 0) {
        totalsShown_ = files_->totalsText();
        statusLine->setText(totalsShown_);
    }
}

void FinderWindow::updateStartButtons() {
    scanControl_->updateStartButton();
    const bool any = scanControl_->anyDriveChecked();
    // starts_[0] is left to the ScanControl; the others follow whether any drive is checked.
    for (size_t i = 1; i < starts_.size(); ++i) starts_[i]->setEnabled(any);
}

QString FinderWindow::checkedDrivesText() const {
    QString drives;
    // Each letter is followed by a space, e.g. C and D give "C D ".
    for (QChar letter : scanControl_->checkedLetters()) drives += QString(letter) + " ";
    return drives;
}

void FinderWindow::fitMinimumToPanel(QWidget* panel) {
    const QSize size = panel->sizeHint();
    // 2000 serves as the width when there is no primary screen.
    int screenWidth = 2000;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenWidth = screen->availableGeometry().width();
    // Example: a panel hint of 800 by 120 on a 1920-wide screen gives a minimum of 803 by 240; a
    // wider panel is capped at the screen width less 10.
    setMinimumSize(std::min(size.width() + 3, screenWidth - 10), 2 * size.height());
}

void FinderWindow::btAbortClick() {
    // The walkers (and the readers of contents) stop before the warning
    // shows; what was found stays.
    scanControl_->btAbortClick();
}

void FinderWindow::btMarkClick() {
    if (files_) files_->markSelectedAndAdvance();
}

void FinderWindow::btDetailsClick() {
    if (files_) files_->detailsSelected();
}

void FinderWindow::btDeleteClick() {
    // Nothing happens without a grid, without marks, without an opener, or when the user declines
    // the confirmation.
    if (!files_ || files_->MarkedCount() <= 0 || !removal_) return;
    if (!confirmRemoval()) return;
    const std::vector<SeenFile> marked = files_->markedFiles();
    // The window closes only when the removal window reports that an action ran; a Cancel there
    // leaves the search results in place.
    if (removal_(this, marked, removalCategory_, sizeUnits_, keptCopies(marked))) accept();
}

void FinderWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs on the first show only; later shows skip it.
    if (!shown_) {
        shown_ = true;
        GuardedCall([this] { FormShow(); });
    }
}

void FinderWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Column widths follow the window's width, not the grid's.
    if (files_) files_->applyColumnWidths(width());
}

void FinderWindow::guardListKeys(QWidget* list) {
    list_ = list;
    // The window filters the list's events so eventFilter can swallow its Return.
    list->installEventFilter(this);
}

void FinderWindow::stackParts(QWidget* top, QWidget* list, QWidget* status) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(list, 1);
    layout->addWidget(status);
}

void FinderWindow::connectTopPanel(QWidget* panel, QAction* shrink, QAction* restore) {
    // The panel's height limits before it was folded away.
    const auto limits = std::make_shared<std::pair<int, int>>();
    connect(shrink, &QAction::triggered, panel, [=] {
        *limits = {panel->minimumHeight(), panel->maximumHeight()};
        // A fixed height of 0 folds the panel; restore brings back the limits saved just before.
        panel->setFixedHeight(0);
        shrink->setEnabled(false);
        restore->setEnabled(true);
    });
    connect(restore, &QAction::triggered, panel, [=] {
        panel->setMinimumHeight(limits->first);
        panel->setMaximumHeight(limits->second);
        shrink->setEnabled(true);
        restore->setEnabled(false);
    });
}

FinderWindow::HintsOff::HintsOff(FinderWindow* window) : window_(window) {
    // For the guard's lifetime the window filters every application event, so eventFilter can drop
    // tooltips of all its widgets.
    qApp->installEventFilter(window_);
}

FinderWindow::HintsOff::~HintsOff() { qApp->removeEventFilter(window_); }

bool FinderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter in the list are swallowed so they do not press the default Start.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    // Tooltips of this window's descendants are dropped; this filter sees them from list_ always,
    // and from every widget while a HintsOff exists.
    if (event->type() == QEvent::ToolTip && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void FinderWindow::reject() {
    if (searching_) return; // Close is disabled while searching; Esc too
    QDialog::reject();
}

void FinderWindow::closeEvent(QCloseEvent* event) {
    if (searching_) {
        // Closing by the title bar is refused while searching, as reject is.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void UseFileHogColumns(ResultGrid* grid) {
    grid->setColumns({{"Size", ColumnKind::Size, 64},
                      {"Modified", ColumnKind::ModifiedDate, 64},
                      {"Time", ColumnKind::ModifiedTime, 64},
                      {"Access", ColumnKind::AccessDate, 64},
                      {"FileName", ColumnKind::FullPath, 296},
                      {"Type", ColumnKind::Type, 0}},
                     4);
    grid->setLastColumnAllowance(577);
}

void FillPatternBox(QComboBox* box) {
    // Blocks the box's signals so clearing and refilling it emit no change to listeners.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem("*.*");
    box->addItems(RegisteredExtensionPatterns());
    // "*.*" is always first and is selected after each refill.
    box->setCurrentIndex(0);
}

QString PatternBoxLabel(const QString& pattern) {
    // "*.*" reads "All files"; otherwise the first character is dropped, e.g. "*.txt" passes
    // ".txt" to FileTypeName.
    return pattern == "*.*" ? QString("All files") : FileTypeName(pattern.mid(1));
}

} // namespace quillon
