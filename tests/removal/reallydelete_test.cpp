/*
 * Drives the removal window TfrmReallyDelete through its buttons in a temporary world with drives
 * C and D, scripted dialogs and a fixed clock. Each test opens the window with files and waits
 * until Close is enabled, which marks the protected files as sorted onto the NON-DELETE list. It
 * then moves files between the two lists or starts a delete, trash, zip or link run. Failures are
 * injected through the testing hooks for file operations, trash moves and zip writes, and the
 * fixture switches each hook off when a test ends. Outcomes are checked on disk, in the window's
 * work list and in the running totals that the main settings store keeps under the Quillon
 * section.
 */
#include "platform/eventpump.h"
#include "platform/filefacts.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "platform/zip.h"
#include "platform/zipreader.h"
#include "removal/removal.h"
#include "removal/removal_ui.h"
#include "shell/launcher.h"
#include "shell/protected.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include "support/archives.h"
#include "support/modal.h"
#include "support/press_from_worker.h"
#include "support/removal_texts.h"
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
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace quillon {
namespace {

using test::acceptZipOptions;
using test::ArchivedNames;
using test::click;
using test::ItemTexts;
using test::SelectRows;
using test::whenModalOpens;

// Shown when every file handed over is protected; kNoFiles is shown when an action is tried while
// the deletion panel is empty.
const QString kAllProtected =
    "All files selected appear on the NON-DELETE list.  To delete the files anyway, move them "
    "off of the NON-DELETE list onto the DELETION PANEL.";
const QString kNoFiles =
    "There are no files on the deletion panel.  In order to perform this operation you need to "
    "move files from the NON-DELETE list to the deletion panel.";
using test::kTrashQuestion;
// Asked when Close is pressed while a run is going.
const QString kAbortQuestion = "Really abort?  Folders may be partially deleted!";

// Builds the confirmation question for a delete run: 1 gives "1 file" and 3 gives "3 files".
QString reallyDelete(int files) {
    return QString("Really delete?\n\n%1 will be deleted for good; they cannot be recovered.")
        .arg(files == 1 ? QString("1 file") : QString("%1 files").arg(files));
}


// c/bin is the only PATH entry and c/app is listed in folders.txt, so files under either folder
// count as protected; the zip folder points at the world's zips folder.
class ReallyDeleteTest : public ::testing::Test {
  protected:
    ReallyDeleteTest() {
        world.setDrives({{'C', "c"}, {'D', "d"}});
        world.setEnv("PATH", world.makeFolder("c/bin"));
        world.writeFile("config/quillon/folders.txt", world.makeFolder("c/app") + "/\r\n");
        ProtectedFolderList::Instance().GetSearchPath();
        ProtectedFolderList::Instance().forgetLastQuery();
        SettingsStore::Main().writeString("ZipFile", "Path", world.makeFolder("zips"));
    }
    // Switches every testing hook off and closes any modal left open, so injected failures or
    // stray dialogs do not carry over into the next test.
    ~ReallyDeleteTest() override {
        SetTurnIntervalForTesting(std::nullopt);
        SetFileOpFailureForTesting(nullptr);
        SetTrashFailureForTesting(nullptr);
        ZipWriter::SetWriteFailureForTesting(false);
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
    }

    // The paths are handed over without a seen identity (nullopt), so the window has no recorded
    // state to compare them with.
    std::unique_ptr<TfrmReallyDelete> open(const std::vector<std::string>& paths,
                                           const QString& category = {}) {
        std::vector<SeenFile> files;
        for (const std::string& path : paths)
            files.push_back(SeenFile{path, std::nullopt});
        return open(files, category);
    }
    std::unique_ptr<TfrmReallyDelete> open(const std::vector<SeenFile>& files,
                                           const QString& category = {}) {
        auto window = std::make_unique<TfrmReallyDelete>();
        window->setFiles(files);
        window->ZipCategory = category;
        window->show();
        // The protected files are sorted out just after the window shows.
        const test::ReallyDeleteUi ui(*window);
        // Close turns enabled once the sorting is done; the 5 second limit keeps a stuck window
        // from hanging the test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.btClose->isEnabled(); }, 5000));
        return window;
    }
    // Reads a running total from the settings store, where -1 means the key was never written,
    // which tests use to show that a run counted nothing.
    int64_t total(const char* key) const {
        return SettingsStore::Main().readInteger("Quillon", key, -1);
    }

    test::TestWorld world;
    // The fixed clock sets the time used in archive names and in DelDate and ZipDate.
    const DateTime now = EncodeDateTime(2026, 12, 8, 21, 42, 30);
    test::FixedClock clock{now};
};

// Both files are protected, tool through the PATH folder and db through c/app, so the deletion
// panel starts empty.
TEST_F(ReallyDeleteTest, AllProtectedEmptiesThePanelAndWarnsAfterAMoment) {
    const std::string tool = world.makeFile("c/bin/tool", 10);
    const std::string db = world.makeFile("c/app/data.db", 20);
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Info, kAllProtected);

    auto w = open({tool, db});
    const test::ReallyDeleteUi ui(*w);
    EXPECT_EQ(w->windowTitle(), "Clean up the following files");
    EXPECT_EQ(ui.lb1->count(), 0);
    // The kept list shows db before tool, not in the order the files were given.
    EXPECT_EQ(ItemTexts(ui.lb2), (QStringList{DisplayPath(db), DisplayPath(tool)}));
    EXPECT_EQ(ui.lblDelete->text(), "Delete - 0, Do NOT delete - 2");
    EXPECT_EQ(ui.lblLeft->text(), "Deletion Panel - files to be deleted: 0");
    EXPECT_EQ(ui.lblRight->text(), "Files that will NOT be deleted: 2");
    EXPECT_EQ(ui.lblSavings->text(), "0 bytes") << "nothing on the deletion panel, nothing saved";
    // The warning waits until the window is up.
    EXPECT_FALSE(dialogs.done());
    EXPECT_EQ(ui.TabbedNotebook1->currentIndex(), 0);
    EXPECT_TRUE(ui.Timer1->isActive());
    EXPECT_EQ(ui.Timer1->interval(), 500);

    // Once the timer fires, the page switches to the kept list, the warning has been shown and the
    // timer has stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.TabbedNotebook1->currentIndex() == 1; }, 5000));
    EXPECT_TRUE(dialogs.done());
    EXPECT_FALSE(ui.Timer1->isActive());
}

TEST_F(ReallyDeleteTest, FilesMoveBothWaysAndThePageFollows) {
    const std::string a = world.makeFile("c/work/a.txt", 1);
    const std::string b = world.makeFile("c/work/B.txt", 1);
    const std::string c = world.makeFile("c/work/c.txt", 1);
    const std::string tool = world.makeFile("c/bin/tool", 1);
    test::ScriptedDialogs none;
    auto w = open({c, tool, b, a});
    const test::ReallyDeleteUi ui(*w);
    // Savings add up the sizes on the deletion panel only: three 1-byte work files make 3 bytes,
    // and the protected tool is left out.
    EXPECT_EQ(ui.lblSavings->text(), "3 bytes");

    // Sorted as read, not by byte value ('B' < 'a').
    EXPECT_EQ(ItemTexts(ui.lb1),
              (QStringList{DisplayPath(a), DisplayPath(b), DisplayPath(c)}));
    EXPECT_EQ(ItemTexts(ui.lb2), (QStringList{DisplayPath(tool)}));
    EXPECT_EQ(ui.TabbedNotebook1->tabText(0), "Files to be deleted");
    EXPECT_EQ(ui.TabbedNotebook1->tabText(1), "Do not delete these files");
    // The move buttons and Reason stay disabled until rows are selected in their own list.
    EXPECT_FALSE(ui.btToAgainst->isEnabled());
    EXPECT_FALSE(ui.btMoveLeft->isEnabled());
    EXPECT_FALSE(ui.btReason->isEnabled());

    SelectRows(ui.lb1, {0, 2});
    EXPECT_TRUE(ui.btToAgainst->isEnabled());
    click(ui.btToAgainst);
    EXPECT_EQ(ItemTexts(ui.lb1), (QStringList{DisplayPath(b)}));
    EXPECT_EQ(ItemTexts(ui.lb2),
              (QStringList{DisplayPath(tool), DisplayPath(a), DisplayPath(c)}));
    EXPECT_EQ(ui.lblDelete->text(), "Delete - 1, Do NOT delete - 3");
    EXPECT_FALSE(ui.btToAgainst->isEnabled());
    EXPECT_EQ(ui.TabbedNotebook1->currentIndex(), 0);

    SelectRows(ui.lb1, {0});
    click(ui.btToAgainst);
    // Emptying the deletion panel switches the page to the kept list.
    EXPECT_EQ(ui.lb1->count(), 0);
    EXPECT_EQ(ui.TabbedNotebook1->currentIndex(), 1);
    EXPECT_EQ(ui.lblRight->text(), "Files that will NOT be deleted: 4");

    SelectRows(ui.lb2, {1});
    EXPECT_TRUE(ui.btMoveLeft->isEnabled());
    EXPECT_TRUE(ui.btReason->isEnabled());
    // Moving one file back still leaves files on the kept list, so the page stays on 1; only
    // emptying that list switches the page back to 0.
    click(ui.btMoveLeft);
    EXPECT_EQ(ui.TabbedNotebook1->currentIndex(), 1);
    ui.lb2->selectAll();
    click(ui.btMoveLeft);
    EXPECT_EQ(ItemTexts(ui.lb1), (QStringList{DisplayPath(tool), DisplayPath(a),
                                                   DisplayPath(b), DisplayPath(c)}));
    EXPECT_EQ(ui.TabbedNotebook1->currentIndex(), 0);
    EXPECT_EQ(ui.lblLeft->text(), "Deletion Panel - files to be deleted: 4");
    EXPECT_FALSE(ui.btMoveLeft->isEnabled());
    EXPECT_FALSE(ui.btReason->isEnabled());
    EXPECT_EQ(ui.lblSavings->text(), "4 bytes") << "the savings follow the moves";
    // deletionPaths returns the panel's paths in the same order as lb1 shows them.
    EXPECT_EQ(w->deletionPaths(), (std::vector<std::string>{tool, a, b, c}));
}

// The three files are kept for three reasons: a folder on PATH, a folder listed in folders.txt,
// and a move made by the user.
TEST_F(ReallyDeleteTest, ReasonTellsWhyAFileIsKept) {
    const std::string tool = world.makeFile("c/bin/tool", 1);
    const std::string db = world.makeFile("c/app/data.db", 1);
    const std::string mine = world.makeFile("c/work/mine.txt", 1);
    auto w = open({tool, db, mine});
    const test::ReallyDeleteUi ui(*w);
    ui.lb1->selectAll();
    click(ui.btToAgainst);

    const struct {
        std::string path;
        QString tail;
    } cases[] = {
        {tool, " is on the DO NOT DELETE LIST since the folder that it is stored in is in the "
               "search path"},
        {db, " is on the DO NOT DELETE LIST since the folder that it is stored in is referenced by "
             "the installed software"},
        {mine, " is on the DO NOT DELETE LIST because you moved it here."},
    };
    // Each case selects its row and expects one info message naming that file; a fresh
    // ScriptedDialogs for each case holds only that click's expectation.
    for (const auto& c : cases) {
        const auto found = ui.lb2->findItems(DisplayPath(c.path), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        ui.lb2->setCurrentItem(found[0]);
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Info,
                              "This file \"" + DisplayPath(c.path) + "\"" + c.tail);
        click(ui.btReason);
    }
}

// With the panel empty, delete, trash and zip each show only kNoFiles, the window stays on its
// buttons and the file survives.
TEST_F(ReallyDeleteTest, ActionsOnAnEmptyPanelOnlyExplain) {
    const std::string a = world.makeFile("c/work/a.txt", 1);
    auto w = open({a});
    const test::ReallyDeleteUi ui(*w);
    ui.lb1->selectAll();
    click(ui.btToAgainst);
    test::ScriptedDialogs dialogs;
    for (QPushButton* button : {ui.btDelete, ui.btRecycle, ui.btZip}) {
        dialogs.expectMessage(MessageKind::Info, kNoFiles);
        click(button);
    }
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ui.pnlStack->currentWidget(), ui.pnlButtons);
    EXPECT_TRUE(PathExists(a));
}

