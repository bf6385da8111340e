/*
 * Runs the file clean-up window. work_ holds a list of files split into a deletion panel (lb1) and
 * a keep panel (lb2), and the user deletes, trashes, zips or links what is left on the deletion
 * panel. On first show FormShow checks every file on the deletion panel on a worker and moves the
 * protected ones to the keep panel, while a stand-by window shows how far it has got. Each action
 * button goes through runAction, which swaps the buttons for progress widgets and restores them
 * afterwards. The action then builds a RemovalEngine on the run channel, runs it with runEngine,
 * and finishRun applies the results and totals and accepts. locked_ stops the window from closing
 * while the lists are sorted out or a run is in progress.
 */
#include "removal/frmReallyDelete.h"
#include "platform/clock.h"
#include "platform/eventpump.h"
#include "platform/filefacts.h"
#include "platform/paths.h"
#include "platform/scopeguard.h"
#include "removal/archive.h"
#include "removal/engine.h"
#include "removal/frmZipOptions.h"
#include "removal/runchannel.h"
#include "removal/totals.h"
#include "shell/dialogs.h"
#include "shell/frmStandBy.h"
#include "shell/handlers.h"
#include "shell/launcher.h"
#include "shell/protected.h"
#include "shell/routines.h"
#include "shell/widgets.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

namespace quillon {

namespace {


// Shown by the timer when the protection check left nothing on the deletion panel.
const char* const kAllProtected =
    "All files selected appear on the NON-DELETE list.  To delete the files anyway, move them "
    "off of the NON-DELETE list onto the DELETION PANEL.";
// Shown by NoFilesToDelete when an action starts with an empty deletion panel.
const char* const kNoFiles =
    "There are no files on the deletion panel.  In order to perform this operation you need to "
    "move files from the NON-DELETE list to the deletion panel.";
// Reported when the user declines the delete or trash confirmation. In both cases nothing is
// touched.
const char* const kNotDeleted = "Files not deleted";
const char* const kRecycleQuestion =
    "Note that the trash may be full or that you may have the \"Immediately Remove Files "
    "On Delete\" option turned on in the trash. If either is true, then you will not be "
    "able to recover the deleted files from the trash. \n\nSend to the trash anyway?";
const char* const kAbortQuestion = "Really abort?  Folders may be partially deleted!";

// True when any row is selected. The move and reason buttons follow this.
bool hasSelection(const QListWidget* list) {
    return list->selectionModel()->hasSelection();
}

// The rows selected in a list, in any order.
std::vector<size_t> selectedRows(const QListWidget* list) {
    std::vector<size_t> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(static_cast<size_t>(index.row()));
    return rows;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    QPushButton* button = MakeButton(name, caption, hint, parent);
    // Enter must never start a removal by itself.
    button->setAutoDefault(false);
    return button;
}

// Extended selection lets several rows be moved at once; selectedRows collects their row numbers
// for moveRows.
QListWidget* makeList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The work list keeps the order; the list only shows it.
    list->setSortingEnabled(false);
    // Every row is one line of text, so Qt may treat all rows as one size when it lays out long
    // lists.
    list->setUniformItemSizes(true);
    return list;
}

// Bars start hidden at 0 in the range 0..100. Callers set their own range and show them for a run.
QProgressBar* makeBar(QWidget* parent, const char* name) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->hide();
    return bar;
}

} // namespace

