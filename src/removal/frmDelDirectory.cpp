/*
 * Runs the window that cleans out one folder: the user picks delete, trash or zip, and
 * StartTheDeletionProcess opens that folder through a RemovalEngine, walks it on a worker with
 * runOffThread and Deltree, then reports the result and adds it to the totals. During the walk a
 * TreeVisitor passes each entry to dodelete and each finished folder to folderDone. dodelete asks
 * about read-only, hidden or system files on the window's thread and then gives the entry to the
 * engine. The atomic abort_ flag is shared by the window and the worker: a confirmed Cancel and a
 * declined attribute question both set it, and the visitor reads it to end the walk. FormShow and
 * every run read the folder that setFolder stored.
 */
#include "removal/frmDelDirectory.h"
#include "platform/clock.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "removal/archive.h"
#include "removal/engine.h"
#include "removal/frmZipOptions.h"
#include "removal/runchannel.h"
#include "removal/totals.h"
#include "removal/treesummary.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/palettecolours.h"
#include "shell/protected.h"
#include "shell/routines.h"
#include "shell/widgets.h"
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quillon {

namespace {

// FormShow puts this caption back before it checks protection, so a protected folder's warning can
// replace it and a later check starts from the plain text.
const char* const kFolderToClean = "Folder to clean: ";
const char* const kRecycleQuestion =
    "Note that the trash may be full or that you may have the \"Immediately Remove "
    "Files On Delete\" option turned on in the trash. If either is true, then you will "
    "not be able to recover the deleted files from the trash. \n\nSend to the trash "
    "anyway?";
const char* const kReallyAbort = "Really abort?  Folders may be partially deleted!";
const char* const kAttributeQuestionTail =
    "Delete this file and continue deleting the remaining files? ";

// Sunken-panel label for the status row, which holds the running count and the name of the entry
// in hand.
QLabel* makePanel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// Connects the generic tree walk to this window. aborted() reads the window's abort_ flag, so a
// Cancel on the window's thread or a refusal in dodelete on the worker ends the walk. The other
// two callbacks go straight back to the window on the worker's thread.
class TreeVisitor : public RemovalVisitor {
public:
    TreeVisitor(TfrmDelDirectory& window, const std::atomic<bool>& abort)
        : window_(window), abort_(abort) {}
    bool aborted() override { return abort_.load(std::memory_order_relaxed); }
    void entry(int dirfd, const std::string& folder, const std::string& name,
               const FileFacts& facts) override {
        // dodelete may ask the user first and gives the entry to the engine only if every question
        // was answered Yes.
        window_.dodelete(dirfd, folder, name, facts);
    }
    void folderDone(int dirfd, const std::string& folder, const std::string& name) override {
        // Called once the walk has handled everything under folder/name, so the engine can then
        // deal with the folder itself.
        window_.folderDone(dirfd, folder, name);
    }

private:
    TfrmDelDirectory& window_;
    // Refers to the window's flag. Deltree creates the visitor on its stack for one walk, so the
    // reference lives no longer than that call.
    const std::atomic<bool>& abort_;
};

} // namespace

// Builds a heading, the folder name, a grid that pairs each action button with its note, and a
// status row with the count, the name and the archive gauge.
TfrmDelDirectory::TfrmDelDirectory(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDelDirectory");
    setWindowTitle("Clean directory, sub-directories and all files");
    resize(560, 400);

    lblTop = new QLabel(kFolderToClean, this);
    lblTop->setObjectName("lblTop");
    QFont big = lblTop->font();
    // The heading is half as large again as the default font: a 10-point font becomes 15-point.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblTop->setFont(big);
    lblTop->setWordWrap(true);

    lblDirectory = new QLabel(this);
    lblDirectory->setObjectName("lblDirectory");
    lblDirectory->setAlignment(Qt::AlignCenter);
    lblDirectory->setWordWrap(true);

    btDelete = MakeButton("btDelete", "&Delete folder",
                          "Delete the files shown above.  Cannot be undeleted.", this);
    lblDeleteNote = MakeNote("lblDeleteNote",
                             "All files and sub-folders are deleted.  Files cannot be "
                             "recovered.  Hard disk space immediately freed up.",
                             this);
    btRecycle = MakeButton("btRecycle", "&Send files to trash",
                           "Send to trash.  Trash can be emptied later.  Files "
                           "can be recovered.",
                           this);
    lblRecycleNote = MakeNote("lblRecycleNote",
                              "All files sent to the trash which can be "
                              "emptied later. Files may be recovered.  Hard disk space is not "
                              "freed up until trash is emptied..",
                              this);
    btZip = MakeButton("btZip", "&Zip up folder", "Compress files into a ZIP file", this);
    lblZipNote = MakeNote("lblZipNote",
                          "All files and sub-folders are zipped up (compressed).  Files can be "
                          "recovered using the UnZip option on the main menu or by using an "
                          "appropriate UNZIP utility such as ZipMagic, Winzip or Pkzip.",
                          this);
    cbDelete = new QCheckBox("Delete files after zipping them up", this);
    cbDelete->setObjectName("cbDelete");
    // Ticked by default, so a zip run also removes the folder unless the user unticks it.
    // StartTheDeletionProcess reads the box into deleting_ when the run starts.
    cbDelete->setChecked(true);
    BitBtn3 = MakeButton("BitBtn3", "Cancel", "Cancel. Do not delete.", this);
    lblCancelNote = MakeNote("lblCancelNote", "Cancel operation.", this);

    pnlCount = makePanel(this, "pnlCount");
    pnlCount->setMinimumWidth(80);
    pnlName = makePanel(this, "pnlName");
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setAccessibleName("Progress");
    Gauge1->setRange(0, 100);
    Gauge1->setMaximumWidth(120);
    // Stays hidden until an archive reports progress. runOffThread shows it below 100 percent and
    // hides it again at 100.
    Gauge1->hide();

    // BitBtn3 is the Cancel button. Outside a run it closes the window; during a run it offers to
    // abort.
    OnClick(btDelete, this, &TfrmDelDirectory::btDeleteClick);
    OnClick(btRecycle, this, &TfrmDelDirectory::btRecycleClick);
    OnClick(btZip, this, &TfrmDelDirectory::btZipClick);
    OnClick(BitBtn3, this, &TfrmDelDirectory::BitBtn3Click);

    auto* actions = new QGridLayout;
    actions->addWidget(btDelete, 0, 0);
    actions->addWidget(lblDeleteNote, 0, 1);
    actions->addWidget(btRecycle, 1, 0);
    actions->addWidget(lblRecycleNote, 1, 1);
    actions->addWidget(btZip, 2, 0);
    actions->addWidget(lblZipNote, 2, 1);
    actions->addWidget(cbDelete, 3, 1);
    actions->addWidget(BitBtn3, 4, 0);
    actions->addWidget(lblCancelNote, 4, 1);
    actions->setColumnStretch(1, 1);

    auto* status = new QHBoxLayout;
    status->addWidget(pnlCount);
    status->addWidget(pnlName, 1);
    status->addWidget(Gauge1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTop);
    layout->addWidget(lblDirectory);
    layout->addLayout(actions);
    layout->addStretch();
    layout->addLayout(status);
}

TfrmDelDirectory::~TfrmDelDirectory() = default;

void TfrmDelDirectory::setFolder(const std::string& folder, std::optional<FolderId> chosen) {
    // The walk names entries from the normalised text; stored names are cut from it.
    folder_ = LexicalNormalise(folder);
    // Kept for openTreeTop, which compares it with the folder found on disk at run time.
    chosen_ = chosen;
    lblDirectory->setText(DisplayPath(folder_));
}

// FormShow runs only on the first show. shown_ is never reset, so showing the window again does
// not repeat the protection check.
void TfrmDelDirectory::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Drive letters A and B never name a drive here, so the recycle button is
// never disabled for a floppy.
void TfrmDelDirectory::FormShow() {
    recycleMode_ = false;
    running_ = false;
    abort_ = false;
    lblDirectory->setAlignment(Qt::AlignCenter);
    lblTop->setText(kFolderToClean);
    // A default palette removes any warning colour left from an earlier check before the folder is
    // checked again.
    lblTop->setPalette(QPalette());
    // A non-empty reason turns the heading into a warning in the warning text colour. The second
    // argument is false here, as in StartTheDeletionProcess, while the file window passes true.
    if (const auto reason = ProtectedFolderList::Instance().IsProtectedFolder(folder_, false)) {
        lblTop->setText("This folder should not be deleted since it is " +
                        ProtectionReasonText(reason));
        QPalette warning = lblTop->palette();
        warning.setColor(QPalette::WindowText, WarningText(palette()));
        lblTop->setPalette(warning);
    }
}

// The status labels are reset once the run returns. The window closes through finishRun only when
// the call reports a run, so a declined protection warning leaves it open.
void TfrmDelDirectory::btDeleteClick() {
    recycleMode_ = false;
    zipMode_ = false;
    const bool ran = StartTheDeletionProcess();
    pnlCount->setText("Count");
    pnlName->setText("Filename");
    if (ran) finishRun();
}

// Declining the trash warning leaves both mode flags false, so recycleMode() reads false
// afterwards.
void TfrmDelDirectory::btRecycleClick() {
    if (!ConfirmYesNo(kRecycleQuestion)) {
        recycleMode_ = false;
        zipMode_ = false;
        return;
    }
    recycleMode_ = true;
    zipMode_ = false;
    if (StartTheDeletionProcess()) finishRun();
}

void TfrmDelDirectory::btZipClick() {
    zipMode_ = true;
    recycleMode_ = false;
    {
        // The options dialog has its own scope and is gone before the run starts. The plan is
        // reset so that no comment or folder from an earlier zip carries over. If the dialog is
        // cancelled, nothing runs and the window stays open.
        TfrmZipOptions options(this);
        if (options.exec() != QDialog::Accepted) return;
        zipPlan_ = ZipPlan{};
        zipPlan_.comment = options.ZipComment();
        zipPlan_.folder = options.zipFolder();
    }
    // The archive is named after the folder's drive and holds names relative
    // to that drive's root, so that restoring puts the tree back where it was.
    zipPlan_.category = "FolderClean";
    zipPlan_.moment = Now();
    if (StartTheDeletionProcess()) finishRun();
}

// Outside a run Cancel closes the window. During a run a confirmed abort sets abort_ for the walk,
// cancelled_ so that finishRun closes as Rejected, and the channel's stop so that the engine stops
// too.
void TfrmDelDirectory::BitBtn3Click() {
    if (!running_) {
        QDialog::reject();
        return;
    }
    if (ConfirmYesNo(kReallyAbort)) {
        abort_ = true;
        cancelled_ = true;
        run_->stop.store(true);
    }
}

// Esc and the window's close box act like the Cancel button: during a run
// they ask before aborting and never close the window under the walk.
void TfrmDelDirectory::reject() {
    BitBtn3Click();
}

// A confirmed Cancel or a refused folder closes the window as Rejected. Any other finished run
// closes as Accepted, whatever the results of single files.
void TfrmDelDirectory::finishRun() {
    if (cancelled_ || refused_)
        done(QDialog::Rejected);
    else
        accept();
}

// cbDelete is included so that the zip choice cannot change mid-run. BitBtn3 is left enabled so
// that Cancel can still abort.
void TfrmDelDirectory::setActionsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{btDelete, btRecycle, btZip, cbDelete})
        w->setEnabled(on);
}