TEST_F(ReallyDeleteTest, DeclinedActionsChangeNothing) {
    const struct {
        const char* name;
        std::function<void(test::ScriptedDialogs&)> script;
        // A pointer to member, so one loop can click a different button of each case's
        // ReallyDeleteUi.
        QPushButton* test::ReallyDeleteUi::*button;
    } cases[] = {
        {"delete",
         [](test::ScriptedDialogs& d) {
             d.expectQuestion(reallyDelete(1), DialogButton::No)
                 .expectMessage(MessageKind::Info, "Files not deleted");
         },
         &test::ReallyDeleteUi::btDelete},
        {"recycle",
         [](test::ScriptedDialogs& d) {
             d.expectQuestion(kTrashQuestion, DialogButton::No)
                 .expectMessage(MessageKind::Info, "Files not deleted");
         },
         &test::ReallyDeleteUi::btRecycle},
        {"zip options cancelled",
         [](test::ScriptedDialogs&) {
             // Cancelling the zip options dialog ends the zip action before anything is stored.
             test::cancelZipOptions();
         },
         &test::ReallyDeleteUi::btZip},
    };
    const std::string a = world.makeFile("c/work/a.txt", 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open({a});
        const test::ReallyDeleteUi ui(*w);
        {
            test::ScriptedDialogs dialogs;
            c.script(dialogs);
            click(ui.*c.button);
        }
        EXPECT_TRUE(PathExists(a));
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->running());
        EXPECT_EQ(ui.pnlStack->currentWidget(), ui.pnlButtons);
        EXPECT_EQ(w->deletionPaths(), std::vector<std::string>{a});
        // All three totals stay at -1, so a declined action wrote none of the counters.
        EXPECT_EQ(total("Ndelete"), -1);
        EXPECT_EQ(total("NWaste"), -1);
        EXPECT_EQ(total("NZip"), -1);
    }
}

