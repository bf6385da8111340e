/*
 * Runs the window's side of a drive search. FillDriveList builds a checkable drive list, and any
 * item change re-enables Start through updateStartButton. A search calls roots() first, which
 * records the ready checked drives in walked_, then runSearch, which points running_ at the
 * search's SearchControl for the length of the run so showFolder and btAbortClick can reach it,
 * then reportWalk, which maps unopened root indices back to walked_'s item texts. ScanAborted is
 * shared by Abort, the full-list stop and runSearch. The "Search hidden folders" setting is also
 * read and written here.
 */
#include "scan/scancontrol.h"
#include "shell/settings.h"
#include "platform/drives.h"
#include "platform/eventpump.h"
#include "platform/paths.h"
#include "platform/scopeguard.h"
#include "scan/filestore.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace quillon {

const char* const kAbortedWarning = "LIST INCOMPLETE ... ABORTED BY USER";
const char* const kFullListWarning =
    "Due to system resource limitations ... cannot process any more files.\n\n"
    "Try increasing the file size limits or file match and re-scan.";

namespace {
// Each item keeps its drive letter as a QChar under this role; checkLetters matches on it, while
// checkedLetters and drivesToWalk read the first character of the item text instead.
constexpr int kLetterRole = Qt::UserRole;
// Minimum gap between two status-line updates; showFolder ignores calls that come sooner.
constexpr qint64 kStatusIntervalMs = 20;
} // namespace

ScanControl::ScanControl(QListWidget* pckDrive, QPushButton* btScan, QPushButton* btAbort,
                         QLabel* status, QObject* parent)
    : QObject(parent), pckDrive_(pckDrive), btScan_(btScan), btAbort_(btAbort), status_(status) {
    // FillDriveList blocks this signal while it builds items and calls updateStartButton once at
    // the end.
    connect(pckDrive_, &QListWidget::itemChanged, this, [this] { updateStartButton(); });
}

