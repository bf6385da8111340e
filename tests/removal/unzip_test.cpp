/*
 * Exercises the unzip window, its destination-folder dialog, the sub-folder name prompt and the
 * password dialog through their widgets. The TestWorld maps drives C and D to folders c and d, and
 * the archive folder setting points at c/backup. A test builds archives there, opens the window
 * with showWindow, selects a row and presses View or Extract. Modal windows are answered by
 * handlers registered beforehand with whenModalOpens. ScriptedDialogs lists, in order, the
 * expected messages and questions and the answers to give. The checks then read the restored files
 * back from disk.
 */
#include "platform/paths.h"
#include "platform/zip.h"
#include "platform/zipreader.h"
#include "removal/frmGetFolderName.h"
#include "removal/frmPassword.h"
#include "removal/frmUnZipIt.h"
#include "removal/frmZipDirectory.h"
#include "shell/launcher.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include "support/accessibility.h"
#include "support/archives.h"
#include "support/listing.h"
#include "support/modal.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace quillon {
namespace {

using test::Child;
using test::click;
using test::clickItem;
using test::doubleClickItem;
using test::whenModalOpens;

// Texts the window shows, given to ScriptedDialogs as expected messages and questions; kRefused is
// the reason that follows each refused item name.
const QString kNoArchives =
    "It appears that there are no archive zip files in this folder for Quillon to unzip.  \n\n"
    "Note that Quillon can only unzip those files that have been originally zipped by Quillon.  "
    "It should not be used to unzip other non Quillon zip files.";
const QString kNotOriginalRoot =
    "You are not restoring into the original root folder.  The files will not be restored to "
    "their original locations. Is this OK?";
const QString kUnzipped = "Files were unzipped";
const QString kRefused = "Refused: the name is absolute or leads outside the destination folder";

// "etc{z.conf} home{ann{x.txt y.txt}}": the tree's texts with each folder's children.
QString outlineText(const QTreeWidgetItem* parent) {
    QStringList parts;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* child = parent->child(i);
        // A folder with children is written as name{...}; a childless item, whether a file or an
        // empty folder, is written as its name alone, which is why the folder entry "empty" shows
        // as plain "empty".
        parts << (child->childCount() ? child->text(0) + "{" + outlineText(child) + "}"
                                      : child->text(0));
    }
    // Siblings are joined by single spaces in the tree's own order, so the string also checks how
    // the window sorts.
    return parts.join(' ');
}
// Starts from the invisible root, so the top-level items form the first level of the outline.
QString outlineText(QTreeWidget* tree) { return outlineText(tree->invisibleRootItem()); }

// The unzip window and its controls.
struct UnzipWindow {
    // window is declared before the widget pointers, and members are initialised in declaration
    // order, so window.get() is already set when each Child lookup runs. Moving the field below
    // them would make those lookups use an empty pointer.
    explicit UnzipWindow(std::unique_ptr<TfrmUnZipIt> w)
        : window(std::move(w)), DriveComboBox1(Child<QComboBox>(window.get(), "DriveComboBox1")),
          DirectoryListBox1(Child<FolderListBox>(window.get(), "DirectoryListBox1")),
          FileListBox1(Child<QListWidget>(window.get(), "FileListBox1")),
          lblZip(Child<QLabel>(window.get(), "lblZip")),
          Outline(Child<QTreeWidget>(window.get(), "Outline")),
          lblCount(Child<QLabel>(window.get(), "lblCount")),
          pnlComment(Child<QLabel>(window.get(), "pnlComment")),
          btView(Child<QPushButton>(window.get(), "btView")),
          btExtract(Child<QPushButton>(window.get(), "btExtract")),
          Gauge1(Child<QProgressBar>(window.get(), "Gauge1")),
          Timer1(Child<QTimer>(window.get(), "Timer1")) {}
    // Lets tests write window->show() or window->archiveNames() on the owned TfrmUnZipIt.
    TfrmUnZipIt* operator->() const { return window.get(); }
    TfrmUnZipIt* get() const { return window.get(); }
    // The archive list's row of an archive name (bytes); nullptr when not listed.
    QListWidgetItem* archiveRow(const std::string& name) const {
        // The row is found by the name's index in archiveNames, so this relies on FileListBox1
        // holding one row per name in the same order. Names are compared as bytes, which lets a
        // name that is not valid UTF-8 be found.
        const std::vector<std::string>& names = window->archiveNames();
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? nullptr
                                    : FileListBox1->item(static_cast<int>(found - names.begin()));
    }

    std::unique_ptr<TfrmUnZipIt> window;
    QComboBox* DriveComboBox1;
    FolderListBox* DirectoryListBox1;
    QListWidget* FileListBox1;
    QLabel* lblZip;
    QTreeWidget* Outline;
    QLabel* lblCount;
    QLabel* pnlComment;
    QPushButton* btView;
    QPushButton* btExtract;
    QProgressBar* Gauge1;
    QTimer* Timer1;
};

// The destination dialog's controls.
struct Destination {
    // Cheap enough to build anew at each use, as the tests do with Destination(d); it holds
    // pointers into the dialog and owns nothing.
    explicit Destination(const TfrmZipDirectory* d)
        : lblZip(Child<QLabel>(d, "lblZip")), DirLabel(Child<QLabel>(d, "DirLabel")),
          DriveComboBox1(Child<QComboBox>(d, "DriveComboBox1")),
          DLB(Child<FolderListBox>(d, "DLB")), Button1(Child<QPushButton>(d, "Button1")),
          Button2(Child<QPushButton>(d, "Button2")), Button3(Child<QPushButton>(d, "Button3")) {}
    QLabel* lblZip;
    QLabel* DirLabel;
    QComboBox* DriveComboBox1;
    FolderListBox* DLB;
    QPushButton* Button1; // OK
    QPushButton* Button2; // Cancel
    QPushButton* Button3; // Create sub-folder
};