// A run shows its progress at the window's turns, not per file: a label
// changed per file costs a layout and, with a screen reader listening, an
// event each, which made a long list of small files take many times longer
// than the deletions themselves.
TEST_F(ReallyDeleteTest, ProgressIsShownAtTheWindowsTurnsNotPerFile) {
    std::vector<std::string> paths;
    for (int i = 0; i < 50; ++i)
        paths.push_back(world.makeFile("c/many/f" + std::to_string(i) + ".tmp", 10));
    auto w = open(paths, "TempClean");
    const test::ReallyDeleteUi ui(*w);
    int barChanges = 0;
    QObject::connect(ui.bar, &QProgressBar::valueChanged, [&] { ++barChanges; });
    // The window takes one turn as the run starts; no other is due before it ends.
    SetTurnIntervalForTesting(3600 * 1000);
    {
        test::ScriptedDialogs dialogs;
        // 50 files of 10 bytes each make the 500 bytes in the summary.
        dialogs.expectQuestion(reallyDelete(50), DialogButton::Yes)
            .expectMessage(MessageKind::Info, "Deleted 50 files (500 bytes).");
        click(ui.btDelete);
    }
    // At most two value changes are allowed: the reset at the start and the one turn.
    EXPECT_LE(barChanges, 2) << "the bar is set to its start and at the one turn, not per file";
    for (const std::string& path : paths)
        EXPECT_FALSE(PathExists(path)) << path;
}