// Lays out two tabs for the deletion and keep panels, a stacked area that swaps the action buttons
// for progress during a run, and a Cancel button that also aborts a run.
TfrmReallyDelete::TfrmReallyDelete(QWidget* parent) : QDialog(parent) {
    setObjectName("frmReallyDelete");
    setWindowTitle("Clean up the following files");

    lblDelete = new QLabel(this);
    lblDelete->setObjectName("lblDelete");
    auto* savingsCaption = new QLabel("Potential savings of ", this);
    savingsCaption->setObjectName("lblSavingsCaption");
    lblSavings = new QLabel(this);
    lblSavings->setObjectName("lblSavings");

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName("TabbedNotebook1");

    auto* page0 = new QWidget;
    page0->setObjectName("pageDelete");
    lblLeft = new QLabel(page0);
    lblLeft->setObjectName("lblLeft");
    lb1 = makeList(page0, "lb1");
    lb1->setAccessibleName("Files to be deleted");
    btToAgainst = makeButton(page0, "btToAgainst", "Move files OFF of the deletion panel",
                             "Move selected files off of the deletion list");
    // The move buttons start disabled and then follow the selections through lb1Click and
    // lb2Click.
    btToAgainst->setEnabled(false);
    auto* page0Layout = new QVBoxLayout(page0);
    page0Layout->addWidget(lblLeft);
    page0Layout->addWidget(lb1, 1);
    page0Layout->addWidget(btToAgainst, 0, Qt::AlignLeft);
    page0Layout->addWidget(
        MakeNote("lblNoteLeft1",
                 "These files are not referenced by the installed software or in the search path "
                 "therefore it is "
                 "safer to delete these files.  However, these files may still belong to working "
                 "applications therefore they may be needed for proper operation of other "
                 "applications.",
                 page0));
    page0Layout->addWidget(MakeNote(
        "lblNoteLeft2",
        "To move these files off of the list of files to be deleted drag the mouse cursor over "
        "the file list to select the desired files then click on the Move button.",
        page0));
    TabbedNotebook1->addTab(page0, "Files to be deleted");

    auto* page1 = new QWidget;
    page1->setObjectName("pageKeep");
    lblRight = new QLabel(page1);
    lblRight->setObjectName("lblRight");
    lb2 = makeList(page1, "lb2");
    lb2->setAccessibleName("Files that will not be deleted");
    btMoveLeft = makeButton(page1, "btMoveLeft", "Move files to the deletion panel",
                            "Move files on to the list of files to be deleted");
    btMoveLeft->setEnabled(false);
    btReason = makeButton(page1, "btReason", "Reason that file is on this list",
                          "Why the file is on the list of non-deleted files");
    btReason->setEnabled(false);
    auto* page1Buttons = new QHBoxLayout;
    page1Buttons->addWidget(btMoveLeft);
    page1Buttons->addWidget(btReason);
    page1Buttons->addStretch();
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addWidget(lblRight);
    page1Layout->addWidget(lb2, 1);
    page1Layout->addLayout(page1Buttons);
    page1Layout->addWidget(
        MakeNote("lblNoteRight1",
                 "It is not recommended that you delete these files without uninstalling their "
                 "associated applications.  They are either located in the system directories "
                 "or are referenced by the installed software.  These files will not be deleted.",
                 page1));
    page1Layout->addWidget(MakeNote(
        "lblNoteRight2",
        "To delete these files move them to the deletion panel.  You may select multiple files "
        "by dragging the mouse over the list of files above then clicking on the Move files "
        "button.",
        page1));
    TabbedNotebook1->addTab(page1, "Do not delete these files");

    // The action buttons and the progress of a run share one place.
    pnlStack = new QStackedWidget(this);
    pnlStack->setObjectName("pnlStack");
    pnlButtons = new QWidget;
    pnlButtons->setObjectName("pnlButtons");
    btZip = makeButton(pnlButtons, "btZip", "&Archive files into a zip file",
                       "Compress files into a ZIP file");
    btDelete = makeButton(pnlButtons, "btDelete", "&Delete all files",
                          "Delete the files shown above permanently.  Cannot be undeleted.");
    btRecycle = makeButton(pnlButtons, "btRecycle", "&Send to trash",
                           "Send to trash.  Trash can be emptied later.");
    btLink = makeButton(pnlButtons, "btLink", "Replace by &links",
                        "Replace each copy by a link to the copy of its group that stays: every "
                        "path keeps opening the same contents, and the copies' space is freed.");
    cbLinkKind = new QComboBox(pnlButtons);
    cbLinkKind->setObjectName("cbLinkKind");
    // Each item stores its LinkKind as data, and LinkClick casts it back.
    cbLinkKind->addItem("Hard links", static_cast<int>(LinkKind::Hard));
    cbLinkKind->addItem("Reflinks (btrfs, XFS)", static_cast<int>(LinkKind::Reflink));
    cbLinkKind->setAccessibleName("Kind of link");
    cbLinkKind->setToolTip(LinkMeaningText(LinkKind::Hard) + "\n" + LinkMeaningText(LinkKind::Reflink));
    // Hidden until setFiles finds that work_ can offer linking.
    btLink->hide();
    cbLinkKind->hide();
    auto* buttonsLayout = new QHBoxLayout(pnlButtons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addWidget(btZip);
    buttonsLayout->addWidget(btDelete);
    buttonsLayout->addWidget(btRecycle);
    buttonsLayout->addWidget(btLink);
    buttonsLayout->addWidget(cbLinkKind);
    buttonsLayout->addStretch();

    pnlProgress = new QWidget;
    pnlProgress->setObjectName("pnlProgress");
    lblName = new QLabel(pnlProgress);
    lblName->setObjectName("lblName");
    bar = makeBar(pnlProgress, "bar");
    bar->setAccessibleName("Progress");
    Gauge1 = makeBar(pnlProgress, "Gauge1");
    Gauge1->setAccessibleName("Archive progress");
    auto* progressLayout = new QVBoxLayout(pnlProgress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(lblName);
    progressLayout->addWidget(bar);
    progressLayout->addWidget(Gauge1);

    pnlStack->addWidget(pnlButtons);
    pnlStack->addWidget(pnlProgress);
    pnlStack->setCurrentWidget(pnlButtons);

    btClose = makeButton(this, "btClose", "Cancel",
                         "Cancel and close.  May cancel an operation in progress.");

    // A 500 ms single shot that FormShow starts when nothing is left on the deletion panel;
    // Timer1Timer then shows the all-protected warning.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { GuardedCall([this] { Timer1Timer(); }); });

    connect(lb1, &QListWidget::itemSelectionChanged, this, &TfrmReallyDelete::lb1Click);
    connect(lb2, &QListWidget::itemSelectionChanged, this, &TfrmReallyDelete::lb2Click);
    OnClick(btToAgainst, this, &TfrmReallyDelete::btToAgainstClick);
    OnClick(btMoveLeft, this, &TfrmReallyDelete::btMoveLeftClick);
    OnClick(btReason, this, &TfrmReallyDelete::btReasonClick);
    OnClick(btZip, this, &TfrmReallyDelete::btZipClick);
    OnClick(btDelete, this, &TfrmReallyDelete::btDeleteAllClick);
    OnClick(btRecycle, this, &TfrmReallyDelete::btRecycleClick);
    OnClick(btLink, this, &TfrmReallyDelete::btLinkClick);
    OnClick(btClose, this, &TfrmReallyDelete::btCloseClick);

    auto* top = new QHBoxLayout;
    top->addWidget(lblDelete);
    top->addStretch();
    top->addWidget(savingsCaption);
    top->addWidget(lblSavings);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pnlStack, 1);
    bottom->addWidget(btClose, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TabbedNotebook1, 1);
    layout->addLayout(bottom);
    resize(620, 500);

    // Runs before any files are set, so the counts read 0 until setFiles is called.
    UpdateHeaders();
    updateLeftRight();
}

void TfrmReallyDelete::setFiles(const std::vector<SeenFile>& files) {
    // Without kept copies the second list is empty, so no links can be offered.
    setFiles(files, {});
}

void TfrmReallyDelete::setFiles(const std::vector<SeenFile>& files,
                                const std::vector<std::optional<SeenFile>>& kept) {
    // work_ receives the kept list together with the files, and work_.linkable() then decides
    // whether the link controls appear. Both lists are redrawn from work_.
    work_.setFiles(files, kept);
    btLink->setVisible(work_.linkable());
    cbLinkKind->setVisible(work_.linkable());
    showPanel(RemovalPanel::Delete);
    showPanel(RemovalPanel::Keep);
    updateLeftRight();
}

// Each path becomes a SeenFile whose optional part is empty.
void TfrmReallyDelete::setFiles(const std::vector<std::string>& paths) {
    std::vector<SeenFile> files;
    files.reserve(paths.size());
    for (const std::string& path : paths)
        files.push_back(SeenFile{path, std::nullopt});
    setFiles(files);
}

std::vector<SeenFile> TfrmReallyDelete::deletionFiles() const {
    return work_.files(RemovalPanel::Delete);
}

double TfrmReallyDelete::savings() const { return work_.savings(); }

// Units change only how the savings are shown, so the label is rewritten at once.
void TfrmReallyDelete::setSizeUnits(SizeUnits units) {
    sizeUnits_ = units;
    updateLeftRight();
}

std::vector<std::string> TfrmReallyDelete::deletionPaths() const {
    return work_.paths(RemovalPanel::Delete);
}
std::vector<std::string> TfrmReallyDelete::keptPaths() const {
    return work_.paths(RemovalPanel::Keep);
}

// Any panel other than Delete maps to lb2.
QListWidget* TfrmReallyDelete::listOf(RemovalPanel panel) const {
    return panel == RemovalPanel::Delete ? lb1 : lb2;
}

// Refills the list in work_'s order, so a row in the list indexes work_.items(panel) directly.
// selectedRows and btReasonClick rely on this.
void TfrmReallyDelete::showPanel(RemovalPanel panel) {
    QListWidget* list = listOf(panel);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(work_.count(panel)));
    for (const RemovalItem& item : work_.items(panel))
        texts.push_back(item.text);
    list->clear();
    list->addItems(texts);
}