class UnzipTest : public ::testing::Test {
protected:
    UnzipTest() {
        // Drive letters, drive selectors and original roots in the tests all resolve through this
        // map: C to the world's folder c, D to d.
        world.setDrives({{'C', "c"}, {'D', "d"}});
        cRoot = world.path("c");
        dRoot = world.path("d");
        backups = world.makeFolder("c/backup");
        // The launcher opens the window at this setting's folder, as
        // OpenedFromTheLauncherAndClosedWithEscape checks.
        SettingsStore::Main().writeString("ZipFile", "Path", backups);
    }
    ~UnzipTest() override {
        // The password hook is static, and the encryption test's hook captures locals by
        // reference, so it is cleared before those locals are gone.
        TfrmPassword::AnswerForTesting = nullptr;
        while (QWidget* w = QApplication::activeModalWidget()) w->close();
    }

    // An archive in the backup folder made by our own writer, each item
    // stored under its name with the given contents.
    std::string makeArchive(const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& items,
                            const std::string& comment = {}) {
        // If the writer cannot open the path, the failure is recorded and the path is still
        // returned, so the test fails where it uses the archive.
        const std::string path = JoinPath(backups, name);
        std::string error;
        auto writer = ZipWriter::Open(path, &error);
        EXPECT_TRUE(writer) << error;
        if (!writer) return path;
        writer->setComment(comment);
        for (const auto& [stored, contents] : items) {
            // Each item's source is a fresh file numbered by sources_, so items never share a
            // source file.
            const std::string source =
                world.writeFile("sources/" + std::to_string(sources_++), contents);
            EXPECT_TRUE(writer->add(source, stored, &error)) << error;
        }
        EXPECT_TRUE(writer->commit(nullptr, &error)) << error;
        return path;
    }

    UnzipWindow showWindow() {
        // The window is opened on the backup folder directly, not through the settings.
        UnzipWindow window(std::make_unique<TfrmUnZipIt>(backups));
        window->show();
        // Waiting until the window is exposed lets clicks and key presses reach shown widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    void selectArchive(UnzipWindow& window, const std::string& name) {
        clickItem(window.FileListBox1, window.archiveRow(name));
    }

    // Extract on the selected archive; `inDialog` acts in the destination dialog.
    void extract(UnzipWindow& window, std::function<void(TfrmZipDirectory*)> inDialog) {
        // The handler is registered before the click because Extract opens the destination dialog
        // modally, and the click returns only after that dialog closes.
        whenModalOpens<TfrmZipDirectory>(std::move(inDialog));
        click(window.btExtract);
    }