bool TfrmDelDirectory::StartTheDeletionProcess() {
    const auto reason = ProtectedFolderList::Instance().IsProtectedFolder(folder_, false);
    if (reason &&
        !ConfirmYesNo("Warning: the folder or a sub-folder of the one to delete is marked NOT "
                      "to be deleted because it is " +
                      ProtectionReasonText(reason) +
                      ".  You may not want to delete it at this time.  Really delete?"))
        return false;

    // The window serves events while the walk runs on a worker, so the action
    // buttons must not start a second run; the scope also ends the run when
    // the totals cannot be written.
    struct RunScope {
        TfrmDelDirectory& w;
        explicit RunScope(TfrmDelDirectory& window) : w(window) {
            w.running_ = true;
            w.abort_ = false;
            w.cancelled_ = false;
            w.refused_ = false;
            w.run_ = std::make_unique<RemovalChannel>();
            w.setActionsEnabled(false);
        }
        // Runs on every return path, including the refused-folder return. The engine is reset
        // before the channel because the engine was built with that channel's callbacks.
        ~RunScope() {
            w.running_ = false;
            w.engine_.reset();
            w.run_.reset();
            w.Gauge1->hide();
            w.setActionsEnabled(true);
        }
    } scope(*this);

    // Only a confirmed Cancel stops the engine (the channel's stop): a
    // declined attribute question ends the walk, but what was queued before
    // it is still archived.
    const RemovalAction action = zipMode_       ? RemovalAction::Zip
                                 : recycleMode_ ? RemovalAction::Trash
                                                : RemovalAction::Delete;
    // Delete and trash runs always remove what they walk; a zip run removes only when the box is
    // ticked. With the box unticked, deleting_ is false, so dodelete asks nothing and folderDone
    // passes nothing to the engine.
    deleting_ = !zipMode_ || cbDelete->isChecked();
    if (zipMode_) zipPlan_.deleteAfter = deleting_;
    // A delete or trash run gets an empty ZipPlan; only a zip run passes the plan from the options
    // dialog.
    engine_ = std::make_unique<RemovalEngine>(action, ChannelCallbacks(*run_),
                                              zipMode_ ? zipPlan_ : ZipPlan{});

    // The folder is opened from its drive root without following a link, and
    // only when it is still the folder that was chosen; the walk lists that
    // open folder and nothing else.
    TreeTop top = engine_->openTreeTop(folder_, chosen_);
    // For any state other than Opened the refusal is shown and nothing is removed. refused_ makes
    // finishRun close as Rejected, and true is returned so that the window does close.
    if (top.state != TreeTopState::Opened) {
        ShowErrorMessage(TreeTopRefusalText(folder_, top, action));
        refused_ = true;
        return true;
    }

    TreeRun run;
    run.action = action;
    run.deleteAfter = deleting_;
    if (zipMode_) {
        // Zip: the walk queues the entries and finish() completes the archive. completed becomes
        // false if the walk was aborted or the engine was stopped. The tree top is removed only
        // when deleting and when the archive reported no error.
        runOffThread([&] {
            run.completed = Deltree(std::move(top.fd));
            engine_->finish();
            run.completed = run.completed && !engine_->stopped();
            if (deleting_ && engine_->archiveError().empty())
                run.folderRemoved = engine_->removeTreeTop(folder_);
        });
        const RemovalTotals totals = engine_->totals();
        if (!engine_->archiveError().empty())
            ShowErrorMessage(QString::fromUtf8(engine_->archiveError()) +
                             "\n\nFiles that were not stored in an archive have not been deleted.");
        run.results = engine_->results();
        // stored is true when at least one file reached an archive. The summary is skipped only
        // when nothing was stored and an error was already shown.
        const bool stored = std::any_of(run.results.begin(), run.results.end(),
                                        [](const FileResult& r) { return r.stored; });
        // An archive that could not be written has said so already.
        if (stored || engine_->archiveError().empty()) ShowInfoMessage(TreeRunSummary(run));
        // In this branch only zip totals are added, and only when at least one file was zipped.
        if (totals.zipped > 0) AddZipTotals(totals);
        return true;
    }

    // An empty folder goes at once, without a walk, a message or totals.
    if (engine_->removeTreeTop(folder_)) return true;
    // Delete or trash: the walk hands every entry to the engine, finish() ends the engine's work,
    // and then the emptied tree top is removed.
    runOffThread([&] {
        run.completed = Deltree(std::move(top.fd));
        engine_->finish();
        run.folderRemoved = engine_->removeTreeTop(folder_);
    });
    const RemovalTotals totals = engine_->totals();
    run.results = engine_->results();
    const QString summary = TreeRunSummary(run);
    // TreeRunSummary may return empty text, and then no message appears.
    if (!summary.isEmpty()) ShowInfoMessage(summary);
    // Totals are recorded only when something was actually trashed or deleted.
    if (totals.trashed > 0 || totals.deleted > 0) AddDeleteTotals(totals);
    return true;
}

