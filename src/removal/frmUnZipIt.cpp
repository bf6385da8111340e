/*
 * Lets the user pick a folder, lists the archives in it that match the mask, and shows one of them
 * as a tree of its folders and files. Extracting asks for a destination and runs the extraction on
 * a worker thread, while this thread answers the worker's questions and shows its progress.
 * Several pieces of state are shared. `archives_` holds the listed names row by row, `zip_` is the
 * archive last loaded, and `extracting_` keeps loading, the buttons and Esc out of play while an
 * extraction is running. An extraction always loads the selected archive into `zip_` first and
 * works from that reader.
 */
#include "removal/frmUnZipIt.h"
#include "platform/drives.h"
#include "platform/eventpump.h"
#include "platform/listing.h"
#include "platform/paths.h"
#include "platform/zip.h"
#include "platform/zipreader.h"
#include "removal/archive.h"
#include "removal/engine.h"
#include "removal/frmPassword.h"
#include "removal/frmZipDirectory.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/launcher.h"
#include "shell/routines.h"
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <map>

namespace quillon {

namespace {

// The pattern passed to ListFiles when the archive list is filled from the current folder.
const char* const kArchiveMask = "Drive*.zip";
// The comment panel shows this text until an archive is loaded, and loading then replaces it with
// that archive's own comment.
const char* const kNoComment = "Archive zip file comments";

// Folders of the archive tree come before files, each group by name.
class OutlineItem : public QTreeWidgetItem {
public:
    OutlineItem(bool folder, const QString& text)
        : QTreeWidgetItem(QStringList{text}), folder_(folder) {}
    // A folder sorts before a file because, when the two kinds differ, the result is the left
    // item's `folder_`. Within one kind, items sort by text, ignoring case, so "Apple" comes
    // before "banana". The cast assumes every item in the tree is an OutlineItem, as fillOutline
    // makes them.
    bool operator<(const QTreeWidgetItem& other) const override {
        const bool otherFolder = static_cast<const OutlineItem&>(other).folder_;
        if (folder_ != otherFolder) return folder_;
        return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    }

private:
    bool folder_;
};

// A cursor for the span of a scope: the hourglass while working, the arrow
// again while a question waits for the user in the middle of that work.
struct ScopedCursor {
    // Override cursors stack. An arrow pushed inside a wait scope shows until its destructor pops
    // it, and the hourglass then returns.
    explicit ScopedCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~ScopedCursor() { QApplication::restoreOverrideCursor(); }
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;
};

} // namespace

// A complete extraction gets the short text. Otherwise the text starts with "extracted of files"
// and adds only the clauses whose counts are non-zero. For example, 7 of 10 with 2 failed and 1
// kept gives "Unzipped 7 of …", then the failure clause, then "… already there was kept."
QString ExtractResultText(const ExtractCounts& counts) {
    if (counts.complete()) return QStringLiteral("Files were unzipped");
    const auto count = [](uint64_t n) { return CountText(static_cast<int64_t>(n)); };
    QString text = QStringLiteral("Unzipped %1 of %2.")
                       .arg(FormatThousands(static_cast<int64_t>(counts.extracted)),
                            count(counts.files));
    if (counts.failed) text += QStringLiteral(" %1 could not be unzipped.").arg(count(counts.failed));
    if (counts.kept)
        text += QStringLiteral(" %1 already there %2 kept.")
                    .arg(count(counts.kept), counts.kept == 1 ? "was" : "were");
    // A single folder is spelled "1 folder". More are given with thousands separators.
    if (counts.foldersFailed)
        text += QStringLiteral(" %1 could not be made.")
                    .arg(counts.foldersFailed == 1
                             ? QStringLiteral("1 folder")
                             : QStringLiteral("%1 folders")
                                   .arg(FormatThousands(static_cast<int64_t>(counts.foldersFailed))));
    if (counts.cancelled) text += QStringLiteral(" The restore was cancelled.");
    return text;
}

TfrmUnZipIt::TfrmUnZipIt(std::string zipFolder, QWidget* parent)
    : QDialog(parent), zipFolder_(std::move(zipFolder)) {
    setObjectName("frmUnZipIt");
    setWindowTitle("Unzip Quillon Archive Zip Files");

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DirectoryListBox1 = new FolderListBox(this);
    DirectoryListBox1->setAccessibleName("Folders");
    DirectoryListBox1->setObjectName("DirectoryListBox1");

    auto* lbArchives = new QLabel("Archive files (double click to view)", this);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setAccessibleName("Archives");
    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The longest name the program gives an archive (its longest category,
    // a two-digit day) shows whole however small the window is.
    const QString longestName = QString::fromStdString(
        ArchiveFileName("InternetCache", 'C', EncodeDateTime(2028, 12, 28, 23, 59)));
    // The minimum width is the sample name's advance, plus the frame on both sides, plus a
    // vertical scroll bar, plus 12 pixels of margin.
    FileListBox1->setMinimumWidth(FileListBox1->fontMetrics().horizontalAdvance(longestName) +
                                  2 * FileListBox1->frameWidth() +
                                  FileListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                  12);
    auto* lbMask = new QLabel("File mask: Drive*.zip", this);

    auto* lbTitle = new QLabel("Contents of the Quillon archive zip file:", this);
    QFont bold = lbTitle->font();
    bold.setBold(true);
    lbTitle->setFont(bold);
    lblZip = new QLabel(this);
    lblZip->setObjectName("lblZip");
    Outline = new QTreeWidget(this);
    Outline->setAccessibleName("Archive contents");
    Outline->setObjectName("Outline");
    Outline->setHeaderHidden(true);
    Outline->setColumnCount(1);
    // Greyed until an archive is loaded into it.
    QPalette empty = Outline->palette();
    // Painting the base in the window colour makes the empty tree look grey. loadSelected restores
    // the default palette.
    empty.setColor(QPalette::Base, empty.color(QPalette::Window));
    Outline->setPalette(empty);
    lblCount = new QLabel("0 files", this);
    lblCount->setObjectName("lblCount");
    pnlComment = new QLabel(kNoComment, this);
    pnlComment->setObjectName("pnlComment");
    pnlComment->setFrameShape(QFrame::Panel);
    pnlComment->setFrameShadow(QFrame::Sunken);
    pnlComment->setWordWrap(true);

    btView = new QPushButton("&View files inside ZIP", this);
    btView->setObjectName("btView");
    btExtract = new QPushButton("&Extract files from ZIP", this);
    btExtract->setObjectName("btExtract");
    btClose = new QPushButton("Close", this);
    btClose->setObjectName("btClose");
    btClose->setToolTip("Close window");
    btView->setEnabled(false);
    btExtract->setEnabled(false);

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setAccessibleName("Progress");
    Gauge1->setRange(0, 100);
    Gauge1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // The timer fires once, 600 ms after FormShow starts it, and only if the archive list was
    // still empty then.
    Timer1->setInterval(600);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { GuardedCall([this] { Timer1Timer(); }); });

    OnClick(btView, this, &TfrmUnZipIt::btViewClick);
    OnClick(btExtract, this, &TfrmUnZipIt::btExtractClick);
    OnClick(btClose, this, &TfrmUnZipIt::btCloseClick);
    // The buttons follow the list's selection however it was made: a click,
    // the keyboard, an assistive technology's action or the program itself.
    connect(FileListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { FileListBox1Change(); });
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this,
            [this] { GuardedCall([this] { btViewClick(); }); });
    // Every change of folder lists that folder's archives again.
    connect(DirectoryListBox1, &FolderListBox::folderChanged, this, [this] { fillArchiveList(); });
    LinkDriveSelector(DriveComboBox1, DirectoryListBox1);