    // Extract on the selected archive when no destination may be asked for.
    void extractExpectingNoDestination(UnzipWindow& window) {
        // A zero-delay timer fires once an event loop runs, which happens inside any modal window
        // Extract opens. It then records a failure and closes that window, so the test cannot
        // hang. The unreadable-archive test expects an Error message here, so a scripted message
        // does not count as an opened window.
        QTimer::singleShot(0, [] {
            if (QWidget* opened = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a window opened";
                opened->close();
            }
        });
        click(window.btExtract);
        // Nothing may be left open afterwards either.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    std::string read(const std::string& path) { return world.readFile(path); }

    test::TestWorld world;
    std::string cRoot, dRoot, backups;

private:
    // Numbers makeArchive's source files; it only counts up, so names stay unique within a test.
    int sources_ = 0;
};

TEST_F(UnzipTest, ListsOnlyQuillonArchivesOfTheChosenFolder) {
    const std::string odd = "Drive-C-\xff.zip"; // not valid UTF-8
    makeArchive("Drive-C-TempClean08Dec262142.zip", {{"a.txt", "a"}});
    // Its contents are not a zip archive, yet it is listed: the list is built from names without
    // reading the files.
    world.writeFile("c/backup/" + odd, "not read until chosen");
    // A lower-case prefix and an upper-case extension still match.
    world.writeFile("c/backup/drive-d-x.ZIP", "");
    // A zip without the Drive- prefix is not listed.
    makeArchive("other.zip", {{"a.txt", "a"}});
    world.writeFile("c/backup/Drive-C-notes.txt", "");
    // A folder with an archive-like name is not an archive, but it does appear in the folder list.
    world.makeFolder("c/backup/Drive-folder.zip");
    // A link to a listed archive is left out of the archive list.
    ASSERT_EQ(symlink("Drive-C-TempClean08Dec262142.zip", (backups + "/Drive-link.zip").c_str()), 0);
    world.makeFolder("c/backup/older");
    world.makeFolder("c/backup/Zeta");
    world.makeFolder("c/backup/.hidden");
    ASSERT_EQ(symlink("older", (backups + "/link-to-older").c_str()), 0);

    test::ScriptedDialogs none;
    auto window = showWindow();
    EXPECT_EQ(window->windowTitle(), "Unzip Quillon Archive Zip Files");
    EXPECT_EQ(window.DirectoryListBox1->folder(), backups);
    EXPECT_EQ(window.DriveComboBox1->currentData().toChar(), QChar('C'));
    // Sorted without regard to case: both Drive-C- names come before drive-d-x.ZIP, since c comes
    // before d.
    EXPECT_EQ(window->archiveNames(),
              (std::vector<std::string>{"Drive-C-TempClean08Dec262142.zip", odd, "drive-d-x.ZIP"}));
    // The folder list: the path down from the drive root, then the visible
    // sub-folders, links left out, without regard to case.
    EXPECT_EQ(window.DirectoryListBox1->rowPaths(),
              (std::vector<std::string>{cRoot, backups, backups + "/Drive-folder.zip",
                                        backups + "/older", backups + "/Zeta"}));
    // Archives were found, so no delayed note is pending.
    EXPECT_FALSE(window.Timer1->isActive());
    // Nothing is loaded yet, so the count, comment and path labels show their defaults.
    EXPECT_EQ(window.lblCount->text(), "0 files");
    EXPECT_EQ(window.pnlComment->text(), "Archive zip file comments");
    EXPECT_EQ(window.lblZip->text(), "");
    EXPECT_FALSE(window.btView->isEnabled());
    EXPECT_FALSE(window.btExtract->isEnabled());

    // Selecting alone enables View and Extract; selectedArchive is the full path.
    selectArchive(window, odd);
    EXPECT_EQ(window->selectedArchive(), backups + "/" + odd);
    EXPECT_TRUE(window.btView->isEnabled());
    EXPECT_TRUE(window.btExtract->isEnabled());

    // Opening another folder lists its archives and drops the selection; no
    // delayed message for a folder opened later.
    doubleClickItem(window.DirectoryListBox1,
                    window.DirectoryListBox1->itemFor(backups + "/older"));
    EXPECT_EQ(window.DirectoryListBox1->folder(), backups + "/older");
    EXPECT_EQ(window.FileListBox1->count(), 0);
    EXPECT_FALSE(window.btView->isEnabled());
    EXPECT_FALSE(window.btExtract->isEnabled());
    EXPECT_FALSE(window.Timer1->isActive());

    // Picking drive D opens its root.
    window.DriveComboBox1->setCurrentIndex(window.DriveComboBox1->findData(QChar('D')));
    EXPECT_EQ(window.DirectoryListBox1->folder(), dRoot);
}

// View and Extract follow the archive list's selection however it was made:
// a screen reader's action or the program selects a row without a click.
TEST_F(UnzipTest, ViewAndExtractFollowTheSelectionHoweverItIsMade) {
    const std::string first = makeArchive("Drive-C-1.zip", {{"a.txt", "a"}});
    const std::string second = makeArchive("Drive-C-2.zip", {{"b.txt", "b"}});
    struct Case {
        const char* what;
        std::function<void(QListWidget*, int row)> select;
    };
    // Three ways to select without a click: an accessibility action, the selection model directly,
    // and setCurrentRow.
    const std::vector<Case> cases = {
        {"accessible toggle", test::ToggleRowAccessibly},
        {"selection model",
         [](QListWidget* list, int row) {
             list->selectionModel()->select(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect);
         }},
        {"current row", [](QListWidget* list, int row) { list->setCurrentRow(row); }},
    };
    test::ScriptedDialogs none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so each case starts with nothing selected.
        auto window = showWindow();
        ASSERT_FALSE(window.btExtract->isEnabled());
        const auto rowOf = [&](const std::string& name) {
            return window.FileListBox1->row(window.archiveRow(name));
        };
        c.select(window.FileListBox1, rowOf("Drive-C-2.zip"));
        EXPECT_EQ(window->selectedArchive(), second);
        EXPECT_TRUE(window.btExtract->isEnabled());
        EXPECT_TRUE(window.btView->isEnabled());
        // View loads the selected archive, and lblZip names its path.
        click(window.btView);
        EXPECT_EQ(window.lblZip->text(), QString::fromStdString(second));
        c.select(window.FileListBox1, rowOf("Drive-C-1.zip"));
        EXPECT_EQ(window->selectedArchive(), first);
        EXPECT_TRUE(window.btExtract->isEnabled());
        // No row selected any more: nothing to view or extract.
        window.FileListBox1->selectionModel()->clearSelection();
        EXPECT_EQ(window->selectedArchive(), "");
        EXPECT_FALSE(window.btExtract->isEnabled());
        EXPECT_FALSE(window.btView->isEnabled());
    }
}

TEST_F(UnzipTest, FolderWithoutArchivesShowsTheNoteOnceAfterADelay) {
    // foreign.zip lacks the Drive- prefix, so the list stays empty and the note is due.
    makeArchive("foreign.zip", {{"a.txt", "a"}});
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Info, kNoArchives);
    auto window = showWindow();
    EXPECT_EQ(window.FileListBox1->count(), 0);
    // The note is not shown as the window opens; it waits for Timer1.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(window.Timer1->isActive());
    // A 600 ms delay; qWaitFor below allows up to 5000 ms for the note.
    EXPECT_EQ(window.Timer1->interval(), 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.done(); }, 5000));
    // The timer has stopped after firing, so the note is shown only once.
    EXPECT_FALSE(window.Timer1->isActive());
}

TEST_F(UnzipTest, LoadingShowsCountCommentAndFolderTree) {
    // The five items are given out of order; the tree still lists etc before home, and x.txt
    // before y.txt although y.txt was stored first.
    const std::string path =
        makeArchive("Drive-C-Duplicates08Dec262142.zip",
                    {{"home/ann/y.txt", "y"}, {"etc/z.conf", "z"}, {"home/ann/x.txt", "x"},
                     {"home/b.txt", "b"}, {"top.txt", "t"}},
                    "Weekly clean");
    test::ScriptedDialogs none;
    auto window = showWindow();
    const std::string name = BaseName(path);
    // A double-click loads the archive as View does.
    doubleClickItem(window.FileListBox1, window.archiveRow(name));
    EXPECT_EQ(window.lblZip->text(), QString::fromStdString(path));
    // The count is the number of file items, five here.
    EXPECT_EQ(window.lblCount->text(), "5 files");
    EXPECT_EQ(window.pnlComment->text(), "Weekly clean");
    EXPECT_EQ(outlineText(window.Outline), "etc{z.conf} home{ann{x.txt y.txt} b.txt} top.txt");
}

