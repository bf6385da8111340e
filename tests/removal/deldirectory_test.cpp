/*
 * Drives the folder-cleaning window through its Delete, Recycle and Zip buttons on a real tree
 * under the test world, with each message box scripted in order, and checks what is left on disk,
 * what went into the trash folder or the archive, the window's result and the totals stored in
 * settings. The fixture sets PATH to an empty folder so only tests that point it into the tree see
 * a protected folder, names the zip folder and fixes the clock, which fixes the archive's name.
 * Hooks make file operations, the trash or the zip writer fail; the destructor clears them and
 * closes any box left open. Some tests change the tree between opening the window and pressing a
 * button and expect nothing to be done.
 */
#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/resolver.h"
#include "platform/trash.h"
#include "platform/zip.h"
#include "platform/zipreader.h"
#include "removal/removal_ui.h"
#include "shell/protected.h"
#include "shell/settings.h"
#include "support/archives.h"
#include "support/modal.h"
#include "support/press_from_worker.h"
#include "support/removal_texts.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

using test::acceptZipOptions;
using test::click;
using test::ScriptedDialogs;
using test::TestWorld;

using test::kTrashQuestion;
// Asked when Cancel is pressed during a run; Yes ends the run.
const QString kReallyAbort = "Really abort?  Folders may be partially deleted!";
// Added to the closing message of a delete run that was cut short.
const QString kDeleteNote = " (Note: Deletion operation canceled ... not all files deleted)";
const QString kZipNote = " (Note: Zip operation canceled ... not all files zipped)";
// Ends each attribute question, after the path and the attribute's phrase.
const QString kAttributeTail = "Delete this file and continue deleting the remaining files? ";

// Messages show paths as DisplayPath gives them, so expected texts are built the same way.
QString shown(const std::string& path) {
    return DisplayPath(path);
}