    auto* folders = new QVBoxLayout;
    folders->addWidget(DriveComboBox1);
    folders->addWidget(DirectoryListBox1, 1);
    auto* archives = new QVBoxLayout;
    archives->addWidget(lbArchives);
    archives->addWidget(FileListBox1, 1);
    archives->addWidget(lbMask);
    archives->addWidget(btView);
    archives->addWidget(btExtract);
    auto* contents = new QVBoxLayout;
    contents->addWidget(lbTitle);
    contents->addWidget(lblZip);
    contents->addWidget(Outline, 1);
    contents->addWidget(lblCount);
    contents->addWidget(pnlComment);
    auto* panes = new QHBoxLayout;
    panes->addLayout(folders, 1);
    panes->addLayout(archives, 1);
    panes->addLayout(contents, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Gauge1, 1);
    bottom->addStretch();
    bottom->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(bottom);
    resize(760, 460);
}

TfrmUnZipIt::~TfrmUnZipIt() = default;

void TfrmUnZipIt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // `shown_` makes the setup run on the first show only, not again when the window is hidden and
    // shown.
    if (!shown_) {
        shown_ = true;
        GuardedCall([this] { FormShow(); });
    }
}

void TfrmUnZipIt::FormShow() {
    std::string start = zipFolder_;
    // If the stored folder is empty or no longer exists, the start is drive C's root when that
    // exists, and otherwise "/".
    if (start.empty() || !FolderExists(start)) {
        const Drive* c = DriveTable::ByLetter('C');
        start = c && FolderExists(c->root) ? c->root : std::string("/");
    }
    DirectoryListBox1->setFolder(start);
    // The no-archives notice is only scheduled when no archive is listed once the start folder is
    // set.
    if (FileListBox1->count() == 0) Timer1->start();
}