// Viewing a file that is no readable archive passes over it in silence (the
// tree keeps what it showed); extracting it says that it cannot be read, and
// restores nothing, not even the archive the tree still shows.
TEST_F(UnzipTest, UnreadableArchivesAreNeverLoadedAndExtractingThemSaysSo) {
    const std::string good = makeArchive("Drive-C-good.zip", {{"home/a.txt", "alpha"}}, "good");
    const std::string whole = read(good);
    // Each case makes ZipReader::Open fail: an empty file, wrong contents, the archive cut in
    // half, and the archive with its final 10 bytes removed.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not a zip archive", "this is not a zip archive at all"},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"no directory end", whole.substr(0, whole.size() - 10)},
    };
    // The same path is rewritten in each round, so one row name serves every case.
    const std::string bad = backups + "/Drive-C-x.zip";
    for (const auto& [what, contents] : cases) {
        SCOPED_TRACE(what);
        world.writeFile("c/backup/Drive-C-x.zip", contents);
        std::string reason;
        // The reader's own reason is kept to build the exact message the window is expected to
        // show.
        ASSERT_EQ(ZipReader::Open(bad, &reason), nullptr);
        const QString cannotRead = "Cannot read the archive zip file " +
                                   QString::fromStdString(bad) + "\n\n" +
                                   QString::fromStdString(reason);
        // A new window in each round, so nothing loaded in an earlier round is still shown.
        auto window = showWindow();
        ASSERT_NE(window.archiveRow("Drive-C-x.zip"), nullptr);

        // Nothing loaded yet.
        {
            test::ScriptedDialogs dialogs;
            // Only one Error is expected although both View and Extract are used; it is Extract's.
            dialogs.expectMessage(MessageKind::Error, cannotRead);
            selectArchive(window, "Drive-C-x.zip");
            click(window.btView);
            EXPECT_EQ(window->loadedArchive(), nullptr);
            EXPECT_EQ(window.lblCount->text(), "0 files");
            EXPECT_EQ(window.Outline->topLevelItemCount(), 0);
            // Extract refuses before any destination dialog opens.
            extractExpectingNoDestination(window);
            EXPECT_TRUE(dialogs.done());
        }

        // Another archive loaded: it stays, and is not what Extract restores.
        {
            test::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Error, cannotRead);
            selectArchive(window, "Drive-C-good.zip");
            click(window.btView);
            selectArchive(window, "Drive-C-x.zip");
            click(window.btView);
            // The failed View left the earlier load in place.
            ASSERT_NE(window->loadedArchive(), nullptr);
            EXPECT_EQ(window->loadedArchive()->path(), good);
            EXPECT_EQ(window.lblZip->text(), QString::fromStdString(good));
            EXPECT_EQ(window.lblCount->text(), "1 files");
            EXPECT_EQ(window.pnlComment->text(), "good");
            EXPECT_EQ(outlineText(window.Outline), "home{a.txt}");
            // Extract goes by the selected row, which is the bad archive, not by the archive that
            // is loaded.
            extractExpectingNoDestination(window);
            EXPECT_TRUE(dialogs.done());
        }
        // Neither round restored anything under c.
        EXPECT_FALSE(PathExists(cRoot + "/home"));
    }
}

TEST_F(UnzipTest, RestoringIntoTheOriginalRootPutsFilesBackWithoutAsking) {
    // A name holding a byte that is not valid UTF-8 must be restored byte for byte.
    const std::string odd = "home/ann/caf\xe9.txt";
    const std::string archive = makeArchive(
        "Drive-C-TempClean08Dec262142.zip",
        {{"home/ann/x.txt", "ex"}, {"home/ann/deep/er/y.txt", "why"}, {odd, "latin-1 name"}});
    // A file already in the destination but not in the archive must be left alone.
    world.writeFile("c/home/keep.txt", "untouched");

    test::ScriptedDialogs dialogs;
    // Only the done message is expected and no question, because the destination is the original
    // root.
    dialogs.expectMessage(MessageKind::Info, kUnzipped);
    auto window = showWindow();
    selectArchive(window, BaseName(archive));
    extract(window, [&](TfrmZipDirectory* d) {
        EXPECT_EQ(d->windowTitle(), "Destination folder");
        EXPECT_EQ(Destination(d).lblZip->text(), QString::fromStdString(archive));
        // The Drive-C prefix of the archive name gives the original root c, and the dialog opens
        // there.
        EXPECT_EQ(d->originalRoot(), cRoot);
        EXPECT_EQ(d->folder(), cRoot);
        EXPECT_EQ(Destination(d).DirLabel->text(), QString::fromStdString(cRoot));
        EXPECT_EQ(Destination(d).DriveComboBox1->currentData().toChar(), QChar('C'));
        click(Destination(d).Button1);
    });
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(read(cRoot + "/home/ann/x.txt"), "ex");
    EXPECT_EQ(read(cRoot + "/home/ann/deep/er/y.txt"), "why");
    EXPECT_EQ(read(cRoot + "/" + odd), "latin-1 name");
    EXPECT_EQ(read(cRoot + "/home/keep.txt"), "untouched");
    // The progress bar is not visible once extraction ends.
    EXPECT_FALSE(window.Gauge1->isVisible());
    // Extract leaves the archive loaded: the count reads 3 files.
    EXPECT_EQ(window.lblCount->text(), "3 files");
    // The archive list is read again and keeps the selection.
    EXPECT_EQ(window->selectedArchive(), archive);
    EXPECT_TRUE(window.btExtract->isEnabled());
}

