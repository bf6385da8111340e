/*
 * Drives the folder-hog window as a user would: each test builds a tree in the world's c folder,
 * opens a shown window, clicks Main folders, All Folders or the tree button, and reads the grid
 * model, menus, status label, dialogs and the file system afterward. DirHogUi resolves the
 * window's widgets by object name; ScriptedDialogs scopes hold the messages and answers each step
 * must produce, and pressInFolderRemoval names the button to press in the removal window that
 * Clean? opens. Process-wide hooks for walk and file-op failures, browsing and the file-manager
 * bus are set in single tests and reset in the fixture's destructor or a scope guard.
 */
#include "finders/frmDirHog.h"
#include "diskmap/disktreemodel.h"
#include "du.h"
#include "platform/drives.h"
#include "platform/filemanager.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/scopeguard.h"
#include "platform/walker.h"
#include "removal/frmDelDirectory.h"
#include "scan/hooks.h"
#include "scan/scancontrol.h"
#include "shell/protected.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include "support/file_manager.h"
#include "support/modal.h"
#include "support/press_from_worker.h"
#include "support/removal_texts.h"
#include "support/removal_windows.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/status_time.h"
#include "support/default_locale.h"
#include "support/world.h"
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include "diskmap/treemapview.h"
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

using test::Child;
using test::click;

using test::kTrashQuestion;

struct DirHogUi {
    // The model pointer is the window's own grid model, read once here; rows and cell texts in the
    // tests come from it.
    explicit DirHogUi(const TfrmDirHog& f)
        : btTop(Child<QPushButton>(&f, "btTop")),
          btAll(Child<QPushButton>(&f, "btAll")),
          btClose(Child<QPushButton>(&f, "btClose")),
          btAbort(Child<QPushButton>(&f, "btAbort")),
          btDelete(Child<QPushButton>(&f, "btDelete")),
          btOptions(Child<QPushButton>(&f, "btOptions")),
          btBrowse(Child<QPushButton>(&f, "btBrowse")),
          pckDrive(Child<QListWidget>(&f, "pckDrive")),
          grid(Child<QTableView>(&f, "grid")),
          pnlScan(Child<QLabel>(&f, "pnlScan")),
          menu(Child<QMenu>(&f, "PopupMenu1")),
          model(f.model()) {}

    QAction* item(const char* name) const { return Child<QAction>(menu, name); }
    QStringList column(int c) const { return test::ColumnTexts(grid, c); }
    // Finds a folder's row by full path in the model's current order; when absent it records a
    // test failure and returns -1, which one test checks with ASSERT_GE before using it.
    int rowOf(const std::string& folder) const {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->rowAt(row).totals.folder == folder) return row;
        ADD_FAILURE() << "not listed: " << folder;
        return -1;
    }

    QPushButton* btTop;
    QPushButton* btAll;
    QPushButton* btClose;
    QPushButton* btAbort;
    QPushButton* btDelete;
    QPushButton* btOptions;
    QPushButton* btBrowse;
    QListWidget* pckDrive;
    QTableView* grid;
    QLabel* pnlScan;
    QMenu* menu;
    FolderHogModel* model;
};

class DirHogTest : public ::testing::Test {
protected:
    DirHogTest() {
        // PATH points at a bin folder of the world's own, so programs looked up through PATH come
        // from there; RunDu then falls back to its fixed folders.
        world.setEnv("PATH", world.makeFolder("bin"));
        // ProtectedFolderList is one shared instance; these calls run with this test's PATH before
        // any window opens.
        ProtectedFolderList::Instance().GetSearchPath();
        ProtectedFolderList::Instance().forgetLastQuery();
    }
    ~DirHogTest() override {
        // The hooks are process-wide, so each is cleared to keep one test's failures and browse
        // hook out of the next; modal windows still open are closed one by one until none is
        // active.
        SetWalkOpenFailureForTesting(nullptr);
        SetFileOpFailureForTesting(nullptr);
        FinderHooks::browse = nullptr;
        while (QWidget* w = QApplication::activeModalWidget()) w->close();
    }
    // Each call makes a new shown window owned by the returned pointer; several can be open at
    // once, as the sort test does.
    std::unique_ptr<TfrmDirHog> open() {
        auto f = std::make_unique<TfrmDirHog>();
        f->show();
        return f;
    }
    std::string c(const std::string& rel = "") {
        return rel.empty() ? world.path("c") : world.path("c/" + rel);
    }
    // Three top folders of 300, 1200 and 50 bytes, one with a sub-folder.
    void makeTree() {
        world.makeFile("c/root.bin", 7);
        // Main sizes: Media 200 + 100, Work 1000 + 150 + 50, work 50; root.bin's 7 bytes belong to
        // c itself and appear only in All.
        world.makeFile("c/Media/a.mp4", 200);
        world.makeFile("c/Media/.b", 100);
        world.makeFile("c/Work/Deep/x.dat", 1000);
        // y.dat's date is later than z.dat's, so Work's latest access in All reads as y.dat's.
        world.makeFile("c/Work/y.dat", 150, std::nullopt, EncodeDateTime(2023, 4, 5));
        world.makeFile("c/Work/z.dat", 50, std::nullopt, EncodeDateTime(2022, 1, 1));
        world.makeFile("c/work/w.dat", 50); // another folder: names keep their case
    }
    test::TestWorld world;
};

