/*
 * Implements the folder list that the archive windows share, the link between a drive selector and
 * that list, and the dialog that picks where an archive is restored. FolderListBox keeps a byte
 * path for each row in paths_, in row order. setFolder stores the folder, rebuilds the rows and
 * then emits folderChanged; both the drive selector and the dialog's DirLabel follow that signal.
 * TfrmZipDirectory works out the archive's original root when it is first shown, so setArchive
 * must be called before the dialog is shown. OK accepts at once at that root and asks the user
 * first anywhere else.
 */
#include "removal/frmZipDirectory.h"
#include "platform/drives.h"
#include "platform/listing.h"
#include "platform/paths.h"
#include "removal/archive.h"
#include "removal/frmGetFolderName.h"
#include "shell/dialogs.h"
#include "shell/handlers.h"
#include "shell/routines.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace quillon {

FolderListBox::FolderListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // An item that is already the open folder is not opened again, so activating that row neither
    // rebuilds the list nor emits folderChanged.
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const std::string path = pathOf(item);
        if (!path.empty() && path != folder_) setFolder(path);
    });
}

std::string FolderListBox::pathOf(const QListWidgetItem* item) const {
    // A null item, or a row with no path stored for it, gives an empty string.
    const int at = item ? row(item) : -1;
    return at >= 0 && static_cast<size_t>(at) < paths_.size() ? paths_[static_cast<size_t>(at)]
                                                               : std::string();
}

QListWidgetItem* FolderListBox::itemFor(const std::string& path) const {
    // Linear search: the first row whose path matches exactly is returned, and nullptr when no row
    // has this path.
    const auto found = std::find(paths_.begin(), paths_.end(), path);
    return found == paths_.end() ? nullptr : item(static_cast<int>(found - paths_.begin()));
}

void FolderListBox::addFolderRow(const QIcon& icon, const QString& text, int depth,
                                 const std::string& path) {
    // The path is stored before the item is added, so index i of paths_ always matches row i.
    paths_.push_back(path);
    // Each depth level indents by three spaces; for example, depth 2 puts six spaces before the
    // name.
    addItem(new QListWidgetItem(icon, QString(depth * 3, QChar(' ')) + text));
}

void FolderListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QListWidgetItem* row = currentItem()) emit itemActivated(row);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// folder_ is set before refresh because refresh reads it, and the signal comes last, so listeners
// find the new rows already in place.
void FolderListBox::setFolder(const std::string& folder) {
    folder_ = LexicalNormalise(folder);
    refresh();
    emit folderChanged();
}

void FolderListBox::refresh() {
    // Rows and paths are cleared together to keep them in step.
    clear();
    paths_.clear();
    // The rows above the open folder start at its drive root; a folder on no
    // drive of the table shows its whole path from "/".
    const Drive* drive = DriveTable::ForPath(folder_);
    std::string top = drive ? drive->root : std::string("/");
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

    addFolderRow(open, DisplayPath(top), 0, top);
    int depth = 0;
    std::string path = top;
    size_t pos = top.size();
    // Worked example: with top "/" and folder_ "/a/b", pos starts at 1, "a" ends at 2, then the
    // slash is skipped, "b" runs from 3 to 4, and each part becomes an open-folder row one level
    // deeper.
    while (pos < folder_.size()) {
        if (folder_[pos] == '/') ++pos;
        const size_t end = std::min(folder_.find('/', pos), folder_.size());
        // An empty part stops the walk instead of adding a nameless row.
        if (end == pos) break;
        const std::string name = folder_.substr(pos, end - pos);
        path = JoinPath(path, name);
        addFolderRow(open, DisplayPath(name), ++depth, path);
        pos = end;
    }
    // The open folder is the last ancestor row, so it is made current before the sub-folder rows
    // are added below it.
    setCurrentRow(count() - 1);
    for (const std::string& name : ListSubFolders(folder_))
        addFolderRow(closed, DisplayPath(name), depth + 1, JoinPath(folder_, name));
}

void LinkDriveSelector(QComboBox* drives, FolderListBox* folders) {
    {
        // Blocked so that clearing and refilling the selector does not fire currentIndexChanged,
        // which would open a drive root.
        const QSignalBlocker quiet(drives);
        drives->clear();
        for (const Drive& drive : DriveTable::All())
            drives->addItem(DriveRowText(drive), QChar(drive.letter));
    }
    // Selects the row whose data is the drive letter of the list's folder, or no row (-1) when
    // that folder is on no drive. It is blocked so the selection does not open the drive's root.
    const auto showDrive = [drives, folders] {
        const Drive* drive = DriveTable::ForPath(folders->folder());
        const QSignalBlocker quiet(drives);
        drives->setCurrentIndex(drive ? drives->findData(QChar(drive->letter)) : -1);
    };
    QObject::connect(folders, &FolderListBox::folderChanged, drives, showDrive);
    QObject::connect(drives, &QComboBox::currentIndexChanged, folders,
                     [drives, folders, showDrive](int index) {
                         const QVariant letter = drives->itemData(index);
                         // An index of -1 gives an invalid QVariant, so no drive is found and the
                         // selector simply shows the list's drive again.
                         const Drive* drive =
                             letter.isValid() ? DriveTable::ByLetter(
                                                    static_cast<char>(letter.toChar().unicode()))
                                              : nullptr;
                         // A drive that is not there keeps the list where it was.
                         if (drive && FolderExists(drive->root))
                             folders->setFolder(drive->root);
                         else
                             showDrive();
                     });
    // Brings the selector into line with whatever folder the list holds at link time.
    showDrive();
}

