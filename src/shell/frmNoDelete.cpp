/*
 * Edits the protected folder list file: the dialog loads it on first show, lets the user add
 * folders, delete selected rows, narrow the view with a filter, or rebuild the whole list from a
 * scan of the installed software, and writes it back when it closes. Each row shows DisplayPath
 * text but keeps the folder's exact bytes under kPathRole, and folders() returns those bytes, so
 * the filter works on display text while the file gets the stored bytes. changed_ records any edit
 * since the last load or write and gates WriteOutToDisk. building_ blocks closing while a scan
 * runs. The Close button, Esc and the title bar all end in closeEvent.
 */
#include "shell/frmNoDelete.h"
#include "platform/clock.h"
#include "platform/eventpump.h"
#include "platform/paths.h"
#include "platform/software.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/protected.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include "shell/widgets.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <mutex>
#include <vector>

namespace quillon {

namespace {
// Shown in lbTitle normally, and put back after a build has replaced it with a progress text.
const char* const kTitle = "Folders that should not be deleted";
// Serves as both the label text and the default read from settings when no build time is stored;
// recordBuildTime also stores it when a build finds nothing.
const char* const kNotRecorded = "Not recorded";
// Item data role that holds the folder's raw bytes, separate from the display text.
constexpr int kPathRole = Qt::UserRole;

} // namespace

// Builds only the widgets and layout; the list is filled in FormShow on first show, not here.
TfrmNoDelete::TfrmNoDelete(QWidget* parent) : QDialog(parent) {
    setObjectName("frmNoDelete");
    setWindowTitle("List of folders that should not be deleted");
    setFixedSize(592, 423);

    lbTitle = new QLabel(kTitle, this);
    lbTitle->setObjectName("lbTitle");
    QFont bold = lbTitle->font();
    bold.setBold(true);
    lbTitle->setFont(bold);
    // Placeholder until updateCount runs in FormShow.
    lbCount = new QLabel("00 folders", this);
    lbCount->setObjectName("lbCount");
    lbCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ListBox1 = new QListWidget(this);
    ListBox1->setAccessibleName("Folders that won't be deleted");
    ListBox1->setObjectName("ListBox1");
    // Extended selection lets Delete remove several folders at once.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setToolTip("Drag the mouse over the list to select multiple folders");
    ListBox1->setUniformItemSizes(true);

    edFilter = new QLineEdit(this);
    edFilter->setObjectName("edFilter");
    edFilter->setPlaceholderText("Filter");
    edFilter->setAccessibleName("Filter the folders");
    edFilter->setClearButtonEnabled(true);
    // The clear button is a child QToolButton that setClearButtonEnabled creates, so it can only
    // be found and named after that call.
    for (QToolButton* clear : edFilter->findChildren<QToolButton*>()) clear->setAccessibleName("Clear the filter");
    // Every edit to the filter re-hides rows at once; an empty filter shows all rows again.
    connect(edFilter, &QLineEdit::textChanged, this, [this] { applyFilter(); });

    lbExplain = new QLabel(
        "This is a list of folders that are referenced by your installed software.  When "
        "deleting a file or folders, Quillon will check this list of folders and warn you "
        "before deleting the files within the folder.  You may add or delete from this list.",
        this);
    lbExplain->setObjectName("lbExplain");
    lbExplain->setWordWrap(true);
    lbNote = new QLabel(
        "Note: It is recommended that you rebuild this list after installing or uninstalling "
        "programs.",
        this);
    lbNote->setObjectName("lbNote");
    lbNote->setWordWrap(true);

    lbWhenCaption = new QLabel("Date of last build:", this);
    lblWhen = new QLabel(kNotRecorded, this);
    lblWhen->setObjectName("lblWhen");
    lbTodayCaption = new QLabel("Today's date:", this);
    // Empty until FormShow sets it.
    lblToday = new QLabel(this);
    lblToday->setObjectName("lblToday");

    btAdd = MakeButton("btAdd", "Add", "Add a new folder to this list", this);
    btDelete = MakeButton("btDelete", "Delete",
                          "Delete a folder.  Select multiple folders above to delete more "
                          "than one.",
                          this);
    btBuild = MakeButton("btBuild", "Build list of folders",
                         "Build the list of folders referenced by the installed software", this);
    btBuild->setDefault(true);
    btClose = MakeButton("btClose", "Close", "Close window", this);

    OnClick(btAdd, this, &TfrmNoDelete::btAddClick);
    OnClick(btDelete, this, &TfrmNoDelete::btDeleteClick);
    OnClick(btBuild, this, &TfrmNoDelete::btBuildClick);
    OnClick(btClose, this, &TfrmNoDelete::btCloseClick);

    auto* top = new QHBoxLayout;
    top->addWidget(lbTitle, 1);
    top->addWidget(lbCount);

    auto* dates = new QGridLayout;
    dates->addWidget(lbWhenCaption, 0, 0);
    dates->addWidget(lblWhen, 0, 1);
    dates->addWidget(lbTodayCaption, 1, 0);
    dates->addWidget(lblToday, 1, 1);
    dates->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btAdd);
    buttons->addWidget(btDelete);
    buttons->addStretch();
    buttons->addWidget(btBuild);
    buttons->addWidget(btClose);