void TfrmUnZipIt::Timer1Timer() {
    Timer1->stop();
    ShowInfoMessage("It appears that there are no archive zip files in this folder for Quillon "
                    "to unzip.  \n\nNote that Quillon can only unzip those files that have been "
                    "originally zipped by Quillon.  It should not be used to unzip other non "
                    "Quillon zip files.");
}

void TfrmUnZipIt::fillArchiveList() {
    // The full path selected before the refill is captured first, so the same archive is selected
    // again if it is still listed. A different folder therefore loses the selection.
    const std::string keep = selectedArchive();
    FileListBox1->clear();
    const std::string folder = DirectoryListBox1->folder();
    // `archives_` lines up with the list rows, and selectedArchive relies on that to map a row to
    // a name.
    archives_ = ListFiles(folder, kArchiveMask);
    for (const std::string& name : archives_) {
        auto* item = new QListWidgetItem(DisplayPath(name), FileListBox1);
        if (JoinPath(folder, name) == keep) FileListBox1->setCurrentItem(item);
    }
    // Called directly so the buttons are also right when the selection did not change, for example
    // an empty list before and after.
    FileListBox1Change();
}

std::string TfrmUnZipIt::selectedArchive() const {
    // The selected row, which need not be the current one: an assistive
    // technology selects a row without moving the focus to it.
    const QModelIndexList selected = FileListBox1->selectionModel()->selectedRows();
    if (selected.isEmpty()) return {};
    const int row = selected.first().row();
    // A row beyond `archives_` gives an empty path, the same as no selection.
    if (row < 0 || static_cast<size_t>(row) >= archives_.size()) return {};
    return JoinPath(DirectoryListBox1->folder(), archives_[static_cast<size_t>(row)]);
}

void TfrmUnZipIt::FileListBox1Change() {
    // While extracting, the buttons stay disabled whatever the selection does.
    if (extracting_) return;
    btExtract->setEnabled(!selectedArchive().empty());
    btView->setEnabled(btExtract->isEnabled());
}

// Whether the selected archive is the one in the tree afterwards. A file that
// cannot be read as an archive is not loaded (`error` says why); the archive
// loaded before stays.
bool TfrmUnZipIt::loadSelected(std::string* error) {
    // The archive being extracted must stay while the extraction lets events through.
    if (extracting_) return false;
    // An empty path means nothing is selected. The tree then keeps what it had, and the call
    // returns false.
    const std::string path = selectedArchive();
    if (path.empty()) return false;
    ScopedCursor busy(Qt::WaitCursor);
    std::unique_ptr<ZipReader> opened = ZipReader::Open(path, error);
    // `zip_` is only replaced once a reader has opened, so a failed open leaves the earlier
    // archive and its tree untouched.
    if (!opened) return false;
    zip_ = std::move(opened);
    Outline->setPalette(QPalette());
    fillOutline();
    lblZip->setText(DisplayPath(zip_->path()));
    // Entries marked as directories are left out, so the count covers files only.
    const auto files = std::count_if(zip_->items().begin(), zip_->items().end(),
                                     [](const ZipItem& item) { return !item.directory; });
    lblCount->setText(QString::number(files) + " files");
    pnlComment->setText(QString::fromUtf8(zip_->comment()));
    return true;
}