class DelDirTest : public ::testing::Test {
protected:
    DelDirTest() {
        // An empty folder on PATH, so nothing in the tree is protected until a test changes PATH.
        world.setEnv("PATH", world.makeFolder("bin"));
        rebuildProtection();
        // The archive is expected in this folder.
        SettingsStore::Main().writeString("ZipFile", "Path", zipFolder);
    }
    ~DelDirTest() override {
        // Hooks are process-wide, so each test clears them even when it failed half way.
        SetFileOpFailureForTesting(nullptr);
        SetTrashFailureForTesting(nullptr);
        ZipWriter::SetWriteFailureForTesting(false);
        // Closes any box a failed test left open, so it cannot catch the next test's clicks.
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
    }
    static void rebuildProtection() {
        // Called after every PATH change, so the protected list is built from the PATH now set.
        ProtectedFolderList::Instance().GetSearchPath();
        ProtectedFolderList::Instance().forgetLastQuery();
    }
    // The window for the tree, with the tree's identity as a list saw it.
    std::unique_ptr<TfrmDelDirectory> openWindow() { return openWindow(FolderIdOfPath(tree)); }
    // With nullopt the window knows only the path, not which folder stood there.
    std::unique_ptr<TfrmDelDirectory> openWindow(std::optional<FolderId> chosen) {
        auto window = std::make_unique<TfrmDelDirectory>();
        window->setFolder(tree, chosen);
        window->show();
        return window;
    }
    // The trash question comes first, answered Yes.
    static void expectStart(ScriptedDialogs& dialogs, RemovalAction action) {
        // Only moving to the trash asks a question before the run starts.
        if (action == RemovalAction::Trash) dialogs.expectQuestion(kTrashQuestion, DialogButton::Yes);
    }
    // Presses the button of `action`, accepting the zip options on the way.
    void press(const test::DelDirectoryUi& ui, RemovalAction action) {
        if (action == RemovalAction::Zip) acceptZipOptions("");
        click(action == RemovalAction::Delete  ? ui.btDelete
              : action == RemovalAction::Trash ? ui.btRecycle
                                               : ui.btZip);
    }
    // The names in the test world's trash folder; an empty list if the folder does not exist.
    std::vector<std::string> trashed() const {
        std::vector<std::string> names;
        if (DIR* dir = opendir(world.path("data/Trash/files").c_str())) {
            while (const dirent* e = readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(dir);
        }
        return names;
    }
    // -1 is the default read back when no run has stored that key.
    static int64_t total(const char* key) {
        return SettingsStore::Main().readInteger("Quillon", key, -1);
    }
    // Every file goes into the chosen tree, with the given size and mode.
    std::string file(const std::string& relative, int64_t size, unsigned mode = 0644) {
        return world.makeFile("c/TEMP/OLD/" + relative, size, std::nullopt, std::nullopt, mode);
    }
    std::string inTree(const std::string& relative) const { return tree + "/" + relative; }
    // Drive C, category FolderClean and the fixed clock give the name.
    std::string archive() const { return zipFolder + "/Drive-C-FolderClean08Dec262142.zip"; }
    std::vector<std::string> archivedNames() const { return test::ArchivedNames(archive()); }

    TestWorld world;
    // Fixed moment, which the archive name and the DelDate check depend on.
    test::FixedClock clock{EncodeDateTime(2026, 12, 8, 21, 42)};
    std::string tree = world.makeFolder("c/TEMP/OLD");
    std::string zipFolder = world.makeFolder("zips");
};

// With PATH pointing into the tree's bin folder, the tree holds a search-path folder: the window
// says so at once and asks before deleting.
TEST_F(DelDirTest, ProtectedFolderIsWarnedAboutAndNoKeepsEverything) {
    // An empty tool file, so of the two files only a.txt has bytes.
    const std::string tool = file("bin/tool", 0, 0755);
    world.setEnv("PATH", inTree("bin"));
    rebuildProtection();
    const std::string a = file("a.txt", 10);
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    EXPECT_EQ(window->windowTitle(), "Clean directory, sub-directories and all files");
    EXPECT_EQ(ui.lblTop->text(),
              "This folder should not be deleted since it is in the search path");
    EXPECT_EQ(ui.lblDirectory->text(), shown(tree));

    const QString warning =
        "Warning: the folder or a sub-folder of the one to delete is marked NOT to be deleted "
        "because it is in the search path.  You may not want to delete it at this time.  "
        "Really delete?";
    {
        ScriptedDialogs dialogs;
        dialogs.expectQuestion(warning, DialogButton::No);
        click(ui.btDelete);
    }
    EXPECT_TRUE(PathExists(a));
    EXPECT_TRUE(PathExists(tool));
    EXPECT_TRUE(window->isVisible()) << "a declined warning leaves the window open";
    EXPECT_EQ(total("Ndelete"), -1);

    ScriptedDialogs dialogs;
    // Yes deletes both files, tool's zero bytes and a.txt's 10, for 10 bytes.
    dialogs.expectQuestion(warning, DialogButton::Yes)
        .expectMessage(MessageKind::Info, "Deleted 2 files for a savings of 10 bytes.");
    click(ui.btDelete);
    EXPECT_FALSE(PathExists(tree));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// An empty tree goes without a question or message, and no totals are written.
TEST_F(DelDirTest, EmptyFolderIsRemovedSilentlyWithoutTotals) {
    ScriptedDialogs dialogs; // any box fails the test
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    EXPECT_EQ(ui.lblTop->text(), "Folder to clean: ");
    click(ui.btDelete);
    EXPECT_FALSE(PathExists(tree));
    EXPECT_TRUE(PathExists(ParentFolder(tree)));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // Nothing is counted for an empty folder.
    EXPECT_EQ(total("Ndelete"), -1);
    EXPECT_EQ(total("DelDate"), -1);
}

// Three files of 100, 200 and 300 bytes are 600; the empty folder and the name that is not valid
// UTF-8 go too.
TEST_F(DelDirTest, DeletesTheWholeTreeAndCountsIt) {
    file("a.txt", 100);
    file("sub/b.txt", 200);
    file("sub/deeper/\xff.bin", 300); // not valid UTF-8
    world.makeFolder("c/TEMP/OLD/sub/empty");
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Info, "Deleted 3 files for a savings of 600 bytes.");
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    click(ui.btDelete);
    EXPECT_FALSE(PathExists(tree));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->recycleMode());
    EXPECT_EQ(ui.pnlCount->text(), "Count");
    EXPECT_EQ(ui.pnlName->text(), "Filename");
    EXPECT_EQ(total("Ndelete"), 3);
    EXPECT_EQ(total("SizeDelete"), 600);
    // A plain delete still writes the trash count, as 0.
    EXPECT_EQ(total("NWaste"), 0);
    // Today's day number comes from the fixed clock.
    EXPECT_EQ(total("DelDate"), DayNumber(Now()));
}