TEST_F(ReallyDeleteTest, DeleteAllGoesOnPastAFailureAndCountsOnlyWhatWent) {
    const std::string a = world.makeFile("c/work/a.tmp", 100);
    const std::string b = world.makeFile("c/work/b.tmp", 2000);
    // c is made read-only (0444) and handed over first, to show that it goes without a question.
    const std::string c = world.makeFile("c/work/c.tmp", 30000, std::nullopt, std::nullopt, 0444);
    auto w = open({c, a, b}, "TempClean");
    const test::ReallyDeleteUi ui(*w);

    // Seen from inside the run, at the file that fails.
    bool closeEnabled = true, progressShown = false, closedMidRun = true;
    QString shownName;
    // The hook is consulted for each file operation: 0 lets it go and a nonzero errno fails it, so
    // only b's unlink fails here.
    SetFileOpFailureForTesting([&](std::string_view op, const std::string& path) {
        if (path != b) return 0;
        // The run waits here, at b, while the window shows it at its next turn.
        test::WaitOnWindowThread([&] { return ui.lblName->text() == DisplayPath(b); });
        test::RunOnWindowThread([&] {
            closeEnabled = ui.btClose->isEnabled();
            progressShown = ui.pnlStack->currentWidget() == ui.pnlProgress && ui.bar->isVisible();
            shownName = ui.lblName->text();
            // A close and a reject are both tried mid-run; the close must be refused, and the
            // window still ends Accepted.
            closedMidRun = w->close();
            w->reject();
        });
        return op == "unlink" ? EACCES : 0;
    });
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(reallyDelete(3), DialogButton::Yes)
            .expectMessage(MessageKind::Error,
                           "Couldn't delete file - " + DisplayPath(b) + " (Permission denied)")
            .expectMessage(MessageKind::Info,
                           "Deleted 2 files (30,100 bytes).  1 file could not be deleted.");
        click(ui.btDelete);
        EXPECT_EQ(dialogs.lastDefaultButton(), DialogButton::No) << "deleting for good is never the default";
    }
    EXPECT_FALSE(closeEnabled);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(shownName, DisplayPath(b));
    EXPECT_FALSE(closedMidRun);

    EXPECT_FALSE(PathExists(a));
    EXPECT_TRUE(PathExists(b));
    EXPECT_FALSE(PathExists(c)) << "read-only files go without a question";
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    // Each file with what became of it, the panel empty.
    EXPECT_EQ(ui.lb1->count(), 0);
    // processed() keeps the panel order c, a, b, so the outcomes read Deleted, Failed, Deleted,
    // each with a result attached.
    const std::vector<RemovalItem>& done = w->workList().processed();
    ASSERT_EQ(done.size(), 3u);
    const FileOutcome outcomes[] = {FileOutcome::Deleted, FileOutcome::Failed,
                                    FileOutcome::Deleted};
    for (size_t i = 0; i < done.size(); ++i) {
        ASSERT_TRUE(done[i].result) << done[i].file.path;
        EXPECT_EQ(done[i].result->outcome, outcomes[i]) << done[i].file.path;
    }
    EXPECT_EQ(total("Ndelete"), 2);
    EXPECT_EQ(total("SizeDelete"), 30100);
    EXPECT_EQ(total("NWaste"), 0);
    // DelDate holds the fixed clock's day number.
    EXPECT_EQ(total("DelDate"), DayNumber(now));
}

TEST_F(ReallyDeleteTest, RecycleMovesFilesToTheTrash) {
    const std::string a = world.makeFile("c/work/a.tmp", 100);
    const std::string b = world.makeFile("c/work/b \xff.tmp", 200);
    auto w = open({a, b});
    const test::ReallyDeleteUi ui(*w);
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(kTrashQuestion, DialogButton::Yes)
            .expectMessage(MessageKind::Info, "Moved 2 files (300 bytes) to the trash.");
        click(ui.btRecycle);
    }
    // The trash keeps each file under files/ and a matching .trashinfo under info/, both under the
    // same name.
    for (const char* name : {"a.tmp", "b \xff.tmp"}) {
        EXPECT_TRUE(PathExists(world.path("data/Trash/files/") + name)) << name;
        EXPECT_TRUE(PathExists(world.path("data/Trash/info/") + name + ".trashinfo")) << name;
    }
    EXPECT_FALSE(PathExists(a));
    EXPECT_FALSE(PathExists(b));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // 100 + 200 = 300 bytes are counted as trashed, and Ndelete is written as 0 rather than left
    // at -1.
    EXPECT_EQ(total("NWaste"), 2);
    EXPECT_EQ(total("SizeWaste"), 300);
    EXPECT_EQ(total("Ndelete"), 0);
    EXPECT_EQ(total("DelDate"), DayNumber(now));
}