TEST_F(DirHogTest, WindowShowsItsControls) {
    auto f = open();
    const DirHogUi ui(*f);
    EXPECT_EQ(f->windowTitle(), "Folder Hogs");
    EXPECT_EQ(ui.btTop->text(), "&Main folders");
    EXPECT_EQ(ui.btTop->toolTip(), "Only topmost folders. Does not display sub-folders.");
    EXPECT_EQ(ui.btAll->text(), "&All Folders");
    EXPECT_EQ(ui.btAll->toolTip(), "ALL folders including sub-folders are displayed");
    EXPECT_EQ(ui.btDelete->text(), "Clean?");
    EXPECT_EQ(ui.btDelete->toolTip(), "Clean the folder");
    EXPECT_EQ(ui.btBrowse->toolTip(), "Browse the files and folder");
    EXPECT_EQ(Child<QLabel>(f.get(), "lblMainText")->text(),
              "only main folders are displayed (those folders directly under the main folder)");
    EXPECT_EQ(Child<QLabel>(f.get(), "lblAllText")->text(),
              "all folders including sub-folders are individually displayed");
    // Before any scan, Abort, Clean?, Options and Browse are hidden.
    for (QPushButton* hidden : {ui.btAbort, ui.btDelete, ui.btOptions, ui.btBrowse})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(f->focusWidget(), ui.btTop);
    QStringList menu;
    for (QAction* a : ui.menu->actions()) menu << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(menu, (QStringList{"Sort by &Size", "Sort by # &Files", "Sort by # Sub-f&olders",
                                 "Sort by &Access Date", "Sort by &Name", "-",
                                 "Open containing fo&lder", "-", "Shrin&k top panel",
                                 "&Restore top panel", "-", "&Print", "&Clipboard", "-",
                                 "Search &hidden folders"}));
    EXPECT_TRUE(ui.item("mnuSortSize")->isChecked());
    // Nothing listed yet: a sort changes no tick.
    ui.item("mnuSortName")->trigger();
    for (const char* item : {"mnuSortFiles", "mnuSortSubfolders", "mnuSortAccess", "mnuSortName"})
        EXPECT_FALSE(ui.item(item)->isChecked()) << item;
    EXPECT_TRUE(ui.item("mnuSortSize")->isChecked());
    EXPECT_FALSE(ui.item("mnuRestore")->isEnabled());
    QStringList titles;
    for (int c = 0; c < ui.model->columnCount(); ++c)
        titles << ui.model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Size", "% Used", "# Files", "# Sub-folders",
                                   "Latest File Access", "Name"}));
    // The top panel folds away and comes back.
    QWidget* panel = Child<QWidget>(f.get(), "pnlTop");
    const int height = panel->height();
    ui.item("mnuShrink")->trigger();
    // Events are processed before the height is read, so the shrink has been laid out.
    QApplication::processEvents();
    EXPECT_EQ(panel->height(), 0);
    EXPECT_TRUE(ui.item("mnuRestore")->isEnabled());
    ui.item("mnuRestore")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(panel->height(), height);
    EXPECT_FALSE(ui.item("mnuRestore")->isEnabled());
    // Both scans need a checked drive.
    ui.pckDrive->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(ui.btTop->isEnabled());
    EXPECT_FALSE(ui.btAll->isEnabled());
}