void TfrmDelDirectory::runOffThread(const std::function<void()>& work) {
    // Starts empty, so the first turn always writes the count, even 0. After that the label is
    // written only when the count has changed.
    std::optional<int64_t> shownCount;
    RunRemoval(*run_, work, [&] {
        // What the worker got to since the last turn, never per file.
        if (const auto current = run_->current.take())
            pnlName->setText(DisplayPath(current->second));
        const int64_t done = run_->done.load(std::memory_order_relaxed);
        if (shownCount != done) pnlCount->setText(QString::number(done));
        shownCount = done;
        // Exchanging with -1 takes the reported percentage, so each report is applied once, and -1
        // means nothing new. A report of 40 sets the gauge to 40 and shows it; a report of 100
        // hides it.
        const int percent = run_->zipPercent.exchange(-1, std::memory_order_relaxed);
        if (percent >= 0) {
            Gauge1->setValue(percent);
            Gauge1->setVisible(percent < 100);
        }
    });
}

// Returns false after any abort, whether from Cancel or from a declined attribute question. The
// zip branch also checks the engine's own stop.
bool TfrmDelDirectory::Deltree(UniqueFd top) {
    TreeVisitor visitor(*this, abort_);
    WalkTreeForRemoval(std::move(top), folder_, visitor);
    return !abort_;
}