// Copies among equal contents handed over with the copy their group keeps:
// "Replace by links" makes each of them a hard link to it, says first what
// that means, and counts the freed space with the deletions. A copy without
// a kept copy stays as it is.
TEST_F(ReallyDeleteTest, LinksReplaceTheCopiesAndEveryPathStays) {
    // Three files share 20000 bytes of contents; lonely differs and is given no kept file.
    const std::string bytes(20000, 's');
    const std::string kept = world.writeFile("c/a/kept.dat", bytes);
    const std::string one = world.writeFile("c/b/one.dat", bytes);
    const std::string two = world.writeFile("c/b/two.dat", bytes);
    const std::string lonely = world.writeFile("c/b/lonely.dat", "alone");
    const auto seen = [](const std::string& path) {
        FileFacts facts;
        EXPECT_TRUE(ReadFileFacts(path, facts));
        return SeenFile{path, SeenIdentity(facts)};
    };
    // Freed space is counted in allocated 512-byte blocks (st_blocks), not in file length, so the
    // expected figure follows the filesystem.
    const auto blocks = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0);
        return int64_t{st.st_blocks} * 512;
    };
    const int64_t freed = blocks(one) + blocks(two);

    auto w = std::make_unique<TfrmReallyDelete>();
    // The second list pairs each file with its kept copy by position: one and two go to kept, and
    // lonely goes to nullopt.
    w->setFiles({seen(one), seen(lonely), seen(two)}, {seen(kept), std::nullopt, seen(kept)});
    w->show();
    const test::ReallyDeleteUi ui(*w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.btClose->isEnabled(); }, 5000));
    auto* btLink = test::Child<QPushButton>(w.get(), "btLink");
    // The link button and its kind selector show only when kept copies are handed over.
    ASSERT_TRUE(btLink->isVisible());
    EXPECT_TRUE(test::Child<QComboBox>(w.get(), "cbLinkKind")->isVisible());
    {
        test::ScriptedDialogs dialogs;
        dialogs
            .expectQuestion("Replace 2 files by hard links to the copy of their group that stays?"
                            "\n\n" + LinkMeaningText(LinkKind::Hard) +
                                "\n\n1 file without an unmarked copy to link to stays as it is.",
                            DialogButton::Yes)
            .expectMessage(MessageKind::Info,
                           QString("Replaced 2 files by links, freeing %1 bytes.")
                               .arg(FormatThousands(freed)));
        click(btLink);
    }
    struct stat keptStat {};
    ASSERT_EQ(lstat(kept.c_str(), &keptStat), 0);
    for (const std::string& copy : {one, two}) {
        struct stat st {};
        ASSERT_EQ(lstat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, keptStat.st_ino) << copy;
    }
    EXPECT_EQ(world.readFile(lonely), "alone");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Links are counted with deletions: Ndelete becomes 2 and SizeDelete the freed blocks.
    EXPECT_EQ(total("Ndelete"), 2);
    EXPECT_EQ(total("SizeDelete"), freed);

    // Files handed over without kept copies are not offered links.
    auto plain = open({lonely});
    EXPECT_FALSE(test::Child<QPushButton>(plain.get(), "btLink")->isVisible());
}

TEST_F(ReallyDeleteTest, RecycleReportsAFailureAndGoesOn) {
    const std::string a = world.makeFile("c/work/a.tmp", 100);
    const std::string b = world.makeFile("c/work/b.tmp", 200);
    const std::string c = world.makeFile("c/work/c.tmp", 400);
    // The trash hook fails only b, and a and c still go.
    SetTrashFailureForTesting([&](const std::string& path) { return path == b; });
    auto w = open({a, b, c});
    const test::ReallyDeleteUi ui(*w);
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(kTrashQuestion, DialogButton::Yes)
            .expectMessage(MessageKind::Error, "Couldn't move file to the trash - " + DisplayPath(b) +
                                                   " (Invalid cross-device link)")
            .expectMessage(MessageKind::Info,
                           "Moved 2 files (500 bytes) to the trash.  1 file could not be moved.");
        click(ui.btRecycle);
    }
    EXPECT_TRUE(PathExists(world.path("data/Trash/files/a.tmp")));
    EXPECT_TRUE(PathExists(b));
    EXPECT_TRUE(PathExists(world.path("data/Trash/files/c.tmp")));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(total("NWaste"), 2);
    EXPECT_EQ(total("SizeWaste"), 500);
}