TEST_F(DirHogTest, MainAndAllListLargestFirstAndSortOnRequest) {
    makeTree();
    auto f = open();
    const DirHogUi ui(*f);
    const double total = QueryDiskSpace(c()).total;
    const int width = f->width();

    click(ui.btTop);
    // Main: Work 1200 with 3 files and its Deep sub-folder, Media 300 with 2 files, work 50; Work
    // and work are separate folders told apart by case.
    EXPECT_EQ(ui.column(5), (QStringList{DisplayPath(c("Work")), DisplayPath(c("Media")),
                                         DisplayPath(c("work"))}));
    EXPECT_EQ(ui.column(0), (QStringList{"1,200", "300", "50"}));
    EXPECT_EQ(ui.column(1), (QStringList{PercentUsedText(1200, total), PercentUsedText(300, total),
                                         PercentUsedText(50, total)}));
    EXPECT_EQ(ui.column(2), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(ui.column(3), (QStringList{"1", "0", "0"}));
    EXPECT_EQ(test::StatusWithoutTime(ui.pnlScan->text()), "Folders : 3");
    EXPECT_FALSE(test::StatusSaysStopped(ui.pnlScan->text()));
    // The status must show whole within the width the window had before the scan.
    test::ExpectStatusShowsWhole(ui.pnlScan, width);
    EXPECT_TRUE(ui.btOptions->isVisible());
    EXPECT_TRUE(ui.btDelete->isVisible());
    EXPECT_FALSE(ui.btBrowse->isVisible()) << "shown only once a folder browser is connected";
    EXPECT_TRUE(ui.btTop->isEnabled());
    EXPECT_TRUE(ui.btClose->isEnabled());

    click(ui.btAll);
    // All: Work/Deep 1000, Media 300, Work's own 200 (150 + 50), work 50 and c's own 7 with three
    // sub-folders.
    EXPECT_EQ(ui.column(5), (QStringList{DisplayPath(c("Work/Deep")), DisplayPath(c("Media")),
                                         DisplayPath(c("Work")), DisplayPath(c("work")),
                                         DisplayPath(c())}));
    EXPECT_EQ(ui.column(0), (QStringList{"1,000", "300", "200", "50", "7"}));
    EXPECT_EQ(ui.column(3), (QStringList{"0", "0", "1", "0", "3"}));
    // Row 2 is Work, whose latest access is y.dat's date.
    EXPECT_EQ(ui.column(4).at(2), SafeDateText(EncodeDateTime(2023, 4, 5)));
    EXPECT_EQ(test::StatusWithoutTime(ui.pnlScan->text()), "Folders : 5");

    // The scan sorted largest first, so the first size sort is smallest first.
    ui.item("mnuSortSize")->trigger();
    EXPECT_EQ(ui.column(0), (QStringList{"7", "50", "200", "300", "1,000"}));
    // Clicking the % Used title leaves the order and the ticked menu item as they were.
    test::clickTitle(ui.grid->horizontalHeader(), 1); // % Used sorts nothing
    EXPECT_EQ(ui.column(0), (QStringList{"7", "50", "200", "300", "1,000"}));
    EXPECT_TRUE(ui.item("mnuSortSize")->isChecked());
    // The title shows the last sort's column and direction.
    EXPECT_EQ(ui.grid->horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(ui.grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    test::clickTitle(ui.grid->horizontalHeader(), 5); // Name, ascending, without case
    // Ascending by name puts c first and Work/Deep last, since c/Work and c/work compare equal
    // without case and both sort before c/Work/Deep.
    EXPECT_EQ(ui.column(5).first(), DisplayPath(c()));
    EXPECT_EQ(ui.column(5).last(), DisplayPath(c("Work/Deep")));
    EXPECT_TRUE(ui.item("mnuSortName")->isChecked());
    EXPECT_FALSE(ui.item("mnuSortSize")->isChecked());
    ui.item("mnuSortSubfolders")->trigger();
    // Descending by sub-folders puts c, with 3, first.
    EXPECT_EQ(ui.column(3).first(), "3");
    test::clickTitle(ui.grid->horizontalHeader(), 2);
    // The # Files title sorts the most files first; 2 is the most in All, held by Media and Work.
    EXPECT_EQ(ui.column(2).first(), "2");
    // The directions live for the run: a new window's Name sort is descending now.
    auto second = open();
    const DirHogUi again(*second);
    // The first window's Name sort was ascending, so the same item in a second window sorts
    // descending, putting Work/Deep first.
    click(again.btAll);
    again.item("mnuSortName")->trigger();
    EXPECT_EQ(again.column(5).first(), DisplayPath(c("Work/Deep")));
}

// The sizes the window shows are what du --apparent-size counts for the same
// folders (du also counts each folder's own entry, which holds no file).
// The window starts with the units its opener hands it and follows a later
// change; the clipboard keeps bytes.
TEST_F(DirHogTest, TheSizeColumnFollowsTheReadableSizesSetting) {
    const test::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    makeTree();
    auto f = open();
    f->setSizeUnits(SizeUnits::Readable);
    const DirHogUi ui(*f);
    click(ui.btTop);
    // Readable sizes: 1200 bytes over 1024 is 1.17 kB, while smaller sizes stay in bytes; the
    // clipboard text still carries 1,200.
    EXPECT_EQ(ui.column(0), (QStringList{"1.17 kB", "300 bytes", "50 bytes"}));
    EXPECT_TRUE(f->clipboardText().contains("1,200\t"));
    // The broadcast reaches the open window, which redraws the column in bytes.
    BroadcastSizeUnits(SizeUnits::Bytes);
    EXPECT_EQ(ui.column(0), (QStringList{"1,200", "300", "50"}));

    // The tree's sizes follow it too.
    f->setSizeMeasure(SizeMeasure::Apparent);
    click(f.get(), "btTree");
    DiskTreeModel* model = f->treeModel();
    const QModelIndex size = model->index(0, static_cast<int>(TreeColumn::Size));
    const QString bytes = model->cellText(size);
    // In bytes the tree's size cell has no unit letter; after the readable broadcast the same cell
    // ends in kB.
    EXPECT_FALSE(bytes.contains("B")) << bytes.toStdString();
    BroadcastSizeUnits(SizeUnits::Readable);
    EXPECT_TRUE(model->cellText(size).endsWith(" kB")) << model->cellText(size).toStdString();
}

TEST_F(DirHogTest, SizesAgreeWithDu) {
    makeTree();
    world.makeFolder("c/Big");
    const int fd = ::open(c("Big/disk.img").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5368709120LL), 0); // 5 GiB, sparse
    ::close(fd);
    // du counts a file with two names once, so the window's sizes must too.
    ASSERT_EQ(link(c("Big/disk.img").c_str(), c("Big/same.img").c_str()), 0);
    // The link counts as its own entry, sized by its target text, for both du and the window.
    ASSERT_EQ(symlink("../Media/a.mp4", c("Work/Deep/link").c_str()), 0);
    world.makeFolder("c/Empty");

    // A folder's own apparent size as ReadFileFacts gives it; du includes it in each folder's
    // figure while the window counts files only.
    const auto own = [](const std::string& folder) {
        FileFacts facts;
        EXPECT_TRUE(ReadFileFacts(folder, facts)) << folder;
        return facts.size;
    };
    auto f = open();
    const DirHogUi ui(*f);
    click(ui.btAll);
    // du -S gives every folder's size without its sub-folders, one line per folder, matching All's
    // per-folder lines; without du the test is skipped.
    const auto separate = test::DuApparent({"-S"}, c());
    if (!separate) GTEST_SKIP() << "du could not be run";
    ASSERT_EQ(ui.model->rowCount(), static_cast<int>(separate->size()));
    for (int row = 0; row < ui.model->rowCount(); ++row) {
        const std::string folder = ui.model->rowAt(row).totals.folder;
        ASSERT_TRUE(separate->count(folder)) << folder;
        // Each All row equals du's figure for that folder minus the folder's own entry, and the
        // grid shows it with thousands separators.
        const int64_t du = separate->at(folder) - own(folder);
        EXPECT_EQ(ui.model->rowAt(row).totals.bytes, du) << folder;
        EXPECT_EQ(ui.model->cellText(row, 0), FormatThousands(du)) << folder;
    }

    click(ui.btTop);
    // Main lists the five top folders Big, Empty, Media, Work and work.
    ASSERT_EQ(ui.model->rowCount(), 5);
    for (int row = 0; row < ui.model->rowCount(); ++row) {
        const std::string top = ui.model->rowAt(row).totals.folder;
        const auto whole = test::DuApparent({"-s"}, top);
        const auto folders = test::DuApparent({"-S"}, top);
        ASSERT_TRUE(whole && folders);
        // du -s gives a top folder's whole tree including every folder entry inside it; taking
        // away each folder's own size, listed by du -S, leaves the files' bytes that Main shows.
        int64_t du = whole->at(top);
        for (const auto& [folder, bytes] : *folders) du -= own(folder);
        EXPECT_EQ(ui.model->rowAt(row).totals.bytes, du) << top;
    }
}

TEST_F(DirHogTest, CleanRemovesAFolderTreeAndTheRowSaysHow) {
    makeTree();
    // Old adds a fourth top folder: 10 + 20 = 30 bytes in 2 files.
    world.makeFile("c/Old/one", 10);
    world.makeFile("c/Old/sub/two", 20);
    auto f = open();
    const DirHogUi ui(*f);
    click(ui.btTop);

    {   // Cancel in the removal window changes nothing.
        test::ScriptedDialogs dialogs;
        ui.grid->selectRow(ui.rowOf(c("Old")));
        // The button for the removal window is named before the click that opens it.
        test::pressInFolderRemoval("BitBtn3", c("Old"));
        click(ui.btDelete);
        EXPECT_TRUE(PathExists(c("Old")));
        EXPECT_EQ(ui.model->cellText(ui.rowOf(c("Old")), 0), "30");
    }
    {   // Delete: the row stays, its size reads DELETED.
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Info, "Deleted 2 files for a savings of 30 bytes.");
        test::pressInFolderRemoval("btDelete", c("Old"));
        click(ui.btDelete);
        EXPECT_FALSE(PathExists(c("Old")));
        const int row = ui.rowOf(c("Old"));
        EXPECT_EQ(ui.model->cellText(row, 0), "DELETED");
        EXPECT_EQ(ui.model->cellText(row, 2), "2") << "the other cells stay";
        // Main here lists Media, Old, Work and work, and the deleted row still counts among them.
        EXPECT_EQ(ui.model->rowCount(), 4);
    }
    {   // A second Clean? on it is refused.
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, "Folder already deleted/recycled");
        // The selection is still on Old's row, now marked DELETED.
        click(ui.btDelete);
    }
    {   // A double click on a row cleans it too; the trash gets its files.
        test::ScriptedDialogs dialogs;
        // Recycling asks about the trash and then about the hidden .b before removing Media's 300
        // bytes; the files land in the world's data/Trash/files.
        dialogs.expectQuestion(kTrashQuestion, DialogButton::Yes)
            .expectQuestion(DisplayPath(c("Media/.b")) +
                                " is hidden, Delete this file and continue deleting the "
                                "remaining files? ",
                            DialogButton::Yes)
            .expectMessage(MessageKind::Info, "Deleted 2 files for a savings of 300 bytes.");
        const int row = ui.rowOf(c("Media"));
        ui.grid->selectRow(row);
        test::pressInFolderRemoval("btRecycle", c("Media"));
        // The double click lands on the row's Name cell, found through the model index of column
        // 5.
        const QRect cell = ui.grid->visualRect(ui.model->index(row, 5));
        QTest::mouseDClick(ui.grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_FALSE(PathExists(c("Media")));
        EXPECT_EQ(ui.model->cellText(ui.rowOf(c("Media")), 0), "RECYCLED");
        EXPECT_TRUE(PathExists(world.path("data/Trash/files/a.mp4")));
        EXPECT_TRUE(PathExists(world.path("data/Trash/files/.b")));
    }
    {   // A run that had to leave the folder (a file would not go) keeps the row.
        const std::string stuck = c("work/w.dat");
        // Unlinking w.dat fails with EACCES while every other file op succeeds; work holds only
        // that file, so nothing goes and its row keeps 50.
        SetFileOpFailureForTesting([stuck](std::string_view op, const std::string& path) {
            return op == "unlink" && path == stuck ? EACCES : 0;
        });
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error,
                              "Couldn't delete file - " + DisplayPath(stuck) + " (" +
                                  QString::fromStdString(ErrorText(EACCES)) + ")")
            .expectMessage(MessageKind::Info, "No files were deleted.");
        ui.grid->selectRow(ui.rowOf(c("work")));
        test::pressInFolderRemoval("btDelete", c("work"));
        click(ui.btDelete);
        EXPECT_TRUE(PathExists(stuck));
        EXPECT_EQ(ui.model->cellText(ui.rowOf(c("work")), 0), "50");
    }
    // The list in the clipboard is the list as scanned.
    EXPECT_TRUE(f->lb().join('\n').contains("30\t"));
}