    // Only the list stretches, so the extra room in the fixed window size goes to the rows.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(edFilter);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(lbExplain);
    layout->addWidget(lbNote);
    layout->addLayout(dates);
    layout->addLayout(buttons);
}

// Returns the stored bytes of every row, hidden rows too, in list order; WriteOutToDisk saves
// exactly these.
std::vector<std::string> TfrmNoDelete::folders() const {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(ListBox1->count()));
    for (int i = 0; i < ListBox1->count(); ++i)
        out.push_back(ListBox1->item(i)->data(kPathRole).toByteArray().toStdString());
    return out;
}

void TfrmNoDelete::addFolder(const std::string& folder) {
    // The display text comes from DisplayPath, while the exact bytes are kept under kPathRole; the
    // QByteArray copies folder.size() bytes, so embedded zero bytes are kept too.
    auto* item = new QListWidgetItem(DisplayPath(folder));
    item->setData(kPathRole, QByteArray(folder.data(), static_cast<qsizetype>(folder.size())));
    // Appends at the end unless sorting is on, as it is only during a build.
    ListBox1->addItem(item);
}

void TfrmNoDelete::updateCount() {
    // Counts every row, including rows the filter hides.
    lbCount->setText(QString("%1 folders").arg(ListBox1->count()));
}

void TfrmNoDelete::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ limits FormShow to the first show, so showing the dialog again keeps edits that are
    // not yet saved.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmNoDelete::FormShow() {
    ListBox1->clear();
    bool found = false;
    // A missing or unreadable file leaves the list empty; found is not used here.
    for (const std::string& folder : ReadFolderListFile(ProtectedFolderList::ListFile(), found))
        addFolder(folder);
    updateCount();
    lblWhen->setText(QString::fromUtf8(
        SettingsStore::Main().readString("Folders", "When", kNotRecorded)));
    lblToday->setText(LongDateText(Now()));
    // The rows now mirror the file, so there is nothing to write.
    changed_ = false;
}

void TfrmNoDelete::btAddClick() {
    const auto folder =
        Dialogs().chooseFolder("Select a folder that won't be deleted", HomeFolder());
    // Cancelling the folder chooser changes nothing.
    if (!folder) return;
    addFolder(*folder);
    changed_ = true;
    updateCount();
    // The folder just added is the one selected and in view.
    edFilter->clear();
    // Clearing the filter made every row visible, and with sorting off the new item is the last
    // row.
    QListWidgetItem* added = ListBox1->item(ListBox1->count() - 1);
    ListBox1->clearSelection();
    ListBox1->setCurrentItem(added);
    added->setSelected(true);
    ListBox1->scrollToItem(added);
}

void TfrmNoDelete::applyFilter() {
    const QString text = edFilter->text();
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem* item = ListBox1->item(i);
        // Case-insensitive substring match on the display text: the filter "bin" shows a row
        // reading "/usr/Bin/".
        const bool shown = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        // Delete acts on what is selected: never on a folder the filter hides.
        if (!shown) item->setSelected(false);
    }
}