TEST_F(UnzipTest, RestoringAnywhereElseIsConfirmedFirst) {
    world.makeFolder("d/restore");
    world.makeFolder("c/sub");
    struct Case {
        const char* what;
        std::string archive;
        char drive;           // picked in the drive selector
        std::string folder;   // then opened in the folder list
        std::string restored; // where home/a.txt must end up
    };
    // In the second case, restoring a Drive-D archive into C's root is still not its original
    // root. In the third, c/sub is on the right drive but is not its root.
    const std::vector<Case> cases = {
        {"another drive", "Drive-C-1.zip", 'D', world.path("d/restore"),
         world.path("d/restore/home/a.txt")},
        {"the root of another drive", "Drive-D-2.zip", 'C', cRoot, world.path("c/home/a.txt")},
        {"a folder of the right drive", "Drive-C-3.zip", 'C', world.path("c/sub"),
         world.path("c/sub/home/a.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeArchive(c.archive, {{"home/a.txt", c.archive}});
        test::ScriptedDialogs dialogs;
        // Each case answers the same question twice: No first, then Yes.
        dialogs.expectQuestion(kNotOriginalRoot, DialogButton::No)
            .expectQuestion(kNotOriginalRoot, DialogButton::Yes)
            .expectMessage(MessageKind::Info, kUnzipped);
        auto window = showWindow();
        selectArchive(window, c.archive);
        extract(window, [&](TfrmZipDirectory* d) {
            Destination(d).DriveComboBox1->setCurrentIndex(
                Destination(d).DriveComboBox1->findData(QChar(c.drive)));
            // When the drive's root is the wanted folder, picking the drive is enough.
            if (d->folder() != c.folder)
                doubleClickItem(Destination(d).DLB, Destination(d).DLB->itemFor(c.folder));
            EXPECT_EQ(d->folder(), c.folder);
            EXPECT_EQ(Destination(d).DirLabel->text(), QString::fromStdString(c.folder));
            click(Destination(d).Button1);
            EXPECT_TRUE(d->isVisible()) << "No must keep the dialog open";
            // The No answer also restored nothing.
            EXPECT_FALSE(PathExists(c.restored));
            click(Destination(d).Button1);
        });
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(read(c.restored), c.archive);
    }
}

TEST_F(UnzipTest, CancellingTheDestinationRestoresNothing) {
    makeArchive("Drive-C-1.zip", {{"home/a.txt", "a"}});
    test::ScriptedDialogs none;
    auto window = showWindow();
    selectArchive(window, "Drive-C-1.zip");
    // Button2 is Cancel; with ScriptedDialogs none, any question or message would fail the test.
    extract(window, [](TfrmZipDirectory* d) { click(Destination(d).Button2); });
    EXPECT_FALSE(PathExists(cRoot + "/home"));
}

TEST_F(UnzipTest, ExistingFilesAreReplacedOnlyWhenTheUserSaysSo) {
    makeArchive("Drive-C-1.zip", {{"home/a.txt", "new a"}, {"home/b.txt", "new b"},
                                  {"home/c.txt", "new c"}, {"home/fresh.txt", "fresh"}});
    // The question as the window words it for a file under c/home.
    const auto question = [&](const char* name) {
        return "The file \"" + QString::fromStdString(cRoot) + "/home/" + name +
               "\" already exists.  Replace it?";
    };
    struct Case {
        const char* what;
        std::vector<DialogButton> answers; // to a, b, c in turn
        std::string a, b, c;
        bool freshRestored; // fresh.txt comes after the others: false when cancelled
        QString said;       // at the end
    };
    // In "yes then no", a and c are replaced, b is kept and fresh is added: 3 of 4. In "yes to
    // all", one answer covers b and c. In "cancel stops", No keeps a, then Cancel at b ends the
    // restore, leaving b, c and fresh untouched: 0 of 4, 1 kept.
    const std::vector<Case> cases = {
        {"no to each", {DialogButton::No, DialogButton::No, DialogButton::No}, "old", "old", "old", true,
         "Unzipped 1 of 4 files. 3 files already there were kept."},
        {"yes then no", {DialogButton::Yes, DialogButton::No, DialogButton::Yes}, "new a", "old", "new c", true,
         "Unzipped 3 of 4 files. 1 file already there was kept."},
        {"yes to all", {DialogButton::YesToAll}, "new a", "new b", "new c", true, kUnzipped},
        {"cancel stops", {DialogButton::No, DialogButton::Cancel}, "old", "old", "old", false,
         "Unzipped 0 of 4 files. 1 file already there was kept. The restore was cancelled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a, b and c holding "old" and no fresh.txt.
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) world.writeFile(std::string("c/home/") + name, "old");
        RemoveFileIfPresent(cRoot + "/home/fresh.txt");
        test::ScriptedDialogs dialogs;
        const char* names[] = {"a.txt", "b.txt", "c.txt"};
        // One question is expected per scripted answer, in archive order.
        for (size_t i = 0; i < c.answers.size(); ++i) dialogs.expectQuestion(question(names[i]), c.answers[i]);
        // Only a restore that put every file in place is reported as done.
        dialogs.expectMessage(MessageKind::Info, c.said);
        auto window = showWindow();
        selectArchive(window, "Drive-C-1.zip");
        extract(window, [](TfrmZipDirectory* d) { click(Destination(d).Button1); });
        EXPECT_TRUE(dialogs.done());
        // After a cancel too, the gauge is hidden and Extract is enabled again.
        EXPECT_FALSE(window.Gauge1->isVisible());
        EXPECT_TRUE(window.btExtract->isEnabled());
        EXPECT_EQ(read(cRoot + "/home/a.txt"), c.a);
        EXPECT_EQ(read(cRoot + "/home/b.txt"), c.b);
        EXPECT_EQ(read(cRoot + "/home/c.txt"), c.c);
        EXPECT_EQ(PathExists(cRoot + "/home/fresh.txt"), c.freshRestored);
    }
}

TEST_F(UnzipTest, HostileItemNamesFailAndNothingLandsOutsideTheFolder) {
    const std::string archive = backups + "/Drive-C-evil.zip";
    // Three names lead outside c: a leading .., a .. that climbs past home, and an absolute path;
    // home/ok.txt is ordinary.
    test::MakeZip(archive, {{"../evil.txt", "evil"},
                            {"home/../../evil2.txt", "evil"},
                            {world.path("abs.txt"), "evil"},
                            {"home/ok.txt", "fine"}});
    // A link planted where a folder of the archive goes is not followed.
    world.makeFolder("outside");
    // c/etc becomes a link to a folder outside the drive.
    ASSERT_EQ(symlink(world.path("outside").c_str(), (cRoot + "/etc").c_str()), 0);
    test::MakeZip(backups + "/Drive-C-link.zip", {{"etc/passwd", "evil"}});
    // A folder entry whose name a file holds cannot be made; its files are fine.
    world.writeFile("c/blocked", "a file");
    // Folder entries are counted apart from files: the expected summary reads 1 of 1 file restored
    // and 1 folder not made.
    test::MakeZip(backups + "/Drive-C-blocked.zip", {{"blocked/", ""}, {"fine.txt", "fine"}});

    const QString from = " from " + QString::fromStdString(archive);
    auto window = showWindow();
    {
        test::ScriptedDialogs dialogs;
        // Each refused item gives two messages: first the item with its archive, then the reason.
        dialogs.expectMessage(MessageKind::Info, "Cannot extract ../evil.txt" + from)
            .expectMessage(MessageKind::Info, kRefused)
            .expectMessage(MessageKind::Info, "Cannot extract home/../../evil2.txt" + from)
            .expectMessage(MessageKind::Info, kRefused)
            .expectMessage(MessageKind::Info,
                           "Cannot extract " + QString::fromStdString(world.path("abs.txt")) + from)
            .expectMessage(MessageKind::Info, kRefused)
            .expectMessage(MessageKind::Info,
                           "Unzipped 1 of 4 files. 3 files could not be unzipped.");
        selectArchive(window, "Drive-C-evil.zip");
        extract(window, [](TfrmZipDirectory* d) { click(Destination(d).Button1); });
        EXPECT_TRUE(dialogs.done());
    }
    // The one ordinary item is still restored.
    EXPECT_EQ(read(cRoot + "/home/ok.txt"), "fine");
    EXPECT_FALSE(PathExists(world.path("evil.txt")));
    EXPECT_FALSE(PathExists(world.path("evil2.txt")));
    EXPECT_FALSE(PathExists(world.path("abs.txt")));

    {
        test::ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MessageKind::Info,
                           "Cannot extract etc/passwd from " +
                               QString::fromStdString(backups + "/Drive-C-link.zip"))
            .expectMessage(MessageKind::Info, "etc is a symbolic link")
            .expectMessage(MessageKind::Info,
                           "Unzipped 0 of 1 file. 1 file could not be unzipped.");
        selectArchive(window, "Drive-C-link.zip");
        extract(window, [](TfrmZipDirectory* d) { click(Destination(d).Button1); });
        EXPECT_TRUE(dialogs.done());
    }
    // passwd did not arrive through the link.
    EXPECT_FALSE(PathExists(world.path("outside/passwd")));

    {
        test::ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MessageKind::Info,
                           "Cannot extract blocked/ from " +
                               QString::fromStdString(backups + "/Drive-C-blocked.zip"))
            .expectMessage(MessageKind::Info, "blocked is not a folder")
            .expectMessage(MessageKind::Info, "Unzipped 1 of 1 file. 1 folder could not be made.");
        selectArchive(window, "Drive-C-blocked.zip");
        extract(window, [](TfrmZipDirectory* d) { click(Destination(d).Button1); });
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_EQ(read(cRoot + "/fine.txt"), "fine");
}

TEST_F(UnzipTest, FolderEntriesAndANameStoredTwice) {
    const std::string archive = backups + "/Drive-C-twice.zip";
    test::MakeZip(
        archive,
        {{"empty/", ""}, {"docs/", ""}, {"docs/a.txt", "first"}, {"docs/b.txt", "second"}});
    // libzip refuses to store a name twice; other writers do not.
    std::string raw = read(archive);
    // Every occurrence is renamed, in the local header and the central directory alike; both names
    // are 10 bytes long, so no offset in the archive moves.
    for (size_t at = raw.find("docs/b.txt"); at != std::string::npos; at = raw.find("docs/b.txt"))
        raw.replace(at, 10, "docs/a.txt");
    world.writeFile("c/backup/Drive-C-twice.zip", raw);

    test::ScriptedDialogs dialogs;
    dialogs.expectQuestion("The file \"" + QString::fromStdString(cRoot) +
                               "/docs/a.txt\" already exists.  Replace it?",
                           DialogButton::Yes)
        .expectMessage(MessageKind::Info, kUnzipped);
    auto window = showWindow();
    selectArchive(window, "Drive-C-twice.zip");
    click(window.btView);
    // Four entries, but the two folder entries are not counted: 2 files.
    EXPECT_EQ(window.lblCount->text(), "2 files");
    // Both copies of a.txt appear, and the empty folder entry shows as a leaf.
    EXPECT_EQ(outlineText(window.Outline), "docs{a.txt a.txt} empty");
    extract(window, [](TfrmZipDirectory* d) { click(Destination(d).Button1); });
    EXPECT_TRUE(dialogs.done());
    // The second copy, written after the Yes, is the one kept.
    EXPECT_EQ(read(cRoot + "/docs/a.txt"), "second");
    // A folder entry with no files still creates its folder.
    EXPECT_TRUE(FolderExists(cRoot + "/empty"));
}

// An item whose header lies about its size is reported as damaged; the
// other items are restored and nothing of the damaged one is left.
TEST_F(UnzipTest, ADamagedItemIsReportedAndTheOthersRestored) {
    const std::string honest = world.path("honest.zip");
    // 1 << 20 is 1048576 zero bytes, far more than the 1000 declared below.
    test::MakeZip(honest, {{"home/big.bin", std::string(1 << 20, '\0')}, {"home/ok.txt", "fine"}});
    // The forged archive is the honest one with the first item's declared size set to 1000.
    const std::string archive = world.writeFile("c/backup/Drive-C-forged.zip",
                                                test::DeclareFirstItemSize(read(honest), 1000));
    test::ScriptedDialogs dialogs;
    dialogs
        .expectMessage(MessageKind::Info,
                       "Cannot extract home/big.bin from " + QString::fromStdString(archive))
        .expectMessage(MessageKind::Info, kZipItemDamaged)
        .expectMessage(MessageKind::Info, "Unzipped 1 of 2 files. 1 file could not be unzipped.");
    auto window = showWindow();
    selectArchive(window, "Drive-C-forged.zip");
    extract(window, [](TfrmZipDirectory* d) { click(Destination(d).Button1); });
    EXPECT_TRUE(dialogs.done());
    // No partial big.bin is left beside ok.txt.
    EXPECT_EQ(test::ListTree(cRoot + "/home"), std::set<std::string>{"ok.txt"});
}

TEST_F(UnzipTest, EncryptedItemsAskForThePassword) {
    // Skipped when the linked libzip cannot write AES-256 items.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "this libzip cannot write AES-encrypted items";
    const std::string archive = backups + "/Drive-C-locked.zip";
    test::MakeZip(archive, {{"home/secret.txt", "hidden text", ZIP_EM_AES_256, "s3cret"},
                            {"home/plain.txt", "open text"}});
    struct Case {
        const char* what;
        std::optional<std::string> answer;
        bool restored;
    };
    const std::vector<Case> cases = {
        {"right password", "s3cret", true},
        {"wrong password", "guess", false},
        {"cancelled", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without either restored file.
        RemoveFileIfPresent(cRoot + "/home/secret.txt");
        RemoveFileIfPresent(cRoot + "/home/plain.txt");
        std::vector<std::string> asked;
        // Replaces the password prompt: it records which item asked and gives the case's answer,
        // with nullopt standing for Cancel.
        TfrmPassword::AnswerForTesting = [&](const std::string& item) {
            asked.push_back(item);
            return c.answer;
        };
        test::ScriptedDialogs dialogs;
        // A wrong password and a cancelled prompt both end in the invalid-password message.
        if (!c.restored)
            dialogs
                .expectMessage(MessageKind::Info, "Cannot extract home/secret.txt from " +
                                                      QString::fromStdString(archive))
                .expectMessage(MessageKind::Info, "Cannot extract file - invalid password");
        dialogs.expectMessage(MessageKind::Info,
                              c.restored ? kUnzipped
                                         : "Unzipped 1 of 2 files. 1 file could not be unzipped.");
        auto window = showWindow();
        selectArchive(window, "Drive-C-locked.zip");
        extract(window, [](TfrmZipDirectory* d) { click(Destination(d).Button1); });
        EXPECT_TRUE(dialogs.done());
        // Asked once, and only for the encrypted item; plain.txt needs no password.
        EXPECT_EQ(asked, std::vector<std::string>{"home/secret.txt"});
        EXPECT_EQ(PathExists(cRoot + "/home/secret.txt"), c.restored);
        if (c.restored) {
            EXPECT_EQ(read(cRoot + "/home/secret.txt"), "hidden text");
        }
        // The unencrypted item is restored in every case.
        EXPECT_EQ(read(cRoot + "/home/plain.txt"), "open text");
    }
}

TEST_F(UnzipTest, OpenedFromTheLauncherAndClosedWithEscape) {
    makeArchive("Drive-C-1.zip", {{"a.txt", "a"}});
    test::ScriptedDialogs none;
    bool seen = false;
    // OpenUnzipWindow shows the window modally, so the window is met by a handler registered
    // before the call.
    whenModalOpens<TfrmUnZipIt>([&](TfrmUnZipIt* w) {
        seen = true;
        EXPECT_EQ(Child<QPushButton>(w, "btClose")->text(), "Close");
        EXPECT_EQ(Child<QPushButton>(w, "btClose")->toolTip(), "Close window");
        // It opens at the archive folder the settings keep.
        EXPECT_EQ(w->archiveNames(),
                  std::vector<std::string>{"Drive-C-1.zip"});
        // Escape closes the window, which lets OpenUnzipWindow return.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    OpenUnzipWindow(nullptr);
    EXPECT_TRUE(seen);
    // No TfrmUnZipIt is left among the top-level widgets once it has closed.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TfrmUnZipIt*>(w), nullptr);
}

// The destination dialog tests reuse UnzipTest's drive map and backup folder.
class ZipDirectoryTest : public UnzipTest {};

TEST_F(ZipDirectoryTest, OriginalRootComesFromTheDriveInTheArchiveName) {
    struct Case {
        std::string archive;
        std::optional<std::string> root;
    };
    // The root comes from the letter after Drive-: C and D are mapped, Q is not, and backup.zip
    // has no such prefix.
    const std::vector<Case> cases = {
        {backups + "/Drive-C-TempClean08Dec262142.zip", cRoot},
        {backups + "/Drive-D-FileDates08Dec262142.zip", dRoot},
        {backups + "/Drive-Q-FileDates08Dec262142.zip", std::nullopt}, // no such drive
        {backups + "/backup.zip", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        // The dialog alone, without the unzip window, given the archive path by setArchive.
        TfrmZipDirectory d;
        d.setArchive(c.archive);
        d.show();
        EXPECT_EQ(d.originalRoot(), c.root);
        if (c.root) {
            EXPECT_EQ(d.folder(), *c.root);
        }
        // Without an original root every folder is somewhere else.
        test::ScriptedDialogs dialogs;
        // With no original root, OK asks first, and the No answer keeps the dialog open.
        if (!c.root) dialogs.expectQuestion(kNotOriginalRoot, DialogButton::No);
        click(Destination(&d).Button1);
        EXPECT_EQ(d.isVisible(), !c.root);
        EXPECT_TRUE(dialogs.done());
    }
}

// A folder is created below the chosen one to restore into it: it becomes the
// chosen folder, and DirLabel names it. Cancel, a blank name or a folder that
// cannot be made leave the choice as it was.
TEST_F(ZipDirectoryTest, ACreatedSubFolderBecomesTheChosenFolder) {
    // c/file is a file, so the typed name file/x cannot become a folder.
    world.writeFile("c/file", "a file where a folder would go");
    TfrmZipDirectory d;
    d.setArchive(backups + "/Drive-C-1.zip");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const Destination parts(&d);
    struct Case {
        const char* typed;
        bool ok;
        bool fails;         // the folder cannot be made
        std::string chosen; // afterwards
    };
    // A name of only spaces is passed over without a message; new/sub creates both levels at once.
    const std::vector<Case> cases = {
        {"cancelled", false, false, cRoot},
        {"   ", true, false, cRoot},
        {"file/x", true, true, cRoot},
        {"new/sub", true, false, cRoot + "/new/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        test::ScriptedDialogs dialogs;
        if (c.fails)
            dialogs.expectMessage(MessageKind::Error,
                                  "Unable to create folder " +
                                      QString::fromStdString(cRoot + "/" + c.typed));
        whenModalOpens<TfrmGetFolderName>([&](TfrmGetFolderName* ask) {
            EXPECT_EQ(ask->windowTitle(), "Create Sub-folder");
            auto* name = Child<QLineEdit>(ask, "Edit1");
            // The label's buddy is the field, so the label's shortcut moves focus to it.
            EXPECT_EQ(Child<QLabel>(ask, "lblName")->buddy(), name) << "the box says what it asks for";
            EXPECT_EQ(name->text(), "");
            QTest::keyClicks(name, c.typed);
            // Button1 accepts the name and Button2 cancels.
            click(ask, c.ok ? "Button1" : "Button2");
        });
        click(parts.Button3);
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(d.folder(), c.chosen);
        EXPECT_EQ(parts.DirLabel->text(), QString::fromStdString(c.chosen));
        // The folder list's current item follows the new choice too.
        EXPECT_EQ(parts.DLB->pathOf(parts.DLB->currentItem()), c.chosen);
    }
    EXPECT_TRUE(FolderExists(cRoot + "/new/sub"));
    // A name typed and then cancelled makes no folder.
    EXPECT_FALSE(PathExists(cRoot + "/cancelled"));
}

// However the folder is chosen, the files go where DirLabel said when OK was
// pressed. Enter in the folder list opens a folder and does not press OK.
TEST_F(ZipDirectoryTest, FilesGoToTheFolderDirLabelNames) {
    world.makeFolder("c/sub");
    struct Case {
        const char* what;
        std::function<void(TfrmZipDirectory*, const Destination&)> choose;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"opened with Enter",
         [&](TfrmZipDirectory* d, const Destination& parts) {
             // Enter on the current row of the folder list opens c/sub.
             parts.DLB->setCurrentItem(parts.DLB->itemFor(cRoot + "/sub"));
             QTest::keyClick(parts.DLB, Qt::Key_Return);
             EXPECT_TRUE(d->isVisible()) << "Enter must not press OK";
         },
         cRoot + "/sub"},
        {"created",
         [&](TfrmZipDirectory*, const Destination& parts) {
             whenModalOpens<TfrmGetFolderName>([](TfrmGetFolderName* ask) {
                 QTest::keyClicks(Child<QLineEdit>(ask, "Edit1"), "made");
                 click(ask, "Button1");
             });
             click(parts.Button3);
         },
         cRoot + "/made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case text becomes part of the archive name, so each case has its own Drive-C
        // archive.
        const std::string archive =
            makeArchive("Drive-C-" + std::string(c.what) + ".zip", {{"home/a.txt", c.what}});
        test::ScriptedDialogs dialogs;
        // c/sub and c/made are not the original root c, so OK asks, and Yes lets the restore go
        // on.
        dialogs.expectQuestion(kNotOriginalRoot, DialogButton::Yes)
            .expectMessage(MessageKind::Info, kUnzipped);
        auto window = showWindow();
        selectArchive(window, BaseName(archive));
        QString named;
        extract(window, [&](TfrmZipDirectory* d) {
            const Destination parts(d);
            c.choose(d, parts);
            EXPECT_TRUE(dialogs.shown().isEmpty()) << "nothing asked before OK";
            // DirLabel is read just before OK, to compare with where the files went.
            named = parts.DirLabel->text();
            click(parts.Button1);
        });
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(named, QString::fromStdString(c.expected));
        EXPECT_EQ(read(c.expected + "/home/a.txt"), c.what);
        // Nothing landed in the original root.
        EXPECT_FALSE(PathExists(cRoot + "/home"));
    }
}

TEST(PasswordTest, AskedOnceInOneFieldAndOkOnlyWhenItHoldsText) {
    TfrmPassword p;
    p.show();
    EXPECT_EQ(p.windowTitle(), "Enter Password");
    const QList<QLineEdit*> fields = p.findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 1) << "no second field to verify the password";
    QLineEdit* field = fields.front();
    EXPECT_EQ(field->objectName(), "Edit1");
    // Typed characters are masked.
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    const auto* label = Child<QLabel>(&p, "lbPassword");
    EXPECT_EQ(label->text(), "&Password");
    EXPECT_EQ(label->buddy(), field);

    const auto* ok = Child<QPushButton>(&p, "btOK");
    // OK starts disabled and follows whether the field holds any text: one letter enables it, and
    // deleting that letter disables it again.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(field, "a");
    EXPECT_TRUE(ok->isEnabled());
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(field, "abc");
    EXPECT_TRUE(ok->isEnabled());
    // password() returns the text as typed.
    EXPECT_EQ(p.password(), "abc");
}

TEST(PasswordTest, AskReturnsThePasswordOnOkAndNothingOnCancel) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        whenModalOpens<TfrmPassword>([ok](TfrmPassword* p) {
            // A non-ASCII character checks the encoding of the returned string.
            Child<QLineEdit>(p, "Edit1")->insert("pässword");
            click(p, ok ? "btOK" : "btCancel");
        });
        const std::optional<std::string> answer = TfrmPassword::Ask(nullptr, "a.txt");
        // On OK the answer is the UTF-8 form of the typed text; on Cancel there is no answer, even
        // though text was typed.
        EXPECT_EQ(answer, ok ? std::optional<std::string>("p\xc3\xa4ssword") : std::nullopt);
    }
}

} // namespace
} // namespace quillon