// A listed folder that was replaced by another one, or whose parent became a
// link to a folder elsewhere holding one of the same name, is not cleaned:
// neither the folder now there nor the link's target loses a file.
TEST_F(DirHogTest, CleanActsOnlyOnTheFolderThatWasListed) {
    makeTree();
    world.makeFile("c/Old/one", 10);
    // A file outside c that the link case points Work at; it must still exist after the refused
    // clean.
    const std::string outside = world.makeFile("outside/Work/Deep/keep.dat", 5);
    struct Case {
        const char* name;
        bool all; // list every folder, not just the top ones
        std::string chosen;
        std::function<std::string()> change; // returns a file that must survive
    } cases[] = {
        {"top folder replaced", false, c("Old"),
         [&] {
             EXPECT_EQ(rename(c("Old").c_str(), c("Old.was").c_str()), 0);
             return world.makeFile("c/Old/new", 3);
         }},
        {"parent swapped for a link", true, c("Work/Deep"),
         [&] {
             EXPECT_EQ(rename(c("Work").c_str(), c("Work.was").c_str()), 0);
             EXPECT_EQ(symlink(world.path("outside/Work").c_str(), c("Work").c_str()), 0);
             return outside;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto f = open();
        const DirHogUi ui(*f);
        // Old is a top folder, so Main suffices; Work/Deep is listed only by All.
        click(k.all ? ui.btAll : ui.btTop);
        const int row = ui.rowOf(k.chosen);
        ASSERT_GE(row, 0);
        const QString size = ui.model->cellText(row, 0);
        // The change runs after the scan, so the folder the window listed and what now stands at
        // that path differ.
        const std::string survivor = k.change();

        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error,
                              DisplayPath(k.chosen) + " is no longer the folder that was chosen (it "
                                                      "was moved or replaced). Nothing was removed.");
        ui.grid->selectRow(row);
        test::pressInFolderRemoval("btDelete", k.chosen);
        click(ui.btDelete);
        EXPECT_TRUE(dialogs.done());
        EXPECT_TRUE(PathExists(survivor));
        EXPECT_EQ(ui.model->cellText(row, 0), size) << "the row is not marked as removed";
    }
    // Both original folders, only renamed, keep their files.
    EXPECT_TRUE(PathExists(c("Old.was/one")));
    EXPECT_TRUE(PathExists(c("Work.was/Deep/x.dat")));
}

TEST_F(DirHogTest, DriveRootsAndSystemFoldersAreRefused) {
    world.makeFile("c/etc/passwd", 10); // named like a system folder, but on the drive
    {
        auto f = open();
        const DirHogUi ui(*f);
        click(ui.btAll);
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, "You cannot delete the root folder using Quillon");
        ui.grid->selectRow(ui.rowOf(c()));
        click(ui.btDelete);
        // Its own etc may go: the removal window opens.
        ui.grid->selectRow(ui.rowOf(c("etc")));
        // With the root refused, the same window still opens the removal window for c/etc, where
        // BitBtn3 is pressed.
        test::pressInFolderRemoval("BitBtn3", c("etc"));
        click(ui.btDelete);
    }
    // The system's own /etc, on a drive whose root is "/": only / and /etc are
    // read, every other folder fails to open.
    DriveTable::Set({{'C', "/", {}}});
    SetWalkOpenFailureForTesting(
        [](const std::string& folder) { return folder != "/" && folder != "/etc"; });
    auto f = open();
    const DirHogUi ui(*f);
    click(ui.btTop);
    // Main on drive / lists only /etc: the root's own files make no Main line and every other
    // folder failed to open.
    ASSERT_EQ(ui.column(5), QStringList{"/etc"});
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Error, "You cannot delete the system folders using Quillon");
    ui.grid->selectRow(0);
    click(ui.btDelete);
    EXPECT_TRUE(FolderExists("/etc"));
}