void TfrmNoDelete::btDeleteClick() {
    // applyFilter deselects hidden rows, so this holds only rows the user can see.
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) {
        ShowErrorMessage("Select one or more folders from the list above");
        return;
    }
    if (!ConfirmOkCancel("Really delete the selected folders?")) return;
    // Deleting a QListWidgetItem also takes it out of the list widget.
    for (QListWidgetItem* item : selected) delete item;
    changed_ = true;
    updateCount();
}

void TfrmNoDelete::btBuildClick() {
    // Answering No leaves both the list and the file untouched.
    if (!ConfirmYesNo("Quillon will now scan the installed software for references to folders.  It may "
                      "take a few minutes.  Continue? "))
        return;
    // The old rows are dropped before the scan; the scan's result replaces them entirely.
    ListBox1->clear();
    lbTitle->setText("Building List ... standby");
    btBuild->setEnabled(false);
    btClose->setEnabled(false);
    btAdd->setEnabled(false);
    btDelete->setEnabled(false);
    building_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With sorting on, each batch of rows lands in order as it arrives; sorting is switched off
    // afterwards so later additions append at the end, which btAddClick relies on.
    ListBox1->setSortingEnabled(true);
    lbCount->clear();
    // Paints the busy state now, before the scan starts.
    repaint();

    // The walk runs on a worker; the folders it finds cross under a lock and
    // join the list at the window's turns.
    std::mutex mutex;
    // Filled by the walk's callback under mutex and emptied by takeFound.
    std::vector<std::string> found;
    std::atomic<bool> stop{false};
    // Swapping under the lock keeps the lock held only briefly; the rows are then added on this
    // thread, after the lock is released.
    const auto takeFound = [&] {
        std::vector<std::string> taken;
        {
            const std::lock_guard lock(mutex);
            taken.swap(found);
        }
        for (const std::string& folder : taken) addFolder(folder);
    };
    // The first callable does the walk, takeFound is handed over for the turns, and the third sets
    // stop.
    RunWhileServing(
        [&] {
            WalkSoftwareReferences([&](const std::string& folder) {
                const std::lock_guard lock(mutex);
                found.push_back(folder);
                // Once stop is set, returning false tells the walk to end early.
                return !stop.load(std::memory_order_relaxed);
            });
        },
        takeFound, [&] { stop.store(true); });
    // Picks up any folders found after the last turn.
    takeFound();

    ListBox1->setSortingEnabled(false);
    updateCount();
    QApplication::restoreOverrideCursor();
    building_ = false;
    btBuild->setEnabled(true);
    btClose->setEnabled(true);
    btAdd->setEnabled(true);
    btDelete->setEnabled(true);
    lbTitle->setText(kTitle);
    // Marks the rebuilt list for writing at close, even when it came back empty.
    changed_ = true;
    // Runs after the rows are final, since an empty list records kNotRecorded instead of a time.
    recordBuildTime();
}

void TfrmNoDelete::recordBuildTime() {
    // A build that found nothing stores kNotRecorded rather than a time.
    const QString when = ListBox1->count() == 0 ? QString(kNotRecorded) : LongDateTimeText(Now());
    lblWhen->setText(when);
    lblToday->setText(LongDateText(Now()));
    // Stored as UTF-8 text, which FormShow reads back with fromUtf8.
    SettingsStore::Main().writeString("Folders", "When", when.toStdString());
}

void TfrmNoDelete::WriteOutToDisk() {
    // When nothing was edited since the last load or write, the file is left as it is.
    if (!changed_) return;
    const std::string file = ProtectedFolderList::ListFile();
    // WriteFolderListFile removes the file when the list is empty.
    if (!WriteFolderListFile(file, folders()))
        ShowErrorMessage(QString("Unable to write to %1").arg(DisplayPath(file)));
    changed_ = false;
}

void TfrmNoDelete::btCloseClick() { close(); }

void TfrmNoDelete::reject() {
    // Esc and the title bar close the window the same way Close does.
    if (building_) return;
    // close() goes through closeEvent, which saves.
    close();
}

void TfrmNoDelete::closeEvent(QCloseEvent* event) {
    // While a scan runs, closing is refused, so the window and its rows stay in place for the scan
    // to fill.
    if (building_) {
        event->ignore();
        return;
    }
    WriteOutToDisk();
    event->accept();
    // done(Accepted) makes any exec() return Accepted, whichever way the window was closed.
    QDialog::done(QDialog::Accepted);
}

} // namespace quillon