TfrmZipDirectory::TfrmZipDirectory(QWidget* parent) : QDialog(parent) {
    setObjectName("frmZipDirectory");
    setWindowTitle("Destination folder");

    auto* lbAllFiles = new QLabel("All files within the selected archive zip file ", this);
    lblZip = new QLabel(this);
    lblZip->setObjectName("lblZip");
    auto* lbRestoredInto = new QLabel("Will be restored into the following folder:", this);
    DirLabel = new QLabel(this);
    DirLabel->setObjectName("DirLabel");
    QFont bold = DirLabel->font();
    bold.setBold(true);
    DirLabel->setFont(bold);
    lblZip->setFont(bold);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DLB = new FolderListBox(this);
    DLB->setAccessibleName("Folders");
    DLB->setObjectName("DLB");

    auto* lbNote1 = new QLabel("All files contained in the selected zip file will be extracted "
                               "into the folder that you pick on the left. ",
                               this);
    lbNote1->setWordWrap(true);
    auto* lbNote2 = new QLabel("It is recommended that you select the ROOT folder of the drive "
                               "that matches the name of the archive to restore the files into "
                               "their original places.",
                               this);
    lbNote2->setWordWrap(true);

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button3 = new QPushButton("&Create sub-folder...", this);
    Button3->setObjectName("Button3");

    OnClick(Button1, this, &TfrmZipDirectory::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    OnClick(Button3, this, &TfrmZipDirectory::Button3Click);
    // Going through the signal keeps the label in step with every change, whether it comes from a
    // row, a drive or a new sub-folder.
    connect(DLB, &FolderListBox::folderChanged, this,
            [this] { DirLabel->setText(DisplayPath(DLB->folder())); });
    LinkDriveSelector(DriveComboBox1, DLB);

    auto* left = new QVBoxLayout;
    left->addWidget(DriveComboBox1);
    left->addWidget(DLB, 1);
    left->addWidget(Button3);
    auto* right = new QVBoxLayout;
    right->addWidget(lbNote1);
    right->addWidget(lbNote2);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    right->addLayout(buttons);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbAllFiles);
    layout->addWidget(lblZip);
    layout->addWidget(lbRestoredInto);
    layout->addWidget(DirLabel);
    layout->addLayout(middle, 1);
    resize(560, 400);
}

const std::string& TfrmZipDirectory::folder() const {
    return DLB->folder();
}

void TfrmZipDirectory::setArchive(const std::string& archivePath) {
    archive_ = archivePath;
    lblZip->setText(DisplayPath(archivePath));
}

void TfrmZipDirectory::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The start folder is chosen only on the first show, so showing the dialog again keeps the
    // user's folder.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmZipDirectory::FormShow() {
    originalRoot_ = OriginalRootOf(archive_);
    // Normalised the same way setFolder normalises, so the exact string comparison in Button1Click
    // can match.
    if (originalRoot_) originalRoot_ = LexicalNormalise(*originalRoot_);
    // Without a known drive the root of the current drive is proposed, as a
    // bare "\" would have been.
    std::string start;
    // Fallback order: the original root if it exists, then the current drive's root if it exists,
    // then "/".
    if (originalRoot_ && FolderExists(*originalRoot_)) {
        start = *originalRoot_;
    } else {
        const Drive* current = DriveTable::ByLetter(DriveTable::CurrentLetter());
        start = current && FolderExists(current->root) ? current->root : std::string("/");
    }
    DLB->setFolder(start);
}

void TfrmZipDirectory::Button1Click() {
    // An exact match is required, so any other folder, including a folder inside the original
    // root, brings up the question.
    if (originalRoot_ && DLB->folder() == *originalRoot_) {
        accept();
        return;
    }
    if (ConfirmYesNo("You are not restoring into the original root folder.  The files will not "
                     "be restored to their original locations. Is this OK?"))
        accept();
}

// A folder is made to restore into it: the new folder is opened, so that
// DirLabel names it and the files go there. When it cannot be made, the
// chosen folder stays.
void TfrmZipDirectory::Button3Click() {
    TfrmGetFolderName ask(this);
    ask.setWindowTitle("Create Sub-folder");
    if (ask.exec() != QDialog::Accepted) return;
    const QString name = ask.folderName();
    // A blank name is dropped without any message.
    if (IsBlankText(name)) return;
    const std::string path = JoinPath(DLB->folder(), PathFromQt(name));
    if (!MakeFolders(path)) {
        ShowErrorMessage("Unable to create folder " + DisplayPath(path));
        // The list is rebuilt in place so it shows what the open folder holds now; the chosen
        // folder does not change.
        DLB->refresh();
        return;
    }
    DLB->setFolder(path);
}

} // namespace quillon