// A listing that would outgrow its bound stops as after Abort, warns once and
// lists what was counted, without claiming the user stopped it.
TEST_F(DirHogTest, ResourceLimitStopsTheWalkAndListsWhatWasCounted) {
    // 40 folders of one 5-byte file each: All would list 41 lines with c itself.
    for (int i = 0; i < 40; ++i) world.makeFile("c/d" + std::to_string(i) + "/f", 5);
    auto f = open();
    const DirHogUi ui(*f);
    // One walk thread and a limit of 3 entries make the limit stop the walk early.
    f->scanControl()->walkThreads = 1;
    f->entryLimit = 3;
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Warning,
                              "Resource limit reached ... cannot process any more files.");
        click(ui.btAll);
    }
    EXPECT_FALSE(f->searching());
    const int listed = ui.model->rowCount();
    EXPECT_GE(listed, 1);
    EXPECT_LT(listed, 41);
    // A limit stop is not an abort: the clipboard has no ABORTED line and the status does not read
    // as stopped.
    EXPECT_FALSE(f->clipboardText().contains("ABORTED"));
    EXPECT_FALSE(test::StatusSaysStopped(ui.pnlScan->text())) << ui.pnlScan->text().toStdString();

    // Within the bound the whole list comes, without a warning.
    f->entryLimit = 100;
    click(ui.btAll);
    EXPECT_EQ(ui.model->rowCount(), 41);
}