// Checks read-only, hidden and system in that order, with one question for each attribute that is
// set. A read-only hidden file gets two questions. The first answer other than Yes returns false,
// and the remaining checks are skipped.
bool TfrmDelDirectory::askAttributes(int dirfd, const std::string& folder, const std::string& name,
                                     const std::string& path, const FileFacts& facts) {
    const struct {
        uint32_t attribute;
        const char* what;
    } checks[] = {{faReadOnly, " is read-only, "},
                  {faHidden, " is hidden, "},
                  {faSysFile, " is a system file, "}};
    for (const auto& check : checks) {
        if (!(facts.attributes & check.attribute)) continue;
        // Asked on the window's thread; the walk waits for the answer.
        DialogButton answer = DialogButton::Cancel;
        run_->calls.call([&] {
            answer = Dialogs().question(
                MessageKind::Question, DisplayPath(path) + check.what + kAttributeQuestionTail,
                {DialogButton::Yes, DialogButton::No, DialogButton::Cancel}, DialogButton::Yes);
        });
        if (answer != DialogButton::Yes) return false;
        // Hidden and system cannot be cleared here; a Yes just lets the entry go.
        if (check.attribute == faReadOnly) ClearReadOnlyAt(dirfd, folder, name.c_str());
    }
    return true;
}

void TfrmDelDirectory::dodelete(int dirfd, const std::string& folder, const std::string& name,
                                const FileFacts& facts) {
    // Once abort_ is set, every later entry is skipped without a question.
    if (abort_) return;
    const std::string path = JoinPath(folder, name);
    // Questions are asked only when the run removes what it walks. A refusal sets abort_, which
    // ends the walk through the visitor and makes Deltree return false.
    if (deleting_ && !askAttributes(dirfd, folder, name, path, facts)) {
        abort_ = true;
        return;
    }
    engine_->treeEntry(dirfd, folder, name, facts);
}

void TfrmDelDirectory::folderDone(int dirfd, const std::string& folder, const std::string& name) {
    // A folder goes to the engine only when the run removes what it walks and nothing has aborted.
    if (abort_ || !deleting_) return;
    engine_->treeFolderDone(dirfd, folder, name);
}

} // namespace quillon