// An empty selection does nothing. Otherwise work_ moves the rows and both lists are redrawn,
// because rows shift on both sides.
void TfrmReallyDelete::moveRows(RemovalPanel from, std::vector<size_t> rows) {
    if (rows.empty()) return;
    work_.move(from, std::move(rows));
    showPanel(RemovalPanel::Delete);
    showPanel(RemovalPanel::Keep);
}

void TfrmReallyDelete::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // The sorting-out serves events, so it waits until the window is really
        // up (and modal, when opened with exec): served from inside the show,
        // clicks could still reach the window behind. Until it is done nothing
        // can be removed, moved or closed.
        lockControls(true);
        // A zero-delay single shot, so FormShow runs from the event loop after the show has
        // finished.
        QTimer::singleShot(0, this, [this] { GuardedCall([this] { FormShow(); }); });
    }
}

// closeEvent and reject check locked_, so locking also keeps the window open.
void TfrmReallyDelete::lockControls(bool locked) {
    locked_ = locked;
    TabbedNotebook1->setEnabled(!locked);
    pnlStack->setEnabled(!locked);
    btClose->setEnabled(!locked);
}

void TfrmReallyDelete::closeEvent(QCloseEvent* event) {
    // While locked, the close is refused and the window stays.
    if (locked_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmReallyDelete::reject() {
    // Esc and the title bar end up here; a run must finish (or be aborted
    // through the Cancel button) before the window can go.
    if (locked_) return;
    QDialog::reject();
}

void TfrmReallyDelete::FormShow() {
    // Clears any abort left from an earlier run.
    AbortRequested = false;
    {
        WaitCursor wait;
        UpdateHeaders();
        lblName->clear();
        MoveFiles();
    }
    // Nothing left to delete after the check, so the timer shows the all-protected warning.
    if (work_.count(RemovalPanel::Delete) == 0) Timer1->start();
}

void TfrmReallyDelete::MoveFiles() {
    // Uses the shared stand-by window when there is one; otherwise it creates one owned by this
    // call.
    TfrmStandBy* standBy = frmStandBy();
    std::unique_ptr<TfrmStandBy> own;
    if (!standBy) {
        own = std::make_unique<TfrmStandBy>(this);
        standBy = own.get();
    }
    // Events are served while the lists are sorted out: nothing may change
    // them or close the window meanwhile.
    lockControls(true);
    // Finishes the stand-by and unlocks on every exit, including an exception thrown by the scan.
    const ScopeExit unlock([&] {
        standBy->finish();
        lockControls(false);
    });

    const std::vector<RemovalItem>& items = work_.items(RemovalPanel::Delete);
    const size_t count = items.size();
    // The stand-by range ends at count - 1, matching step: 5 files give positions 0..4.
    standBy->start(static_cast<int>(count) - 1);
    // Asked on a worker (a realpath per folder); the bar follows at the turns.
    std::vector<size_t> protectedRows;
    std::atomic<int> step{0};
    std::atomic<bool> stop{false};
    RunWhileServing(
        [&] {
            // Rows are scanned from last to first while step counts up. With 5 rows, row 4 is step
            // 0 and row 0 is step 4. protectedRows therefore comes out in descending order.
            for (size_t row = count; row-- > 0;) {
                // The stop flag, set by the third callback, is checked before each row, so a stop
                // ends the scan between two checks.
                if (stop.load(std::memory_order_relaxed)) return;
                step.store(static_cast<int>(count - 1 - row), std::memory_order_relaxed);
                // Only the worker writes protectedRows; it is read by moveRows after
                // RunWhileServing returns.
                if (ProtectedFolderList::Instance().IsProtectedFolder(items[row].file.path, true))
                    protectedRows.push_back(row);
            }
        },
        [&] { standBy->setPosition(step.load(std::memory_order_relaxed)); },
        [&] { stop.store(true); });
    moveRows(RemovalPanel::Delete, std::move(protectedRows));
    updateLeftRight();
}

// Shows both counts, for example "Delete - 12, Do NOT delete - 3".
void TfrmReallyDelete::UpdateHeaders() {
    lblDelete->setText(QStringLiteral("Delete - %1, Do NOT delete - %2")
                           .arg(work_.count(RemovalPanel::Delete))
                           .arg(work_.count(RemovalPanel::Keep)));
}

// Refreshes both panel captions, the button states and the savings from work_ and the current
// selections.
void TfrmReallyDelete::updateLeftRight() {
    lblLeft->setText(QStringLiteral("Deletion Panel - files to be deleted: %1")
                         .arg(work_.count(RemovalPanel::Delete)));
    lblRight->setText(
        QStringLiteral("Files that will NOT be deleted: %1").arg(work_.count(RemovalPanel::Keep)));
    btMoveLeft->setEnabled(hasSelection(lb2));
    btToAgainst->setEnabled(hasSelection(lb1));
    // The reason button follows the move-left button, since both need a selection in lb2.
    btReason->setEnabled(btMoveLeft->isEnabled());
    // Only what is on the deletion panel can be saved.
    lblSavings->setText(SizePhrase(std::llround(savings()), sizeUnits_));
    UpdateHeaders();
}

// The warning is shown only if the window is still visible when the timer fires.
void TfrmReallyDelete::Timer1Timer() {
    Timer1->stop();
    if (isVisible()) ShowWarning();
}

void TfrmReallyDelete::ShowWarning() {
    ShowInfoMessage(kAllProtected);
    // Switches to the keep tab, where the protected files now are.
    TabbedNotebook1->setCurrentIndex(1);
}

void TfrmReallyDelete::lb1Click() {
    btToAgainst->setEnabled(hasSelection(lb1));
}

void TfrmReallyDelete::lb2Click() {
    btMoveLeft->setEnabled(hasSelection(lb2));
    btReason->setEnabled(btMoveLeft->isEnabled());
}

// Moves the selected deletion rows to the keep panel. If the deletion panel is now empty, the keep
// tab is shown.
void TfrmReallyDelete::btToAgainstClick() {
    moveRows(RemovalPanel::Delete, selectedRows(lb1));
    updateLeftRight();
    if (work_.count(RemovalPanel::Delete) == 0) TabbedNotebook1->setCurrentIndex(1);
}

// Moves the selected keep rows back to the deletion panel. If the keep panel is now empty, the
// deletion tab is shown.
void TfrmReallyDelete::btMoveLeftClick() {
    moveRows(RemovalPanel::Keep, selectedRows(lb2));
    updateLeftRight();
    if (work_.count(RemovalPanel::Keep) == 0) TabbedNotebook1->setCurrentIndex(0);
}

// Explains lb2's current row: the protection reason when its folder is protected, otherwise that
// the user moved it. A row outside the kept list is ignored.
void TfrmReallyDelete::btReasonClick() {
    const int row = lb2->currentRow();
    const std::vector<RemovalItem>& kept = work_.items(RemovalPanel::Keep);
    if (row < 0 || static_cast<size_t>(row) >= kept.size()) return;
    const std::string path = kept[static_cast<size_t>(row)].file.path;
    QString text = "This file \"" + DisplayPath(path) + "\"";
    if (const auto reason = ProtectedFolderList::Instance().IsProtectedFolder(path, true))
        text += " is on the DO NOT DELETE LIST since the folder that it is stored in is " +
                ProtectionReasonText(reason);
    else
        text += " is on the DO NOT DELETE LIST because you moved it here.";
    ShowInfoMessage(text);
}

// Shows the message and returns true when the deletion panel is empty, so the action stops before
// anything is locked.
bool TfrmReallyDelete::NoFilesToDelete() {
    if (work_.count(RemovalPanel::Delete) > 0) return false;
    ShowInfoMessage(kNoFiles);
    return true;
}

// Common frame for the four actions. It checks that there are files, locks the window, shows the
// progress panel and creates the channel the engine reports through. It restores all of this when
// the action returns or throws, whether or not the user confirmed.
void TfrmReallyDelete::runAction(void (TfrmReallyDelete::*action)()) {
    if (NoFilesToDelete()) return;
    running_ = true;
    locked_ = true;
    TabbedNotebook1->setEnabled(false);
    lblName->clear();
    pnlStack->setCurrentWidget(pnlProgress);
    run_ = std::make_unique<RemovalChannel>();
    const ScopeExit restore([this] {
        run_.reset();
        running_ = false;
        locked_ = false;
        bar->hide();
        Gauge1->hide();
        btClose->setEnabled(true);
        TabbedNotebook1->setEnabled(true);
        pnlStack->setCurrentWidget(pnlButtons);
    });
    (this->*action)();
}

// work_ takes the results, and the deletion list is redrawn from it before the totals are added
// and the window is accepted.
void TfrmReallyDelete::finishRun(const std::vector<FileResult>& results,
                                 const std::function<void()>& addTotals) {
    work_.finishRun(results);
    showPanel(RemovalPanel::Delete);
    UpdateHeaders();
    // The files are gone whatever happens to the totals: the window closes
    // with OK even when the settings file cannot be written.
    try {
        addTotals();
    } catch (...) {
        accept();
        throw;
    }
    accept();
}

// The engine runs on a worker; the window shows the file in hand and the
// archive's progress at its turns (a label set per file would cost a layout
// and, with a screen reader, events that nobody can follow).
void TfrmReallyDelete::runEngine(const std::function<void()>& work) {
    RunRemoval(
        *run_, work,
        [this] {
            // current's first part is the position used as the bar value, and its second part is
            // the path shown.
            if (const auto current = run_->current.take()) {
                lblName->setText(DisplayPath(current->second));
                bar->setValue(static_cast<int>(current->first));
            }
            const int percent = run_->zipPercent.exchange(-1, std::memory_order_relaxed);
            // Percentages are clamped to 0..100, so 120 shows as 100. A -1 from the exchange means
            // no new report.
            if (percent >= 0) Gauge1->setValue(std::clamp(percent, 0, 100));
        });
}

void TfrmReallyDelete::showProgress() {
    // Range 0..count-1: with 10 files the bar ends at 9, and with none it is 0..0 instead of
    // negative.
    bar->setRange(0, std::max(0, static_cast<int>(work_.count(RemovalPanel::Delete)) - 1));
    bar->setValue(0);
    bar->show();
}

void TfrmReallyDelete::btDeleteAllClick() {
    runAction(&TfrmReallyDelete::DeleteAllClick);
}

void TfrmReallyDelete::DeleteAllClick() {
    const QString question =
        QStringLiteral("Really delete?\n\n%1 will be deleted for good; they "
                       "cannot be recovered.")
            .arg(CountText(static_cast<int64_t>(work_.count(RemovalPanel::Delete))));
    // No is passed as the default answer for a permanent delete.
    if (!ConfirmYesNo(question, DialogButton::No)) {
        ShowInfoMessage(kNotDeleted);
        return;
    }
    removeListed(RemovalAction::Delete);
}

void TfrmReallyDelete::btRecycleClick() {
    runAction(&TfrmReallyDelete::RecycleClick);
}

void TfrmReallyDelete::RecycleClick() {
    if (!ConfirmYesNo(kRecycleQuestion)) {
        ShowInfoMessage(kNotDeleted);
        return;
    }
    removeListed(RemovalAction::Trash);
}

// Delete all and the trash: Close stays disabled for the whole run.
void TfrmReallyDelete::removeListed(RemovalAction action) {
    // The list is copied before the run, so the engine works on a fixed list and work_ stays
    // unchanged until finishRun.
    const std::vector<SeenFile> files = deletionFiles();
    RemovalEngine engine(action, ChannelCallbacks(*run_));
    {
        WaitCursor wait;
        showProgress();
        // Close is disabled only while the engine runs. runAction's ScopeExit enables it again in
        // any case.
        btClose->setEnabled(false);
        runEngine([&] { engine.run(files); });
        btClose->setEnabled(true);
        bar->hide();
    }
    // The summary compares the results with the number of files handed over; finishRun then
    // records them.
    ShowInfoMessage(RunSummaryText(action, engine.results(), files.size()));
    finishRun(engine.results(), [&] { AddDeleteTotals(engine.totals()); });
}

void TfrmReallyDelete::btZipClick() {
    runAction(&TfrmReallyDelete::ZipItClick);
}

void TfrmReallyDelete::ZipItClick() {
    ZipPlan plan;
    {
        TfrmZipOptions options(this);
        // Cancelling the options dialog ends the action quietly, and runAction restores the
        // buttons.
        if (options.exec() != QDialog::Accepted) return;
        plan.comment = options.ZipComment();
        plan.folder = options.zipFolder();
    }
    // Zip runs here use the shared category and batch limits from elsewhere.
    plan.category = ZipCategory;
    plan.moment = Now();
    plan.batchFiles = ZipBatchFiles;
    plan.batchBytes = ZipBatchBytes;

    const std::vector<SeenFile> files = deletionFiles();
    RemovalEngine engine(RemovalAction::Zip, ChannelCallbacks(*run_), plan);
    {
        WaitCursor wait;
        showProgress();
        Gauge1->setRange(0, 100);
        Gauge1->setValue(0);
        Gauge1->show();
        runEngine([&] { engine.run(files); });
        bar->hide();
        Gauge1->hide();
    }
    // Totals are read before the error check, so the check below can tell whether anything was
    // stored.
    const RemovalTotals totals = engine.totals();
    if (!engine.archiveError().empty()) {
        // Said once, with its reason; what was not archived is still there.
        ShowErrorMessage(QString::fromUtf8(engine.archiveError()) +
                         "\n\nFiles that were not stored in an archive have not been deleted.");
        // Nothing stored: the lists stay for another try (another folder).
        if (totals.zipped == 0 && totals.storedNotDeleted == 0) return;
    }
    // A Cancel that set AbortRequested suppresses the summary message, but the zip totals are
    // still added.
    finishRun(engine.results(), [&] {
        AddZipTotals(totals);
        // Only what really happened is claimed: "deleted and stored" alone
        // when every file was.
        if (!AbortRequested)
            Dialogs().message(
                MessageKind::Info,
                RunSummaryText(RemovalAction::Zip, engine.results(), files.size(), plan.folder));
    });
}

void TfrmReallyDelete::btLinkClick() {
    runAction(&TfrmReallyDelete::LinkClick);
}

// Each copy with a kept copy in its group becomes a link to it; the others
// on the deletion panel stay as they are. Close stays disabled for the run.
void TfrmReallyDelete::LinkClick() {
    // The item's data is the LinkKind value stored in the constructor.
    const LinkKind kind = static_cast<LinkKind>(cbLinkKind->currentData().toInt());
    const std::vector<LinkPair> pairs = work_.linkPairs();
    // With no pair, nothing on the deletion panel has a kept copy to link to, so nothing runs.
    if (pairs.empty()) {
        ShowInfoMessage("None of these files has an unmarked copy of its contents to be linked "
                        "to.  Nothing was replaced.");
        return;
    }
    // LinkProblemFor returns a reason when this kind of link cannot be made for these pairs, and
    // then nothing runs.
    if (const auto problem = LinkProblemFor(pairs, kind)) {
        ShowErrorMessage("Nothing was replaced.\n\n" + QString::fromStdString(*problem));
        return;
    }
    // Counts the deletion-panel files without a pair: 7 files with 5 pairs leave 2, which the
    // question reports as staying unchanged.
    const size_t without = work_.count(RemovalPanel::Delete) - pairs.size();
    // The wording follows the count: one pair reads "its group" and several read "their group".
    QString question =
        QStringLiteral("Replace %1 by %2 to the copy of %3 group that stays?\n\n%4")
            .arg(CountText(static_cast<int64_t>(pairs.size())),
                 kind == LinkKind::Hard ? QStringLiteral("hard links") : QStringLiteral("reflinks"),
                 pairs.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"),
                 LinkMeaningText(kind));
    if (without > 0)
        question += QStringLiteral("\n\n%1 without an unmarked copy to link to %2 as %3.")
                        .arg(CountText(static_cast<int64_t>(without)),
                             without == 1 ? QStringLiteral("stays") : QStringLiteral("stay"),
                             without == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
    // No is passed as the default answer here too, as for a permanent delete.
    if (!ConfirmYesNo(question, DialogButton::No)) {
        ShowInfoMessage("Nothing was replaced.");
        return;
    }
    RemovalEngine engine(RemovalAction::Link, ChannelCallbacks(*run_));
    {
        WaitCursor wait;
        // The bar counts pairs, not files, so its range is 0..pairs-1.
        bar->setRange(0, std::max(0, static_cast<int>(pairs.size()) - 1));
        bar->setValue(0);
        bar->show();
        btClose->setEnabled(false);
        runEngine([&] { engine.runLinks(pairs, kind); });
        btClose->setEnabled(true);
        bar->hide();
    }
    ShowInfoMessage(RunSummaryText(RemovalAction::Link, engine.results(), pairs.size()));
    finishRun(engine.results(), [&] { AddDeleteTotals(engine.totals()); });
}

// Outside a run Cancel closes the window through reject. During a run a confirmed abort sets
// AbortRequested and the channel's stop, and the window stays until the action returns.
void TfrmReallyDelete::btCloseClick() {
    if (!running_) {
        reject();
        return;
    }
    if (!ConfirmYesNo(kAbortQuestion)) return;
    AbortRequested = true;
    run_->stop.store(true);
}

} // namespace quillon