TEST_F(DirHogTest, AbortListsWhatWasCountedAndTheClipboardSaysSo) {
    for (const char* folder : {"a", "b", "c", "d"}) world.makeFile(std::string("c/") + folder + "/f", 5);
    auto f = open();
    const DirHogUi ui(*f);
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Warning, "LIST INCOMPLETE ... ABORTED BY USER");
    f->scanControl()->walkThreads = 1;
    std::atomic<int> opened{0};
    // The open hook never fails a folder; it counts opens from the walk thread and at the third
    // presses Abort from there while the search runs, so the stop lands mid-walk.
    SetWalkOpenFailureForTesting([&](const std::string&) {
        if (++opened == 3) test::PressFromWorker(ui.btAbort, [&] { return f->searching(); });
        return false;
    });
    click(ui.btAll);
    EXPECT_FALSE(f->searching());
    const int listed = ui.model->rowCount();
    EXPECT_GE(listed, 1);
    // Four folders plus c make five lines; an abort after the third open leaves between one and
    // four.
    EXPECT_LT(listed, 5);
    EXPECT_EQ(test::StatusWithoutTime(ui.pnlScan->text()),
              "Folders : " + QString::number(listed));
    EXPECT_TRUE(test::StatusSaysStopped(ui.pnlScan->text())) << ui.pnlScan->text().toStdString();
    ui.item("mnuClipboard")->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    // The clipboard text is the abort line followed by one line per listed row, each of six
    // tab-separated fields.
    ASSERT_EQ(lines.size(), listed + 1);
    EXPECT_EQ(lines.first(), "LIST INCOMPLETE ... ABORTED BY USER");
    EXPECT_EQ(lines.at(1).split('\t').size(), 6);

    // A scan that runs to its end has no abort line.
    SetWalkOpenFailureForTesting(nullptr);
    click(ui.btAll);
    // A full run lists all five folders and its list has no abort line.
    EXPECT_EQ(f->lb().size(), 5);
    EXPECT_FALSE(f->clipboardText().contains("ABORTED"));
}

TEST_F(DirHogTest, PrintBrowseAndTheDrivesThatCannotBeRead) {
    // Three drives; E's root is made to fail opening, so the scan reports it and lists only C and
    // D.
    world.setDrives({{'C', "c"}, {'D', "d"}, {'E', "e"}});
    world.makeFile("c/a/f", 5);
    world.makeFile("d/b/f", 6);
    const std::string eRoot = world.path("e");
    SetWalkOpenFailureForTesting([eRoot](const std::string& folder) { return folder == eRoot; });
    std::vector<std::string> browsed;
    FinderHooks::browse = [&](QWidget*, const std::string& folder, const std::string& file,
                              const QString& mask) {
        browsed = {folder, file, mask.toStdString()};
    };
    auto f = open();
    const DirHogUi ui(*f);
    for (int i = 0; i < ui.pckDrive->count(); ++i) ui.pckDrive->item(i)->setCheckState(Qt::Checked);
    test::ScriptedDialogs dialogs;
    // The error names the third drive as the drive list shows it.
    dialogs.expectMessage(MessageKind::Error, "Can't open drive " + ui.pckDrive->item(2)->text());
    click(ui.btTop);
    // Main across drives, largest first: d/b at 6 bytes before c/a at 5.
    EXPECT_EQ(ui.column(5), (QStringList{DisplayPath(world.path("d/b")), DisplayPath(c("a"))}));

    EXPECT_EQ(f->printTitle(), "Folder hogs on drive(s) C D E ");
    const QStringList printed = f->printLines();
    EXPECT_EQ(printed.first(), "Folder hogs on drive(s) C D E ");
    // Entry 4 of the printout starts with the column titles and entry 5 is the first row, d/b with
    // its 6 bytes.
    EXPECT_TRUE(printed.at(4).startsWith("Size")) << printed.at(4).toStdString();
    EXPECT_TRUE(printed.at(5).contains("6")) << printed.at(5).toStdString();

    // Browse shows because FinderHooks::browse is set; it hands over the folder, an empty file
    // name and mask *.*.
    ASSERT_TRUE(ui.btBrowse->isVisible());
    ui.grid->selectRow(1);
    click(ui.btBrowse);
    EXPECT_EQ(browsed, (std::vector<std::string>{c("a"), "", "*.*"}));
}