// Files are handed over in the order d1, c2, c1; each drive gets its own archive, named by drive
// letter, category and the fixed clock's stamp.
TEST_F(ReallyDeleteTest, ZipStoresEachDriveInItsOwnArchiveThenDeletes) {
    const std::string c1 = world.makeFile("c/docs/a b.txt", 3000);
    const std::string c2 = world.makeFile("c/docs/\xff.dat", 500);
    const std::string d1 = world.makeFile("d/data/y.bin", 70000);
    const std::string zips = world.path("zips");
    const std::string archiveC = zips + "/Drive-C-TempClean08Dec262142.zip";
    const std::string archiveD = zips + "/Drive-D-TempClean08Dec262142.zip";
    const QString done =
        "Files deleted and stored in archive zip files in the folder \"" + DisplayPath(zips) + "\"";
    {
        auto w = open({d1, c2, c1}, "TempClean");
        const test::ReallyDeleteUi ui(*w);
        w->ZipBatchBytes = 1; // one commit per file: later commits must keep the earlier ones
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Info, done);
        acceptZipOptions("backup run");
        click(ui.btZip);
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    // Entries are named relative to the drive's root folder, without the drive itself.
    EXPECT_EQ(ArchivedNames(archiveC), (std::vector<std::string>{"docs/a b.txt", "docs/\xff.dat"}));
    EXPECT_EQ(ArchivedNames(archiveD), (std::vector<std::string>{"data/y.bin"}));
    std::string error;
    EXPECT_EQ(ZipReader::Open(archiveC, &error)->comment(), "backup run");
    EXPECT_FALSE(PathExists(c1));
    EXPECT_FALSE(PathExists(c2));
    EXPECT_FALSE(PathExists(d1));
    // 3000 + 500 + 70000 = 73500 bytes are zipped; Ndelete stays unwritten because a zip run
    // counts only under NZip.
    EXPECT_EQ(total("NZip"), 3);
    EXPECT_EQ(total("SizeZip"), 73500);
    EXPECT_EQ(total("ZipDate"), DayNumber(now));
    EXPECT_EQ(total("Ndelete"), -1);

    // A second run within the same minute adds to the same archive.
    const std::string c3 = world.makeFile("c/later.txt", 20);
    {
        auto w = open({c3}, "TempClean");
        const test::ReallyDeleteUi ui(*w);
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Info, done);
        acceptZipOptions("backup run");
        click(ui.btZip);
    }
    // The second run adds later.txt and keeps the earlier entries, so NZip rises from 3 to 4.
    EXPECT_EQ(ArchivedNames(archiveC),
              (std::vector<std::string>{"docs/a b.txt", "docs/\xff.dat", "later.txt"}));
    EXPECT_EQ(total("NZip"), 4);
}