void ScanControl::FillDriveList() {
    const QSignalBlocker block(pckDrive_);
    pckDrive_->clear();
    const char current = DriveTable::CurrentLetter();
    bool found = false;
    for (const Drive& drive : DriveTable::All()) {
        auto* item = new QListWidgetItem(DriveRowText(drive), pckDrive_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(kLetterRole, QChar(drive.letter));
        const bool isCurrent = drive.letter == current;
        item->setCheckState(isCurrent ? Qt::Checked : Qt::Unchecked);
        found = found || isCurrent;
        if (isCurrent) pckDrive_->setCurrentItem(item);
    }
    // When the current drive is not listed, every item whose text begins with 'C' or 'c' is
    // checked and the last of them becomes current; with none, nothing is checked and Start stays
    // disabled.
    if (!found) {
        for (int i = 0; i < pckDrive_->count(); ++i) {
            QListWidgetItem* item = pckDrive_->item(i);
            if (item->text().startsWith('C', Qt::CaseInsensitive)) {
                item->setCheckState(Qt::Checked);
                pckDrive_->setCurrentItem(item);
            }
        }
    }
    updateStartButton();
}

bool ScanControl::anyDriveChecked() const {
    for (int i = 0; i < pckDrive_->count(); ++i)
        if (pckDrive_->item(i)->checkState() == Qt::Checked) return true;
    return false;
}

void ScanControl::updateStartButton() { btScan_->setEnabled(anyDriveChecked()); }

QString ScanControl::checkedLetters() const {
    QString letters;
    for (int i = 0; i < pckDrive_->count(); ++i)
        if (pckDrive_->item(i)->checkState() == Qt::Checked)
            letters += pckDrive_->item(i)->text().left(1);
    return letters;
}

// The first pass only asks whether any listed drive is named. With C and D listed, "CE" checks C
// and unchecks D and returns true, while "XY" changes nothing and returns false. The match is
// case-sensitive on the stored letter.
bool ScanControl::checkLetters(const QString& letters) {
    bool any = false;
    for (int i = 0; i < pckDrive_->count(); ++i)
        any = any || letters.contains(pckDrive_->item(i)->data(kLetterRole).toChar());
    if (!any) return false;
    for (int i = 0; i < pckDrive_->count(); ++i) {
        QListWidgetItem* item = pckDrive_->item(i);
        item->setCheckState(letters.contains(item->data(kLetterRole).toChar()) ? Qt::Checked
                                                                                : Qt::Unchecked);
    }
    updateStartButton();
    return true;
}

void ScanControl::showFolder() {
    // Setting a label per folder would cost more than reading the folder; the
    // line only has to keep up with what a person can see.
    if (statusTimer_.isValid() && statusTimer_.elapsed() < kStatusIntervalMs) return;
    // Between searches running_ is null, so the status line keeps its last text.
    if (!running_) return;
    const std::string folder = running_->currentFolder();
    // An empty folder neither changes the text nor restarts the timer, so the next call may show a
    // folder at once.
    if (folder.empty()) return;
    statusTimer_.start();
    status_->setText(DisplayPath(folder));
}

std::vector<std::pair<const Drive*, QString>> ScanControl::drivesToWalk() const {
    std::vector<std::pair<const Drive*, QString>> drives;
    for (int i = 0; i < pckDrive_->count(); ++i) {
        const QListWidgetItem* item = pckDrive_->item(i);
        if (item->checkState() != Qt::Checked) continue;
        // Items whose letter has no drive, or whose drive is not ready, are skipped. The indices
        // of roots() and walked_ therefore match each other, not the list rows.
        const Drive* drive = DriveTable::ByLetter(item->text().at(0).toUpper().toLatin1());
        if (drive && DriveIsReady(drive->root)) drives.emplace_back(drive, item->text());
    }
    return drives;
}

namespace {
constexpr const char* kOptionsSection = "Options";
constexpr const char* kSearchHiddenKey = "SearchHidden";
} // namespace

WalkOptions WithUserSettings(WalkOptions options) {
    // The setting can only add hidden folders; a caller's own true stays even with the setting
    // off.
    options.hiddenFolders = options.hiddenFolders || SearchHiddenFolders();
    return options;
}

QAction* AddSearchHiddenItem(QMenu* menu) {
    QAction* item = menu->addAction("Search &hidden folders");
    item->setObjectName("mnuHidden");
    item->setCheckable(true);
    // The setting is the program's, not the window's: show it as it stands.
    QObject::connect(menu, &QMenu::aboutToShow, item,
                     [item] { item->setChecked(SearchHiddenFolders()); });
    // When aboutToShow's setChecked changes the box, toggled fires with the stored value, and
    // SetSearchHiddenFolders then writes nothing.
    QObject::connect(item, &QAction::toggled, item, [](bool on) {
        GuardedCall([on] { SetSearchHiddenFolders(on); });
    });
    return item;
}

bool SearchHiddenFolders() {
    // A missing key reads as 0, so the setting is off until written.
    return SettingsStore::Main().readInteger(kOptionsSection, kSearchHiddenKey, 0) != 0;
}

void SetSearchHiddenFolders(bool on) {
    // Showing the setting checks its box: only a change is written.
    if (on != SearchHiddenFolders())
        SettingsStore::Main().writeInteger(kOptionsSection, kSearchHiddenKey, on ? 1 : 0);
}

std::vector<std::string> ScanControl::roots() {
    // Replaced on each call; reportWalk's indices refer to this list, so call roots() for the same
    // search first.
    walked_ = drivesToWalk();
    std::vector<std::string> roots;
    roots.reserve(walked_.size());
    for (const auto& [drive, itemText] : walked_) roots.push_back(drive->root);
    return roots;
}

void ScanControl::runSearch(SearchControl& control, const std::function<void()>& work,
                            const std::function<void()>& turn) {
    // Lets the first showFolder of a new run update the line at once.
    statusTimer_.invalidate();
    running_ = &control;
    // Clears running_ however runSearch returns, so a later Abort or status tick never reaches a
    // finished control.
    const ScopeExit forget([this] { running_ = nullptr; });
    // An Abort pressed before the search began is not forgotten.
    if (ScanAborted) control.abort();
    // The second callable shows the folder and then calls turn when given; the third aborts the
    // control.
    RunWhileServing(
        work,
        [&] {
            showFolder();
            if (turn) turn();
        },
        [&control] { control.abort(); });
}

void ScanControl::reportWalk(const RootsWalked& walked, const QString& fullWarning) {
    // Indices past walked_ are skipped, so they produce no message.
    for (size_t i : walked.unopened)
        if (i < walked_.size()) ShowErrorMessage("Can't open drive " + walked_[i].second);
    if (walked.end == WalkEnd::ListFull) fullList(fullWarning);
}

void ScanControl::fullList(const QString& warning) {
    // After Abort a list that fills up ends the search without a second warning.
    if (ScanAborted) return;
    // A second full list in the same search then returns at the check above.
    ScanAborted = true;
    btAbort_->hide();
    ShowWarningMessage(warning);
}

void ScanControl::btAbortClick() {
    // Set before running_ is checked, so an Abort pressed while no search runs still aborts the
    // next run at its start in runSearch.
    ScanAborted = true;
    if (running_) running_->abort();
    btAbort_->hide();
    ShowWarningMessage(kAbortedWarning);
}

} // namespace quillon