// "Open containing folder" shows the selected folder in its parent.
TEST_F(DirHogTest, OpenContainingFolderShowsTheSelectedFolderInTheFileManager) {
    makeTree();
    auto f = open();
    const DirHogUi ui(*f);
    click(ui.btTop);
    // A private D-Bus daemon with a fake file manager registered on it receives the call; the
    // ScopeExit clears the bus override even if an assertion ends the test early.
    const test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    test::FakeFileManager fileManager(bus.address());
    ASSERT_TRUE(fileManager.registered());
    FileManagerCall::setBusForTesting(bus.address());
    const ScopeExit forget([] { FileManagerCall::setBusForTesting(std::nullopt); });
    ui.grid->selectRow(ui.rowOf(c("Media")));
    ui.item("mnuOpenFolder")->trigger();
    // The call reaches the fake only after a wait, so the test polls up to 15 seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.calls().empty(); }, 15000));
    const std::vector<test::ShowItemsCall> calls = fileManager.calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].uris.size(), 1);
    EXPECT_EQ(test::PathOfUri(calls[0].uris[0]), c("Media"));

    // The tree's menu does the same for its chosen row, a file too.
    click(f.get(), "btTree");
    auto* tree = Child<QTreeView>(f.get(), "tree");
    DiskTreeModel* model = f->treeModel();
    model->sort(static_cast<int>(TreeColumn::Name), Qt::AscendingOrder);
    // Sorted by name, Media is c's first child and its two files order as .b then a.mp4, so row 1
    // is a.mp4.
    const QModelIndex media = model->index(0, 0, model->index(0, 0));
    ASSERT_EQ(model->cellText(media), "Media");
    ASSERT_EQ(model->rowCount(media), 2);
    tree->setCurrentIndex(model->index(1, 0, media));
    ASSERT_EQ(model->cellText(tree->currentIndex()), "a.mp4");
    Child<QAction>(Child<QMenu>(f.get(), "mnuTree"), "mnuOpenFolder")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileManager.calls().size() == 2; }, 15000));
    // For a file row the call carries the file's own path.
    EXPECT_EQ(test::PathOfUri(fileManager.calls().at(1).uris.at(0)), c("Media/a.mp4"));
}

// The tree: the drive's folders and files with their sizes, and the window's
// Clean?, Browse and Open containing folder acting on the row chosen in it.
TEST_F(DirHogTest, TreeShowsTheDrivesTreeAndItsRowsWorkWithTheButtons) {
    makeTree();
    world.makeFile("c/Old/one", 10);
    world.makeFile("c/Old/sub/two", 20);
    std::vector<std::string> browsed;
    FinderHooks::browse = [&](QWidget*, const std::string& folder, const std::string& file,
                              const QString& mask) { browsed = {folder, file, mask.toStdString()}; };
    auto f = open();
    const DirHogUi ui(*f);
    f->setSizeMeasure(SizeMeasure::Apparent);
    click(f.get(), "btTree");
    auto* tree = Child<QTreeView>(f.get(), "tree");
    DiskTreeModel* model = f->treeModel();
    // The tree replaces the grid on screen, with the treemap's holder inside the tree page
    // splitter.
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(ui.grid->isVisible());
    EXPECT_TRUE(Child<QSplitter>(f.get(), "treePage")->isAncestorOf(Child<QWidget>(f.get(), "mapHolder")));
    EXPECT_TRUE(Child<QWidget>(f.get(), "mapHolder")->layout());
    // The list's own menu items are away while the tree shows, back with a list.
    for (const char* item : {"mnuSortSize", "mnuPrint", "mnuClipboard"})
        EXPECT_FALSE(Child<QAction>(f.get(), item)->isVisible()) << item;
    // Seven folders: c, Media, Old, Old/sub, Work, Work/Deep and work.
    EXPECT_EQ(test::StatusWithoutTime(ui.pnlScan->text()), "Folders : 7");

    const QModelIndex top = model->index(0, 0);
    ASSERT_TRUE(tree->isExpanded(top));
    EXPECT_EQ(model->cellText(top), DisplayPath(c()));
    const auto rows = [&](const QModelIndex& parent, TreeColumn column) {
        QStringList texts;
        for (int r = 0; r < model->rowCount(parent); ++r)
            texts << model->cellText(model->index(r, static_cast<int>(column), parent));
        return texts;
    };
    test::clickTitle(tree->header(), static_cast<int>(TreeColumn::Name));
    EXPECT_EQ(rows(top, TreeColumn::Name), (QStringList{"Media", "Old", "root.bin", "Work", "work"}));
    // Files counts each folder's whole tree, so Old has 2 from one and sub/two; root.bin is a file
    // and leaves the cell empty.
    EXPECT_EQ(rows(top, TreeColumn::Files), (QStringList{"2", "2", "", "3", "1"}));
    const auto du = test::DuApparent({"-s"}, c("Work"));
    // Unlike the list, the tree's Work size equals du -s as it stands, folder entries included; it
    // is checked only when du runs.
    if (du) {
        EXPECT_EQ(rows(top, TreeColumn::Size).at(3), FormatThousands(du->at(c("Work"))));
    }
    // The bar reads as the percent beside it.
    const QModelIndex bar = model->index(0, static_cast<int>(TreeColumn::Bar), top);
    EXPECT_EQ(bar.data(Qt::AccessibleTextRole).toString(),
              model->cellText(bar.siblingAtColumn(static_cast<int>(TreeColumn::Percent))));

    {   // Clean? removes the chosen folder; its row then says so.
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Info, "Deleted 2 files for a savings of 30 bytes.");
        // Row 1 under c is Old in the name order set above.
        tree->setCurrentIndex(model->index(1, 0, top));
        test::pressInFolderRemoval("btDelete", c("Old"));
        click(ui.btDelete);
        EXPECT_FALSE(PathExists(c("Old")));
        EXPECT_EQ(model->cellText(model->index(1, static_cast<int>(TreeColumn::Size), top)), "DELETED");
    }
    // Browse: a folder itself, a file in its folder.
    const QModelIndex work = model->index(3, 0, top);
    tree->setCurrentIndex(work);
    click(ui.btBrowse);
    EXPECT_EQ(browsed, (std::vector<std::string>{c("Work"), "", "*.*"}));
    tree->expand(work);
    tree->setCurrentIndex(model->index(model->rowCount(work) - 1, 0, work)); // last by name: z.dat
    click(ui.btBrowse);
    EXPECT_EQ(browsed, (std::vector<std::string>{c("Work"), "z.dat", "*.*"}));

    // The other measure, from the tree's menu, goes to the caller to be stored.
    std::optional<SizeMeasure> chosen;
    f->sizeMeasureChosen = [&](SizeMeasure measure) { chosen = measure; };
    // mnuApparent starts ticked since Apparent was set; triggering it switches to Allocated, which
    // is passed to sizeMeasureChosen and renames the size title.
    QAction* apparent = Child<QAction>(Child<QMenu>(f.get(), "mnuTree"), "mnuApparent");
    EXPECT_TRUE(apparent->isChecked());
    apparent->trigger();
    EXPECT_EQ(chosen, SizeMeasure::Allocated);
    EXPECT_EQ(f->sizeMeasure(), SizeMeasure::Allocated);
    EXPECT_EQ(model->headerData(static_cast<int>(TreeColumn::Size), Qt::Horizontal, Qt::DisplayRole),
              "Size on Disk");
}