// The closing message of a zip run says what happened to the files: only
// when every file was stored and deleted does it say just that.
TEST_F(ReallyDeleteTest, ZipRunSummaryTellsWhatWasStoredAndWhatWasDeleted) {
    // Each kind of trouble hits one step for b: its unlink, its contents after storing, its
    // contents before the run, or the writing of the archive.
    enum class Trouble { None, DeleteFails, ChangedAfterStoring, ChangedBeforeTheRun, DiskFull };
    struct Case {
        const char* name;
        Trouble trouble;
        bool errorBox;       // "Couldn't delete file - b" as it happens
        const char* summary; // {b}: b's path, {zips}: the folder; empty: no summary
        std::vector<const char*> kept;
        std::vector<const char*> stored;
        int64_t zipped;
    };
    const Case cases[] = {
        {"all stored and deleted",
         Trouble::None,
         false,
         "Files deleted and stored in archive zip files in the folder \"{zips}\"",
         {},
         {"a", "b", "c"},
         3},
        {"delete failed",
         Trouble::DeleteFails,
         true,
         "Deleted 2 files (30,100 bytes), stored in archive zip files in the folder \"{zips}\"."
         "\n\n1 file stored but not deleted:\nCouldn't delete file - {b} (Operation not permitted)",
         {"b"},
         {"a", "b", "c"},
         2},
        {"changed after it was stored",
         Trouble::ChangedAfterStoring,
         false,
         "Deleted 2 files (30,100 bytes), stored in archive zip files in the folder \"{zips}\"."
         "\n\n1 file stored but not deleted:\nStored, not deleted - {b}: it has changed since it "
         "was "
         "stored",
         {"b"},
         {"a", "b", "c"},
         2},
        {"changed before the run",
         Trouble::ChangedBeforeTheRun,
         false,
         "Deleted 2 files (30,100 bytes), stored in archive zip files in the folder \"{zips}\"."
         "\n\n1 file left alone:\nLeft alone - {b}: it has changed since it was found",
         {"b"},
         {"a", "c"},
         2},
        {"archive cannot be written", Trouble::DiskFull, false, "", {"a", "b", "c"}, {}, 0},
    };
    const std::string zips = world.path("zips");
    int round = 0;
    // Each round uses its own folder and category, so it never meets the files or archives of an
    // earlier round.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string dir = "r" + std::to_string(++round);
        const QString category = QString::fromStdString("Run" + dir);
        const std::string archive = zips + "/Drive-C-" + category.toStdString() + "08Dec262142.zip";
        const std::map<std::string, std::string> path = {
            {"a", world.makeFile("c/" + dir + "/a.txt", 100)},
            {"b", world.makeFile("c/" + dir + "/b.txt", 2000)},
            {"c", world.makeFile("c/" + dir + "/c.txt", 30000)},
        };
        // std::map goes through the keys a, b, c in order, so the files are handed over in that
        // order with identities read at this point.
        std::vector<SeenFile> files;
        for (const auto& [key, file] : path) {
            FileFacts facts;
            ASSERT_TRUE(ReadFileFacts(file, facts));
            files.push_back(SeenFile{file, SeenIdentity(facts)});
        }
        switch (k.trouble) {
        case Trouble::None:
            break;
        case Trouble::DeleteFails:
            SetFileOpFailureForTesting([&](std::string_view op, const std::string& p) {
                return op == "unlink" && p == path.at("b") ? EPERM : 0;
            });
            break;
        // b is changed during a's unlink, after the batch holding b is stored but before b's own
        // unlink.
        case Trouble::ChangedAfterStoring:
            // Once the batch is stored, b changes before its turn to go.
            SetFileOpFailureForTesting([&](std::string_view op, const std::string& p) {
                if (op == "unlink" && p == path.at("a"))
                    world.writeFile("c/" + dir + "/b.txt", "new");
                return 0;
            });
            break;
        case Trouble::ChangedBeforeTheRun:
            // b changes after its identity was read, so the run leaves it alone and does not store
            // it.
            world.writeFile("c/" + dir + "/b.txt", "new");
            break;
        case Trouble::DiskFull:
            ZipWriter::SetWriteFailureForTesting(true);
            break;
        }
        // NZip is still unwritten (-1) in the first round; clamping it at 0 lets the difference
        // count only this round's files.
        const int64_t zippedBefore = std::max<int64_t>(total("NZip"), 0);
        auto w = open(files, category);
        const test::ReallyDeleteUi ui(*w);
        {
            test::ScriptedDialogs dialogs;
            if (k.errorBox)
                dialogs.expectMessage(MessageKind::Error, "Couldn't delete file - " +
                                                              DisplayPath(path.at("b")) +
                                                              " (Operation not permitted)");
            if (k.trouble == Trouble::DiskFull)
                dialogs.expectMessage(
                    MessageKind::Error,
                    "The archive zip file \"" + QString::fromStdString(archive) +
                        "\" cannot be written: No space left on device\n\nFiles that "
                        "were not stored in an archive have not been deleted.");
            // An empty summary means no closing message is expected.
            if (*k.summary)
                dialogs.expectMessage(MessageKind::Info,
                                      QString(k.summary)
                                          .replace("{b}", DisplayPath(path.at("b")))
                                          .replace("{zips}", DisplayPath(zips)));
            acceptZipOptions("");
            click(ui.btZip);
            EXPECT_TRUE(dialogs.done());
        }
        // The hooks are switched off right after the run, so the checks on disk see no injected
        // failures.
        SetFileOpFailureForTesting(nullptr);
        ZipWriter::SetWriteFailureForTesting(false);
        for (const auto& [key, file] : path) {
            // A file must exist afterwards exactly when its key is listed in kept.
            const bool kept = std::find_if(k.kept.begin(), k.kept.end(),
                                           [&](const char* n) { return key == n; }) != k.kept.end();
            EXPECT_EQ(PathExists(file), kept) << key;
        }
        std::vector<std::string> stored;
        for (const char* key : k.stored)
            stored.push_back(dir + "/" + key + ".txt");
        // When nothing was stored, the archive must not have been created at all.
        if (stored.empty())
            EXPECT_FALSE(PathExists(archive));
        else
            EXPECT_EQ(ArchivedNames(archive), stored);
        EXPECT_EQ(std::max<int64_t>(total("NZip"), 0) - zippedBefore, k.zipped);
        EXPECT_EQ(w->isVisible(), k.zipped == 0)
            << "a run that stored nothing leaves the window for another try";
    }
}