void TfrmUnZipIt::fillOutline() {
    Outline->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    std::map<std::string, QTreeWidgetItem*> folders;
    // The node of a stored folder ("home/ann"), made with its parents when missing.
    const auto folderNode = [&](const std::vector<std::string>& parts, size_t count) {
        QTreeWidgetItem* parent = nullptr;
        std::string prefix;
        for (size_t i = 0; i < count; ++i) {
            prefix += parts[i];
            prefix += '/';
            auto found = folders.find(prefix);
            if (found == folders.end()) {
                auto* node = new OutlineItem(true, DisplayPath(parts[i]));
                node->setIcon(0, folderIcon);
                if (parent)
                    parent->addChild(node);
                else
                    Outline->addTopLevelItem(node);
                found = folders.emplace(prefix, node).first;
            }
            parent = found->second;
        }
        return parent;
    };
    for (const ZipItem& item : zip_->items()) {
        std::vector<std::string> parts;
        size_t pos = 0;
        // The name is split on '/', and empty pieces are dropped. "dir/f.txt" yields "dir" (pos
        // becomes 4) and then "f.txt", because find returns npos and min turns it into the size.
        // "a//b/" yields {"a","b"}.
        while (pos <= item.name.size()) {
            const size_t end = std::min(item.name.find('/', pos), item.name.size());
            if (end > pos) parts.push_back(item.name.substr(pos, end - pos));
            pos = end + 1;
        }
        // A name made only of slashes has no parts and gets no node.
        if (parts.empty()) continue;
        if (item.directory) {
            // A directory entry makes its node even when no file lies inside it.
            folderNode(parts, parts.size());
            continue;
        }
        // A file hangs under the folder made from all its parts but the last.
        QTreeWidgetItem* parent = folderNode(parts, parts.size() - 1);
        auto* leaf = new OutlineItem(false, DisplayPath(parts.back()));
        leaf->setIcon(0, fileIcon);
        if (parent)
            parent->addChild(leaf);
        else
            Outline->addTopLevelItem(leaf);
    }
    // The sort uses OutlineItem's order at every level: folders first, then files, each by name.
    Outline->sortItems(0, Qt::AscendingOrder);
}

// Viewing passes over a file that is not a readable archive in silence: the
// tree keeps what it showed.
void TfrmUnZipIt::btViewClick() {
    (void)loadSelected(nullptr);
}