// The asked-about entry sits in sub/, after plain.txt (a folder's own entries
// come before its sub-folders) and before sub/deeper/z.txt, so a declined
// question shows both what was done and that the run stopped.
TEST_F(DelDirTest, AttributeQuestionsNameTheFileAndDecideItsFate) {
    // Each case puts one file with an attribute in sub/ and asks about it; Yes on the last
    // question deletes all three files, while No or Cancel ends the run after plain.txt.
    const std::string outside = world.makeFile("outside/target.txt", 7);
    struct Case {
        const char* name;
        std::vector<const char*> asked; // in the order they must come
        DialogButton lastAnswer;        // earlier questions are answered Yes
    };
    // The file named .ro-hidden is both, so two questions come, read-only first.
    const Case cases[] = {
        {"ro.txt", {" is read-only, "}, DialogButton::Yes},
        {"ro.txt", {" is read-only, "}, DialogButton::No},
        {".hidden", {" is hidden, "}, DialogButton::Yes},
        {".hidden", {" is hidden, "}, DialogButton::Cancel},
        {"link", {" is a system file, "}, DialogButton::Yes},
        {"link", {" is a system file, "}, DialogButton::No},
        {".ro-hidden", {" is read-only, ", " is hidden, "}, DialogButton::Yes},
        {".ro-hidden", {" is read-only, ", " is hidden, "}, DialogButton::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.lastAnswer == DialogButton::Yes ? " Yes" : " no"));
        const std::string sub = world.makeFolder("c/TEMP/OLD/sub");
        const std::string target = sub + "/" + c.name;
        int64_t size = 5;
        // The link points at a 7-byte file outside the tree, which must never change.
        if (std::string(c.name) == "link") {
            ASSERT_EQ(symlink(outside.c_str(), target.c_str()), 0);
            // A link's own size is the length of the path it holds, so that is what deleting it
            // saves.
            size = static_cast<int64_t>(outside.size());
        } else {
            // "ro.txt" and ".ro-hidden" are made read-only; ".hidden" has no "ro" in it.
            const bool readOnly = std::string(c.name).find("ro") != std::string::npos;
            file(std::string("sub/") + c.name, size, readOnly ? 0444 : 0644);
        }
        const std::string plain = file("plain.txt", 10);
        const std::string later = file("sub/deeper/z.txt", 30);
        std::vector<std::string> ops;
        // Records each operation on the target without making it fail.
        SetFileOpFailureForTesting([&](std::string_view op, const std::string& path) {
            if (path == target) ops.push_back(std::string(op));
            return 0;
        });

        ScriptedDialogs dialogs;
        for (size_t i = 0; i < c.asked.size(); ++i)
            dialogs.expectQuestion(shown(target) + c.asked[i] + kAttributeTail,
                                   i + 1 == c.asked.size() ? c.lastAnswer : DialogButton::Yes);
        // Cancel counts as a No: both keep the target and end the run.
        const bool yes = c.lastAnswer == DialogButton::Yes;
        dialogs.expectMessage(
            MessageKind::Info,
            yes ? QString("Deleted 3 files for a savings of %1 bytes.").arg(40 + size)
                : "Deleted 1 file for a savings of 10 bytes." + kDeleteNote);
        auto window = openWindow();
        const test::DelDirectoryUi ui(*window);
        click(ui.btDelete);

        // plain.txt goes in every case since a folder's own entries come before its sub-folders.
        EXPECT_FALSE(PathExists(plain));
        EXPECT_EQ(PathExists(target), !yes);
        EXPECT_EQ(PathExists(later), !yes) << "a declined question ends the run";
        EXPECT_EQ(PathExists(tree), !yes);
        EXPECT_EQ(window->result(), QDialog::Accepted);
        // A read-only file gets its mode changed before it is unlinked.
        if (yes && std::string(c.name).find("ro") != std::string::npos) {
            EXPECT_EQ(ops, (std::vector<std::string>{"chmod", "unlink"}));
        }
        EXPECT_EQ(world.readFile(outside).size(), 7u) << "a link's target is never touched";
        EXPECT_TRUE(PathExists(outside));

        // Puts the tree back and removes what the case left, ignoring errors, since a Yes and a No
        // leave different things.
        SetFileOpFailureForTesting(nullptr);
        world.makeFolder("c/TEMP/OLD");
        chmod(target.c_str(), 0644);
        unlink(target.c_str());
        unlink(later.c_str());
        rmdir(ParentFolder(later).c_str());
        rmdir(sub.c_str());
    }
}

// Links to a file and to a folder are each asked about as system files and removed as links; their
// targets and the folder's inner file stay.
TEST_F(DelDirTest, LinksAreRemovedAsLinksNeverFollowed) {
    const std::string outsideFile = world.makeFile("outside/keep.txt", 9);
    const std::string outsideDir = world.makeFolder("outside/dir");
    const std::string inDir = world.makeFile("outside/dir/inner.txt", 4);
    const std::string fileLink = inTree("tofile");
    const std::string dirLink = world.makeFolder("c/TEMP/OLD/sub") + "/todir";
    ASSERT_EQ(symlink(outsideFile.c_str(), fileLink.c_str()), 0);
    ASSERT_EQ(symlink(outsideDir.c_str(), dirLink.c_str()), 0);
    ScriptedDialogs dialogs;
    // The savings are the lengths of the two target paths, the links' own sizes.
    dialogs
        .expectQuestion(shown(fileLink) + " is a system file, " + kAttributeTail, DialogButton::Yes)
        .expectQuestion(shown(dirLink) + " is a system file, " + kAttributeTail, DialogButton::Yes)
        .expectMessage(MessageKind::Info, QString("Deleted 2 files for a savings of %1 bytes.")
                                              .arg(outsideFile.size() + outsideDir.size()));
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    click(ui.btDelete);
    EXPECT_FALSE(PathExists(tree));
    EXPECT_TRUE(PathExists(outsideFile));
    EXPECT_TRUE(PathExists(inDir));
}