// The map below the tree shows the current row's drive with the row
// outlined; a tile clicked in the map becomes the tree's current row.
TEST_F(DirHogTest, TheMapAndTheTreeFollowEachOther) {
    makeTree();
    auto f = open();
    // A larger window gives the map room to draw small tiles.
    f->resize(900, 700);
    click(f.get(), "btTree");
    auto* tree = Child<QTreeView>(f.get(), "tree");
    auto* map = Child<TreemapView>(f.get(), "treemap");
    DiskTreeModel* model = f->treeModel();
    ASSERT_TRUE(map->isVisible());
    const QModelIndex top = model->index(0, 0);
    ASSERT_TRUE(map->shownRoot());
    EXPECT_EQ(map->shownRoot(), model->placeOf(top)->node);

    // The tree's row, outlined in the map.
    test::clickTitle(tree->header(), static_cast<int>(TreeColumn::Name));
    const QModelIndex work = model->index(3, 0, top); // Work, by name
    tree->setCurrentIndex(work);
    EXPECT_EQ(map->selected(), model->placeOf(work)->node);

    // A file's tile clicked in the map: its row becomes current, its folder opened.
    tree->expand(work);
    const QModelIndex file = model->index(0, 0, work);
    const MapNode fileNode = model->placeOf(file)->node;
    // Moving the current row to c and collapsing Work first leaves the map click as the only thing
    // that can bring them back.
    tree->setCurrentIndex(top);
    tree->collapse(work);
    const std::optional<QRectF> tile = map->nodeRect(fileNode);
    ASSERT_TRUE(tile) << "the file is large enough to be drawn";
    QTest::mouseClick(map, Qt::LeftButton, {}, tile->center().toPoint());
    ASSERT_TRUE(model->placeOf(tree->currentIndex()));
    EXPECT_EQ(model->placeOf(tree->currentIndex())->node, fileNode);
    EXPECT_TRUE(tree->isExpanded(work));

    // Another measure lays the map out again; a new search lets go of the old trees.
    f->setSizeMeasure(SizeMeasure::Apparent);
    // The new layout keeps the selection on the same node.
    EXPECT_EQ(map->selected(), fileNode);
    click(f.get(), "btTree");
    // A new scan builds a new tree, and the map shows its root.
    EXPECT_EQ(map->shownRoot(), model->placeOf(model->index(0, 0))->node);
}

TEST_F(DirHogTest, AnEmptyDriveListsNothing) {
    auto f = open();
    const DirHogUi ui(*f);
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Info, "No files found.");
    // All on an empty c: an info message, no rows, and Options and Clean? stay hidden.
    click(ui.btAll);
    EXPECT_EQ(ui.model->rowCount(), 0);
    EXPECT_FALSE(ui.btOptions->isVisible());
    EXPECT_FALSE(ui.btDelete->isVisible());
}

} // namespace
} // namespace quillon