void TfrmUnZipIt::btExtractClick() {
    // Nothing is restored from a file that cannot be read as an archive, and
    // the user is told so rather than left wondering.
    const std::string selected = selectedArchive();
    // With nothing selected, the button does nothing, without a message.
    if (selected.empty()) return;
    std::string error;
    if (!loadSelected(&error)) {
        ShowErrorMessage("Cannot read the archive zip file " + DisplayPath(selected) + "\n\n" +
                         QString::fromUtf8(error));
        return;
    }
    std::string base;
    {
        // The destination dialog lives in this block and is gone before the extraction starts.
        // Cancelling it leaves the archive loaded in the tree.
        TfrmZipDirectory destination(this);
        destination.setArchive(zip_->path());
        if (destination.exec() != QDialog::Accepted) return;
        base = destination.folder();
    }

    // The extraction runs on a worker; its questions and failures are asked
    // and told on this thread, the worker waiting for the answer.
    WindowCalls calls;
    // -1 means "no new value". The worker stores the latest percent, and the UI side takes it with
    // exchange, so each value is applied at most once.
    std::atomic<int> percentNow{-1};
    bool replaceAll = false;
    ExtractCallbacks callbacks;
    callbacks.progress = [&percentNow](int percent) {
        percentNow.store(percent, std::memory_order_relaxed);
    };
    // The password dialog runs on this thread through `calls`, and the worker waits for the
    // answer. The arrow cursor replaces the hourglass while the user types.
    callbacks.password = [this, &calls](const ZipItem& item) {
        std::optional<std::string> password;
        calls.call([&] {
            ScopedCursor asking(Qt::ArrowCursor);
            password = TfrmPassword::Ask(this, item.name);
        });
        return password;
    };
    // `replaceAll` is read and set only inside this callback. After one "Yes to all", every later
    // existing file is replaced without asking. Any button other than Yes, Yes to all or Cancel
    // counts as No.
    callbacks.overwrite = [&replaceAll, &calls](const std::string& path) {
        if (replaceAll) return OverwriteAnswer::YesToAll;
        DialogButton answer = DialogButton::Cancel;
        calls.call([&] {
            ScopedCursor asking(Qt::ArrowCursor);
            answer = Dialogs().question(
                MessageKind::Question,
                "The file \"" + DisplayPath(path) + "\" already exists.  Replace it?",
                {DialogButton::Yes, DialogButton::No, DialogButton::YesToAll,
                 DialogButton::Cancel},
                DialogButton::No);
        });
        switch (answer) {
        case DialogButton::Yes: return OverwriteAnswer::Yes;
        case DialogButton::YesToAll: replaceAll = true; return OverwriteAnswer::YesToAll;
        case DialogButton::Cancel: return OverwriteAnswer::Cancel;
        default: return OverwriteAnswer::No;
        }
    };
    // Failures are shown on this thread, one item at a time, while the worker waits.
    callbacks.failure = [this, &calls](const ZipItem& item, const std::string& message) {
        calls.call([&] { itemFailed(item, message); });
    };

    ExtractCounts counts;
    {
        ScopedCursor busy(Qt::WaitCursor);
        // Pending events run during the extraction; the buttons must not start another.
        extracting_ = true;
        btView->setEnabled(false);
        btExtract->setEnabled(false);
        btClose->setEnabled(false);
        // The first function does the extraction on the worker. The second applies the latest
        // percent to the gauge and hides it at 100. The counts are filled in whether the run
        // finishes, fails or is cancelled.
        RunWhileServing(
            [&] { (void)zip_->extractAll(base, callbacks, &counts); },
            [&] {
                const int percent = percentNow.exchange(-1, std::memory_order_relaxed);
                if (percent < 0) return;
                Gauge1->setValue(std::clamp(percent, 0, 100));
                Gauge1->setVisible(percent < 100);
            },
            {}, &calls);
        // Once the extraction has ended, the gauge is hidden and Close is re-enabled.
        Gauge1->hide();
        extracting_ = false;
        btClose->setEnabled(true);
        // Refilling picks up files the extraction may have written into the listed folder. Through
        // FileListBox1Change, it also re-enables View and Extract for the selection that is kept.
        fillArchiveList();
    }
    // The closing message says what really happened: a restore with failed,
    // kept or untouched items is never reported as done.
    ShowInfoMessage(ExtractResultText(counts));
}

// The engine's duplicate-name error belongs to adding items; extraction never
// meets it (a name stored twice comes back as a file that already exists), so
// no duplicate-name warning is asked here.
void TfrmUnZipIt::itemFailed(const ZipItem& item, const std::string& message) {
    // The arrow shows over the extraction's hourglass while the messages wait for the user.
    ScopedCursor asking(Qt::ArrowCursor);
    ShowInfoMessage("Cannot extract " + DisplayPath(item.name) + " from " +
                    DisplayPath(zip_->path()));
    // The engine's own message, when there is one, follows as a second notice.
    if (!message.empty()) ShowInfoMessage(QString::fromUtf8(message));
}

void TfrmUnZipIt::btCloseClick() { close(); }

void TfrmUnZipIt::reject() {
    // Esc and the title bar are ignored while an extraction runs, because the worker still uses
    // `zip_`.
    if (!extracting_) QDialog::reject();
}

void OpenUnzipWindow(QWidget* launcher) {
    // The window opens modally at the stored archive folder and is destroyed when exec returns.
    TfrmUnZipIt window(ArchiveFolderSetting(), launcher);
    window.exec();
}

} // namespace quillon