// A zip without deleting asks no attribute question, even for a read-only hidden file.
TEST_F(DelDirTest, ZipWithoutDeletingAsksNothingAndKeepsTheTree) {
    const std::vector<std::string> files = {file("a.txt", 100), file(".hidden", 20, 0444),
                                            file("sub/b.txt", 200), file("sub/\xff.bin", 3)};
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Info, "Zipped up 4 files");
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    ui.cbDelete->setChecked(false);
    acceptZipOptions("tree backup");
    click(ui.btZip);

    for (const std::string& f : files)
        EXPECT_TRUE(PathExists(f)) << f;
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(total("NZip"), 4);
    // 100, 20, 200 and 3 bytes come to 323.
    EXPECT_EQ(total("SizeZip"), 323);
    EXPECT_EQ(total("Ndelete"), -1);
    // Stored names start below drive C's root, so they begin with TEMP/OLD.
    EXPECT_EQ(archivedNames(),
              (std::vector<std::string>{"TEMP/OLD/.hidden", "TEMP/OLD/a.txt", "TEMP/OLD/sub/b.txt",
                                        "TEMP/OLD/sub/\xff.bin"}));
    std::string error;
    auto reader = ZipReader::Open(archive(), &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->comment(), "tree backup");
}

// Only files that made it into the archive are deleted afterwards; the link is refused as not a
// regular file and stays, and with it its folder and the tree.
TEST_F(DelDirTest, ZipThenDeleteRemovesOnlyWhatTheArchiveHolds) {
    const std::string a = file("a.txt", 100);
    const std::string b = file("sub/b.txt", 200);
    const std::string target = world.makeFile("outside/target.txt", 7);
    const std::string link = world.makeFolder("c/TEMP/OLD/keep") + "/link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ScriptedDialogs dialogs;
    // A link has no content of its own to archive, so it is not zipped and stays.
    dialogs.expectQuestion(shown(link) + " is a system file, " + kAttributeTail, DialogButton::Yes)
        .expectMessage(MessageKind::Error,
                       "Couldn't zip up file - " + shown(link) + " (not a regular file)")
        .expectMessage(MessageKind::Info, "Zipped up 2 files\n\nZipped up and deleted: 2 files\n"
                                          "Not zipped up: 1 file");
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    ASSERT_TRUE(ui.cbDelete->isChecked());
    acceptZipOptions("");
    click(ui.btZip);

    EXPECT_FALSE(PathExists(a));
    EXPECT_FALSE(PathExists(b));
    EXPECT_FALSE(PathExists(inTree("sub"))) << "an emptied folder goes after its files";
    // The link stays, so its folder and the tree stay too.
    EXPECT_TRUE(PathExists(link));
    EXPECT_TRUE(PathExists(tree));
    EXPECT_TRUE(PathExists(target));
    EXPECT_EQ(archivedNames(), (std::vector<std::string>{"TEMP/OLD/a.txt", "TEMP/OLD/sub/b.txt"}));
    // Zipped and deleted files are counted in the zip totals, not the delete totals.
    EXPECT_EQ(total("NZip"), 2);
    EXPECT_EQ(total("SizeZip"), 300);
    EXPECT_EQ(total("Ndelete"), -1);
}