// An archive that cannot be written is said once, with its reason; nothing
// is deleted, no success is claimed, and the window stays for another try.
TEST_F(ReallyDeleteTest, ZipThatCannotBeWrittenSaysSoOnceAndDeletesNothing) {
    const std::string a = world.makeFile("c/x/a.txt", 10);
    const std::string b = world.makeFile("c/x/b.txt", 10);
    // c is on drive D and is handed over first, yet the single error names only the drive C
    // archive.
    const std::string c = world.makeFile("d/y/c.txt", 10);
    const struct {
        const char* name;
        std::function<void()> breakIt;
        QString reason;
    } cases[] = {
        {"disk full", [] { ZipWriter::SetWriteFailureForTesting(true); }, "No space left on device"},
        {"folder is a file",
         [&] {
             world.writeFile("notafolder", "x");
             SettingsStore::Main().writeString("ZipFile", "Path", world.path("notafolder"));
         },
         "Not a directory"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        k.breakIt();
        auto w = open({c, b, a});
        const test::ReallyDeleteUi ui(*w);
        // The folder is read back, so the expected path follows whichever folder the case set.
        const std::string folder = SettingsStore::Main().readString("ZipFile", "Path", "");
        {
            test::ScriptedDialogs dialogs;
            dialogs.expectMessage(MessageKind::Error,
                                  "The archive zip file \"" + QString::fromStdString(folder) +
                                      "/Drive-C-08Dec262142.zip\" cannot be written: " + k.reason +
                                      "\n\nFiles that were not stored in an archive have not been "
                                      "deleted.");
            acceptZipOptions("");
            click(ui.btZip);
        }
        for (const std::string& path : {a, b, c})
            EXPECT_TRUE(PathExists(path)) << path;
        EXPECT_FALSE(PathExists(world.path("zips/Drive-C-08Dec262142.zip")));
        EXPECT_TRUE(w->isVisible()) << "nothing happened: the window stays";
        EXPECT_FALSE(w->running());
        EXPECT_EQ(w->deletionPaths().size(), 3u);
        EXPECT_EQ(total("NZip"), -1);
        // Each case undoes its break, so the next one starts with a writable zip folder.
        ZipWriter::SetWriteFailureForTesting(false);
        SettingsStore::Main().writeString("ZipFile", "Path", world.path("zips"));
    }
}

TEST_F(ReallyDeleteTest, AbortedZipKeepsTheFilesOfTheUnfinishedBatch) {
    const std::string a = world.makeFile("c/x/a.txt", 100);
    const std::string b = world.makeFile("c/x/b.txt", 200);
    const std::string c = world.makeFile("c/x/c.txt", 400);
    const std::string d = world.makeFile("c/x/d.txt", 800);
    const std::string e = world.makeFile("c/x/e.txt", 1600);
    auto w = open({a, b, c, d, e}, "Duplicates");
    const test::ReallyDeleteUi ui(*w);
    // With batches of two, a and b form the first batch, c and d the second and e the third.
    w->ZipBatchFiles = 2;
    // Cancel is clicked as the first batch's files go, before the second (c, d) is written.
    bool pressed = false;
    // By the time b is unlinked, the first batch is already stored; Close is pressed from the
    // worker at that point, while the run is still going.
    SetFileOpFailureForTesting([&](std::string_view op, const std::string& path) {
        if (op == "unlink" && path == b && !pressed)
            pressed = test::PressFromWorker(ui.btClose, [&] { return w->running(); });
        return 0;
    });
    {
        test::ScriptedDialogs dialogs;
        // An abort is no failure of the files it kept.
        dialogs.expectQuestion(kAbortQuestion, DialogButton::Yes);
        acceptZipOptions("");
        click(ui.btZip);
    }
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(w->AbortRequested);
    // Only the first batch reached the archive, so c, d and e stay on disk.
    EXPECT_EQ(ArchivedNames(world.path("zips/Drive-C-Duplicates08Dec262142.zip")),
              (std::vector<std::string>{"x/a.txt", "x/b.txt"}));
    EXPECT_FALSE(PathExists(a));
    EXPECT_FALSE(PathExists(b));
    for (const std::string& path : {c, d, e})
        EXPECT_TRUE(PathExists(path)) << path;
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(total("NZip"), 2);
    // a and b alone make 100 + 200 = 300 bytes.
    EXPECT_EQ(total("SizeZip"), 300);
}

// RunRemovalWindow gives false when the window is closed without an action and true once an action
// ran.
TEST_F(ReallyDeleteTest, RemovalWindowAnswersWhetherAnActionRan) {
    const std::string a = world.makeFile("c/work/a.txt", 10);
    // The callback works on the window while RunRemovalWindow has it open as a modal.
    whenModalOpens<TfrmReallyDelete>([](TfrmReallyDelete* w) {
        const test::ReallyDeleteUi ui(*w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.btClose->isEnabled(); }, 5000));
        EXPECT_EQ(ui.lblSavings->text(), "10 bytes");
        EXPECT_EQ(w->ZipCategory, "FileDates");
        click(ui.btClose);
    });
    EXPECT_FALSE(RunRemovalWindow(nullptr, {SeenFile{a, std::nullopt}}, "FileDates", SizeUnits::Bytes));
    EXPECT_TRUE(PathExists(a));

    test::ScriptedDialogs dialogs;
    dialogs.expectQuestion(reallyDelete(1), DialogButton::Yes)
        .expectMessage(MessageKind::Info, "Deleted 1 file (10 bytes).");
    whenModalOpens<TfrmReallyDelete>([](TfrmReallyDelete* w) {
        const test::ReallyDeleteUi ui(*w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.btClose->isEnabled(); }, 5000));
        click(ui.btDelete);
    });
    EXPECT_TRUE(RunRemovalWindow(nullptr, {SeenFile{a, std::nullopt}}, "FileDates", SizeUnits::Bytes));
    EXPECT_FALSE(PathExists(a));

    // The savings are shown as the finder shows its sizes.
    const std::string b = world.makeFile("c/work/b.txt", 1536);
    whenModalOpens<TfrmReallyDelete>([](TfrmReallyDelete* w) {
        const test::ReallyDeleteUi ui(*w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.btClose->isEnabled(); }, 5000));
        // With SizeUnits::Readable, 1536 bytes show as 1536 / 1024 = 1.50 kB.
        EXPECT_EQ(ui.lblSavings->text(), "1.50 kB");
        click(ui.btClose);
    });
    EXPECT_FALSE(RunRemovalWindow(nullptr, {SeenFile{b, std::nullopt}}, "FileDates", SizeUnits::Readable));
}

} // namespace
} // namespace quillon