// A declined question ends the walk, but what was queued before it still goes
// into the archive (and is then deleted), as if handled file by file.
TEST_F(DelDirTest, DeclinedQuestionInAZipRunKeepsWhatCameBefore) {
    // a.txt comes before sub/ro.txt, so it is queued before the question is declined.
    const std::string a = file("a.txt", 100);
    const std::string ro = file("sub/ro.txt", 5, 0444);
    ScriptedDialogs dialogs;
    dialogs.expectQuestion(shown(ro) + " is read-only, " + kAttributeTail, DialogButton::No)
        .expectMessage(MessageKind::Info,
                       "Zipped up 1 file" + kZipNote);
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    acceptZipOptions("");
    click(ui.btZip);
    // a.txt was archived, so it is deleted; the declined file stays.
    EXPECT_FALSE(PathExists(a));
    EXPECT_TRUE(PathExists(ro));
    EXPECT_EQ(archivedNames(), std::vector<std::string>{"TEMP/OLD/a.txt"});
    EXPECT_EQ(total("NZip"), 1);
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// Both files are archived; while a.txt is being deleted, b.txt is replaced by a file with other
// contents, so its deletion is refused.
TEST_F(DelDirTest, FileReplacedAfterArchivingIsNotDeleted) {
    const std::string a = file("a.txt", 100);
    const std::string b = file("sub/b.txt", 200);
    // While the archived files are being deleted, b.txt is replaced by a new file.
    SetFileOpFailureForTesting([&](std::string_view op, const std::string& path) {
        // Fires on the unlink of a.txt, the first file deleted, before b.txt's turn.
        if (op == "unlink" && path == a) {
            const std::string fresh = world.writeFile("fresh", "new");
            EXPECT_EQ(rename(fresh.c_str(), b.c_str()), 0);
        }
        return 0;
    });
    ScriptedDialogs dialogs;
    // Only what really went is counted; the new b.txt is told, not deleted.
    dialogs.expectMessage(MessageKind::Info,
                          "Zipped up 2 files\n\nZipped up and deleted: 1 file\nZipped up but not "
                          "deleted: 1 file\n\n1 file left alone:\nStored, not deleted - " +
                              shown(b) + ": it has changed since it was stored");
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    acceptZipOptions("");
    click(ui.btZip);
    EXPECT_FALSE(PathExists(a));
    EXPECT_EQ(world.readFile(b), "new");
    // The totals count a.txt only: one file, 100 bytes.
    EXPECT_EQ(total("NZip"), 1);
    EXPECT_EQ(total("SizeZip"), 100);
}

// More files than one archive commit takes: every batch is written, then its
// files and the folders they emptied go.
TEST_F(DelDirTest, LargeTreeIsZippedAndRemovedAcrossBatches) {
    // 1,010 files spread over part0 to part2, which the test takes to be more than one archive
    // commit.
    constexpr int kFiles = 1010;
    for (int i = 0; i < kFiles; ++i)
        file("part" + std::to_string(i % 3) + "/f" + std::to_string(i), 1);
    ScriptedDialogs dialogs;
    // The count is written with a thousands separator.
    dialogs.expectMessage(MessageKind::Info, "Zipped up 1,010 files");
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    acceptZipOptions("");
    click(ui.btZip);
    EXPECT_FALSE(PathExists(tree));
    EXPECT_EQ(archivedNames().size(), static_cast<size_t>(kFiles));
    EXPECT_EQ(total("NZip"), kFiles);
}

// A write failure reports the archive's path and stops before any file is deleted; no archive is
// left behind and no totals are written.
TEST_F(DelDirTest, ArchiveThatCannotBeWrittenDeletesNothing) {
    const std::string a = file("a.txt", 100);
    const std::string b = file("sub/b.txt", 200);
    ZipWriter::SetWriteFailureForTesting(true);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Error,
                          "The archive zip file \"" + QString::fromStdString(archive()) +
                              "\" cannot be written: No space left on device\n\nFiles that were "
                              "not stored in an archive have not been deleted.");
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    acceptZipOptions("");
    click(ui.btZip);
    EXPECT_TRUE(PathExists(a));
    EXPECT_TRUE(PathExists(b));
    EXPECT_FALSE(PathExists(archive()));
    // Nothing stored, so nothing is counted.
    EXPECT_EQ(total("NZip"), -1);
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// Cancelling the zip options starts nothing: no box comes, no archive is made, and the window
// stays open.
TEST_F(DelDirTest, CancelledZipOptionsStartNothing) {
    const std::string a = file("a.txt", 100);
    ScriptedDialogs dialogs;
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    test::cancelZipOptions();
    click(ui.btZip);
    EXPECT_TRUE(PathExists(a));
    EXPECT_FALSE(PathExists(archive()));
    EXPECT_TRUE(window->isVisible());
}

// Declining the trash question keeps everything and the window open; accepting moves both files
// into the test world's trash, each with its info file.
TEST_F(DelDirTest, RecycleSendsFilesToTheTrashAndCountsThemAsTrashed) {
    const std::string a = file("a.txt", 100);
    file("sub/b.txt", 200);
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    {
        ScriptedDialogs dialogs;
        dialogs.expectQuestion(kTrashQuestion, DialogButton::No);
        click(ui.btRecycle);
    }
    EXPECT_TRUE(PathExists(a));
    EXPECT_TRUE(window->isVisible());

    ScriptedDialogs dialogs;
    dialogs.expectQuestion(kTrashQuestion, DialogButton::Yes)
        .expectMessage(MessageKind::Info, "Deleted 2 files for a savings of 300 bytes.");
    click(ui.btRecycle);
    EXPECT_FALSE(PathExists(tree));
    const std::string trash = world.path("data/Trash");
    EXPECT_EQ(world.readFile(trash + "/files/a.txt").size(), 100u);
    EXPECT_EQ(world.readFile(trash + "/files/b.txt").size(), 200u);
    EXPECT_TRUE(PathExists(trash + "/info/b.txt.trashinfo"));
    EXPECT_TRUE(window->recycleMode());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(total("NWaste"), 2);
    EXPECT_EQ(total("SizeWaste"), 300);
    // A trash run stores the delete count as 0.
    EXPECT_EQ(total("Ndelete"), 0);
}

// A file that cannot go is reported with the reason and keeps the folder it is in, while its
// emptied sibling folder sub/deeper goes; a.txt and c.txt count, 10 plus 30 bytes.
TEST_F(DelDirTest, FileThatCannotGoIsReportedAndKeepsItsFolders) {
    for (const bool recycle : {false, true}) {
        SCOPED_TRACE(recycle ? "recycle" : "delete");
        const std::string a = file("a.txt", 10);
        const std::string stuck = file("sub/stuck.txt", 20);
        const std::string c = file("sub/deeper/c.txt", 30);
        if (recycle)
            SetTrashFailureForTesting([&](const std::string& path) { return path == stuck; });
        else
            SetFileOpFailureForTesting([&](std::string_view op, const std::string& path) {
                // EACCES shows as "Permission denied" in the message.
                return op == "unlink" && path == stuck ? EACCES : 0;
            });
        ScriptedDialogs dialogs;
        if (recycle) dialogs.expectQuestion(kTrashQuestion, DialogButton::Yes);
        // A refused trash move is reported as "Invalid cross-device link", the text of EXDEV.
        dialogs.expectMessage(MessageKind::Error,
                              recycle ? "Couldn't move file to the trash - " + shown(stuck) +
                                            " (Invalid cross-device link)"
                                      : "Couldn't delete file - " + shown(stuck) + " (Permission denied)")
            .expectMessage(MessageKind::Info, "Deleted 2 files for a savings of 40 bytes.");
        auto window = openWindow();
        const test::DelDirectoryUi ui(*window);
        click(recycle ? ui.btRecycle : ui.btDelete);
        EXPECT_FALSE(PathExists(a));
        EXPECT_FALSE(PathExists(c));
        // sub/deeper emptied, so it goes, but sub keeps stuck.txt.
        EXPECT_FALSE(PathExists(inTree("sub/deeper")));
        EXPECT_TRUE(PathExists(stuck));
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_EQ(total(recycle ? "NWaste" : "Ndelete"), 2);
        EXPECT_EQ(total(recycle ? "SizeWaste" : "SizeDelete"), 40);

        SetFileOpFailureForTesting(nullptr);
        SetTrashFailureForTesting(nullptr);
        unlink(stuck.c_str());
    }
}

// Cancel is clicked from inside the run, at the first removal, as a user's
// click would be served by the walk.
TEST_F(DelDirTest, CancelDuringTheRunAsksAndYesAbortsIt) {
    // Cancel is pressed at the first unlink; Yes stops the run after that one file, No lets all
    // four go.
    for (const DialogButton answer : {DialogButton::Yes, DialogButton::No}) {
        const bool abort = answer == DialogButton::Yes;
        SCOPED_TRACE(abort ? "Yes" : "No");
        for (const char* name : {"f1", "f2", "f3"})
            file(name, 10);
        const std::string deep = file("sub/g.txt", 10);
        auto window = openWindow();
        const test::DelDirectoryUi ui(*window);
        bool clicked = false;
        // Only the first unlink presses Cancel.
        SetFileOpFailureForTesting([&](std::string_view op, const std::string&) {
            if (op == "unlink" && !clicked) {
                clicked = true;
                test::RunOnWindowThread([&] {
                    EXPECT_TRUE(window->running());
                    EXPECT_FALSE(ui.btDelete->isEnabled()) << "no second run from within a run";
                    click(ui.BitBtn3);
                });
            }
            return 0;
        });
        ScriptedDialogs dialogs;
        dialogs.expectQuestion(kReallyAbort, answer)
            .expectMessage(MessageKind::Info,
                           abort ? "Deleted 1 file for a savings of 10 bytes." + kDeleteNote
                                 : QString("Deleted 4 files for a savings of 40 bytes."));
        click(ui.btDelete);
        // An aborted run closes the window rejected; an unaborted one accepted.
        EXPECT_EQ(window->result(), abort ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(PathExists(deep), abort);
        EXPECT_EQ(PathExists(tree), abort);
        // Totals add up across runs: the Yes pass stores 1, and the No pass adds 4 for 5.
        EXPECT_EQ(total("Ndelete"), abort ? 1 : 5);

        SetFileOpFailureForTesting(nullptr);
        world.makeFolder("c/TEMP/OLD");
        for (const char* name : {"f1", "f2", "f3"})
            unlink(inTree(name).c_str());
        unlink(deep.c_str());
        rmdir(inTree("sub").c_str());
    }
}

// Files queued for the archive are not yet in it: an aborted zip run must
// neither write nor delete them.
TEST_F(DelDirTest, CancelDuringAZipRunDeletesNothingUnarchived) {
    // Cancel is pressed when the read-only bit is cleared, after its question was answered Yes, so
    // the abort comes before anything was written to the archive.
    const std::string ro = file("ro.txt", 10, 0444);
    const std::string other = file("sub/b.txt", 20);
    auto window = openWindow();
    const test::DelDirectoryUi ui(*window);
    SetFileOpFailureForTesting([&](std::string_view op, const std::string&) {
        // chmod only happens on ro.txt here, so Cancel is pressed once.
        if (op == "chmod") test::RunOnWindowThread([&] { click(ui.BitBtn3); });
        return 0;
    });
    ScriptedDialogs dialogs;
    dialogs.expectQuestion(shown(ro) + " is read-only, " + kAttributeTail, DialogButton::Yes)
        .expectQuestion(kReallyAbort, DialogButton::Yes)
        .expectMessage(MessageKind::Info, "No files were zipped up." + kZipNote);
    acceptZipOptions("");
    click(ui.btZip);
    // ro.txt had its mode changed but was neither archived nor deleted.
    EXPECT_TRUE(PathExists(ro));
    EXPECT_TRUE(PathExists(other));
    EXPECT_FALSE(PathExists(archive()));
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(total("NZip"), -1);
}

// The folder above the chosen one is swapped for a link to a folder outside
// the drive holding a folder of the same name, after the folder was chosen
// and before a button is pressed. Whatever the button, the link is never
// gone through: nothing outside is deleted, trashed or archived.
TEST_F(DelDirTest, ParentSwappedForALinkLeavesTheLinkTargetAlone) {
    // The window remembers only the path c/TEMP/OLD; the parent c/TEMP is then swapped for a link
    // to outside/TEMP, so that path now leads to outside/TEMP/OLD and its files.
    const std::string precious = world.makeFile("outside/TEMP/OLD/precious.txt", 50);
    const std::string deeper = world.makeFile("outside/TEMP/OLD/sub/more.txt", 60);
    const std::string parent = world.path("c/TEMP");
    const std::string aside = world.path("c/TEMP.was");
    struct Case {
        const char* name;
        RemovalAction action;
        bool deleteAfterZip;
        const char* nothing; // the end of the message
    } cases[] = {
        {"delete", RemovalAction::Delete, true, "Nothing was removed."},
        {"trash", RemovalAction::Trash, true, "Nothing was removed."},
        {"zip then delete", RemovalAction::Zip, true, "Nothing was zipped up."},
        {"zip only", RemovalAction::Zip, false, "Nothing was zipped up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One file in the real tree, to find again under the moved-aside folder.
        const std::string mine = file("mine.txt", 10);
        // Chosen without an identity: the way to it alone must not be a link.
        auto window = openWindow(std::nullopt);
        const test::DelDirectoryUi ui(*window);
        ui.cbDelete->setChecked(c.deleteAfterZip);
        // The real c/TEMP moves to c/TEMP.was before the link takes its name.
        ASSERT_EQ(rename(parent.c_str(), aside.c_str()), 0);
        ASSERT_EQ(symlink(world.path("outside/TEMP").c_str(), parent.c_str()), 0);

        ScriptedDialogs dialogs;
        expectStart(dialogs, c.action);
        dialogs.expectMessage(MessageKind::Error,
                              shown(tree) + " is no longer the folder that was chosen (it was "
                                            "moved or replaced). " + c.nothing);
        press(ui, c.action);

        EXPECT_EQ(world.readFile(precious).size(), 50u);
        EXPECT_EQ(world.readFile(deeper).size(), 60u);
        EXPECT_TRUE(trashed().empty());
        EXPECT_FALSE(PathExists(archive()));
        // The moved folder and its file are left as they were, not followed to its new name.
        EXPECT_TRUE(PathExists(aside + "/OLD/mine.txt")) << "the real folder is not looked for elsewhere";
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_FALSE(window->isVisible());
        for (const char* key : {"Ndelete", "NWaste", "NZip"})
            EXPECT_EQ(total(key), -1) << key;

        // Puts the real parent back for the next case.
        ASSERT_EQ(unlink(parent.c_str()), 0);
        ASSERT_EQ(rename(aside.c_str(), parent.c_str()), 0);
        unlink(mine.c_str());
    }
}

// The chosen folder itself moved away after it was listed, another folder
// (or nothing) now standing under its name: nothing is done to either.
TEST_F(DelDirTest, FolderReplacedOrGoneSinceItWasChosenIsLeftAlone) {
    // The chosen folder moves aside after the window opened; in the replaced cases a new folder
    // with fresh.txt takes its name.
    const std::string aside = world.path("c/TEMP/OLD.was");
    struct Case {
        const char* name;
        RemovalAction action;
        bool replaced; // false: nothing stands under the name
        QString said;
    } cases[] = {
        {"delete", RemovalAction::Delete, true,
         " is no longer the folder that was chosen (it was moved or replaced). Nothing was removed."},
        {"trash", RemovalAction::Trash, true,
         " is no longer the folder that was chosen (it was moved or replaced). Nothing was removed."},
        {"zip", RemovalAction::Zip, true,
         " is no longer the folder that was chosen (it was moved or replaced). Nothing was zipped up."},
        {"delete gone", RemovalAction::Delete, false, " is no longer there. Nothing was removed."},
        {"zip gone", RemovalAction::Zip, false, " is no longer there. Nothing was zipped up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file lies in the tree when the window takes the folder's identity.
        file("listed.txt", 10);
        auto window = openWindow();
        const test::DelDirectoryUi ui(*window);
        // The folder moves away after the window took its identity.
        ASSERT_EQ(rename(tree.c_str(), aside.c_str()), 0);
        // file() makes c/TEMP/OLD again with fresh.txt in it.
        const std::string fresh = c.replaced ? file("fresh.txt", 20) : std::string();

        ScriptedDialogs dialogs;
        expectStart(dialogs, c.action);
        dialogs.expectMessage(MessageKind::Error, shown(tree) + c.said);
        press(ui, c.action);

        if (c.replaced) {
            EXPECT_EQ(world.readFile(fresh).size(), 20u);
        }
        EXPECT_TRUE(PathExists(aside + "/listed.txt"));
        EXPECT_TRUE(trashed().empty());
        EXPECT_FALSE(PathExists(archive()));
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_EQ(total("Ndelete"), -1);

        if (c.replaced) {
            unlink(fresh.c_str());
            // Removes the folder made in its place before the real one moves back.
            rmdir(tree.c_str());
        }
        ASSERT_EQ(rename(aside.c_str(), tree.c_str()), 0);
    }
}

// What the end of a run says against what it did. A file named "ro..." is
// read-only and is changed when its read-only bit is cleared (so the engine
// finds it changed); one named "stuck..." cannot be deleted or trashed.
TEST_F(DelDirTest, RunSummariesSayWhatHappened) {
    // Each case makes a few 10-byte files, sets the hooks and checks every box and the closing
    // message against what the run did.
    struct Case {
        const char* name;
        RemovalAction action;
        bool deleteAfterZip;
        std::vector<const char*> files;
        std::function<void(ScriptedDialogs&)> said;
        bool folderStays;
    };
    // A read-only file changed while its bit was cleared is left alone and listed after the
    // totals.
    const QString leftAlone = "\n\n1 file left alone:\nLeft alone - " + shown(inTree("ro")) +
                              ": it has changed since it was found";
    const QString roQuestion = shown(inTree("ro")) + " is read-only, " + kAttributeTail;
    const QString stuck = shown(inTree("stuck"));
    // "stuck" fails to delete or trash and keeps the tree; "ro" is changed, left alone and keeps
    // it too.
    const Case cases[] = {
        {"one file", RemovalAction::Delete, true, {"a"},
         [&](ScriptedDialogs& d) {
             d.expectMessage(MessageKind::Info, "Deleted 1 file for a savings of 10 bytes.");
         },
         false},
        {"nothing deleted", RemovalAction::Delete, true, {"stuck"},
         [&](ScriptedDialogs& d) {
             d.expectMessage(MessageKind::Error, "Couldn't delete file - " + stuck +
                                                     " (Permission denied)")
                 .expectMessage(MessageKind::Info, "No files were deleted.");
         },
         true},
        {"nothing trashed", RemovalAction::Trash, true, {"stuck"},
         [&](ScriptedDialogs& d) {
             d.expectMessage(MessageKind::Error, "Couldn't move file to the trash - " +
                                                     stuck +
                                                     " (Invalid cross-device link)")
                 .expectMessage(MessageKind::Info, "No files were sent to the trash.");
         },
         true},
        {"changed file left alone, nothing deleted", RemovalAction::Delete, true, {"ro"},
         [&](ScriptedDialogs& d) {
             d.expectQuestion(roQuestion, DialogButton::Yes)
                 .expectMessage(MessageKind::Info, "No files were deleted." + leftAlone);
         },
         true},
        {"zip one file", RemovalAction::Zip, true, {"a"},
         [&](ScriptedDialogs& d) {
             d.expectMessage(MessageKind::Info, "Zipped up 1 file");
         },
         false},
        {"zip: left alone, none zipped", RemovalAction::Zip, true, {"ro"},
         [&](ScriptedDialogs& d) {
             d.expectQuestion(roQuestion, DialogButton::Yes)
                 .expectMessage(MessageKind::Info, "No files were zipped up." + leftAlone);
         },
         true},
        {"zip: some left alone", RemovalAction::Zip, true, {"a", "ro"},
         [&](ScriptedDialogs& d) {
             d.expectQuestion(roQuestion, DialogButton::Yes)
                 .expectMessage(MessageKind::Info, "Zipped up 1 file\n\nZipped up and deleted: 1 file\n"
                                                   "Not zipped up: 1 file" + leftAlone);
         },
         true},
        {"zip an empty tree", RemovalAction::Zip, false, {},
         [&](ScriptedDialogs& d) {
             d.expectMessage(MessageKind::Info, "No files were zipped up.");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> made;
        // Names beginning with r are made read-only.
        for (const char* name : c.files)
            made.push_back(file(name, 10, name[0] == 'r' ? 0444 : 0644));
        // Returning EACCES makes unlink of "stuck" fail; writing to "ro" when its mode is changed
        // gives it new contents.
        SetFileOpFailureForTesting([&](std::string_view op, const std::string& path) {
            if (op == "unlink" && path == inTree("stuck")) return EACCES;
            if (op == "chmod" && path == inTree("ro")) world.writeFile("c/TEMP/OLD/ro", "changed");
            return 0;
        });
        // Trash moves fail for "stuck" only.
        SetTrashFailureForTesting([&](const std::string& path) { return path == inTree("stuck"); });

        auto window = openWindow();
        const test::DelDirectoryUi ui(*window);
        ui.cbDelete->setChecked(c.deleteAfterZip);
        ScriptedDialogs dialogs;
        expectStart(dialogs, c.action);
        c.said(dialogs);
        press(ui, c.action);
        // Every scripted box must have come.
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(PathExists(tree), c.folderStays);
        EXPECT_EQ(window->result(), QDialog::Accepted);

        SetFileOpFailureForTesting(nullptr);
        SetTrashFailureForTesting(nullptr);
        for (const std::string& f : made) unlink(f.c_str());
        // Some cases remove the tree, so it is made again for the next one.
        world.makeFolder("c/TEMP/OLD");
        // Each case would build an archive with the same name from the fixed clock, so the last
        // one is removed.
        unlink(archive().c_str());
    }
}

} // namespace
} // namespace quillon
