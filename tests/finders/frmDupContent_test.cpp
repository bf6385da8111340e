// The finder's "Same contents" mode, driven through its window.
#include "finders/frmDup.h"
#include "finder_ui.h"
#include "platform/contentread.h"
#include "platform/paths.h"
#include "removal/removal.h"
#include "scan/hooks.h"
#include "scan/scancontrol.h"
#include "shell/printing.h"
#include "support/press_from_worker.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/status_time.h"
#include "support/world.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

using test::click;

// Fills each byte with seed plus its index modulo 13, so the pattern repeats every 13 bytes:
// Bytes(3, 'a') gives "abc", and index 13 starts again at 'a'. The same size and seed always give
// equal contents; a different seed gives other bytes from the first byte on.
std::string Bytes(size_t size, char seed) {
    std::string out(size, seed);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(seed + i % 13);
    return out;
}

class ContentFinderTest : public ::testing::Test {
protected:
    // Maps drive C to the world's "c" folder, so every path that put and c build lies on the one
    // drive the search covers.
    ContentFinderTest() { world.setDrives({{'C', "c"}}); }
    // The hooks capture test locals by reference, so both are reset here; otherwise a later test
    // would call into a finished test's lambdas.
    ~ContentFinderTest() override {
        SetContentReadHookForTesting(nullptr);
        SetRemovalWindowForTesting(nullptr);
    }

    // Gives the full path as the grid lists it, so expected rows can be compared with ListedPaths
    // directly.
    std::string c(const std::string& rel) { return world.path("c/" + rel); }
    // When mtimeSeconds is nonzero, both the access and modification times are set to it; zero
    // keeps the time the write gave. For example, 1700000500 makes report_copy.pdf newer than
    // report.pdf at 1700000000 by 500 seconds, which is what the keep-newest test relies on.
    std::string put(const std::string& rel, const std::string& data, int64_t mtimeSeconds = 0) {
        const std::string path = world.writeFile("c/" + rel, data);
        if (mtimeSeconds) {
            const timespec times[2] = {{mtimeSeconds, 0}, {mtimeSeconds, 0}};
            EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        return path;
    }
    // The usual tree: two groups, a file of a group's size with other bytes,
    // and empty files, which never group by contents.
    void makeTree() {
        put("a/report.pdf", Bytes(3000, 'a'), 1700000000);
        put("b/report_copy.pdf", Bytes(3000, 'a'), 1700000500); // the newest report
        // Same 3,000 bytes as the reports but seed 'b', so it joins their group only in Size mode.
        put("c/other.pdf", Bytes(3000, 'b'));
        put("d/photo.jpg", Bytes(500, 'c'), 1600000900); // the newest photo
        put("e/photo.jpg", Bytes(500, 'c'), 1600000000);
        put("f/empty1", "");
        put("g/empty2", "");
    }
    // Sets "larger or equal to 0" with unit index 0, so every listed file passes the size filter,
    // then chooses Same contents and clicks Start. threads is handed unchanged to
    // contentOptions.threads; tests that depend on the order of reads pass 1. The width is taken
    // before the search so status checks can compare against the window as first shown.
    std::unique_ptr<TfrmDup> searchByContents(unsigned threads = 0) {
        auto f = std::make_unique<TfrmDup>(FinderMode::Duplicates);
        f->show();
        shownWidth = f->width();
        const test::FinderUi ui(*f);
        ui.rbLarger->setChecked(true);
        ui.num1->setValue(0);
        ui.cbKB1->setCurrentIndex(0);
        // The combo's items stand in MatchMode order, so the enum value is the index to select.
        ui.cbDup->setCurrentIndex(static_cast<int>(MatchMode::Content));
        f->contentOptions.threads = threads;
        click(ui.btScan);
        return f;
    }
    // Finds a keep action by its object name on the window, so a test can trigger it without
    // opening the menu.
    QAction* keep(const TfrmDup& f, const char* name) {
        return test::Child<QAction>(&f, name);
    }

    test::TestWorld world;
    int shownWidth = 0; // the window's width when shown, before its search
};

TEST_F(ContentFinderTest, ListsGroupsOfEqualBytesOneAfterAnother) {
    makeTree();
    auto f = searchByContents();
    const test::FinderUi ui(*f);
    EXPECT_EQ(f->matchMode(), MatchMode::Content);
    // By size, then as "Size only" lists files of one size: name, then time.
    EXPECT_EQ(test::ListedPaths(ui.grid),
              (std::vector<std::string>{c("e/photo.jpg"), c("d/photo.jpg"), c("a/report.pdf"),
                                        c("b/report_copy.pdf")}));
    // One group number per listed row, in listing order: the two photos form group 0 and the two
    // reports group 1.
    EXPECT_EQ(f->lbGroups(), (std::vector<uint32_t>{0, 0, 1, 1}));
    // Keeping one copy per group frees the other: 500 for the photos plus 3,000 for the reports
    // gives 3,500.
    EXPECT_EQ(test::StatusWithoutTime(ui.pnlSel->text()),
              "4 duplicates found in 2 groups; keeping one of each frees 3,500 bytes");
    EXPECT_FALSE(test::StatusSaysStopped(ui.pnlSel->text()));
    // The status must fit in the width the window had before the search, which is why
    // searchByContents recorded it.
    test::ExpectStatusShowsWhole(ui.pnlSel, shownWidth);
    auto* menu = test::Child<QMenu>(f.get(), "mnuKeepOne");
    EXPECT_TRUE(menu->menuAction()->isVisible());
    EXPECT_EQ(menu->title(), "Mark all but one in each &group");
    EXPECT_TRUE(ui.btCompare->isVisible());

    // The cells cannot tell two groups of one size apart: every other group
    // is shaded, and Print and Clipboard leave an empty line between groups.
    const auto shaded = [&](int row) {
        // A row counts as shaded when its first cell returns any background value at all.
        return ui.grid->model()->data(ui.grid->model()->index(row, 0), Qt::BackgroundRole).isValid();
    };
    EXPECT_FALSE(shaded(0));
    EXPECT_FALSE(shaded(1));
    EXPECT_TRUE(shaded(2));
    EXPECT_TRUE(shaded(3));
    const QStringList printed = ui.grid->PrintGridLines(f->printTitle());
    EXPECT_EQ(printed.at(0), "Duplicates larger or equal to 0 bytes matching *.* on drive(s) C ");
    ASSERT_EQ(printed.size(), 4 + 1 + 4 + 1);
    EXPECT_TRUE(printed.at(5).startsWith("photo.jpg"));
    EXPECT_TRUE(printed.at(6).startsWith("photo.jpg"));
    EXPECT_EQ(printed.at(7), "");
    EXPECT_TRUE(printed.at(8).startsWith("report.pdf"));
    // One path per line, with a doubled newline where one group ends and the next begins.
    EXPECT_EQ(ui.grid->clipboardText(),
              QString::fromStdString(c("e/photo.jpg") + "\n" + c("d/photo.jpg") + "\n\n" +
                                     c("a/report.pdf") + "\n" + c("b/report_copy.pdf")));

    // Another match mode: the menu goes, and size alone groups other.pdf too.
    ui.cbDup->setCurrentIndex(static_cast<int>(MatchMode::Size));
    // A new search in Size mode replaces the contents listing and its group numbers.
    click(ui.btScan);
    EXPECT_FALSE(menu->menuAction()->isVisible());
    EXPECT_TRUE(f->lbGroups().empty());
    // 2 empty files plus 3 files of 3,000 bytes plus 2 photos gives 7 rows.
    EXPECT_EQ(ui.grid->RowsUsed(), 2 + 3 + 2) << "the empty files and the three of 3,000 bytes";
    EXPECT_FALSE(shaded(5)) << "groups shown by their cells are not shaded";
}

TEST_F(ContentFinderTest, KeepingTheNewestHandsTheOtherCopiesToTheRemovalWindow) {
    makeTree();
    auto f = searchByContents();
    const test::FinderUi ui(*f);
    std::vector<SeenFile> handed;
    std::vector<std::optional<SeenFile>> kept;
    // Stands in for the removal window: it records the files and their kept copies and reports
    // success by returning true.
    SetRemovalWindowForTesting([&](QWidget*, const std::vector<SeenFile>& files,
                                   const QString& category,
                                   const std::vector<std::optional<SeenFile>>& keptCopies) {
        EXPECT_EQ(category, "Duplicates");
        handed = files;
        kept = keptCopies;
        return true;
    });
    // Keep newest marks every other copy: the older photo e and the older report a, which together
    // hold 500 + 3,000 = 3,500 bytes.
    keep(*f, "mnuKeepNewest")->trigger();
    EXPECT_EQ(ui.grid->lbDeleted(), (std::vector<std::string>{c("e/photo.jpg"), c("a/report.pdf")}));
    EXPECT_EQ(ui.grid->MarkedBytes(), 3500);
    keep(*f, "mnuKeepOldest")->trigger();
    EXPECT_EQ(ui.grid->lbDeleted(),
              (std::vector<std::string>{c("d/photo.jpg"), c("b/report_copy.pdf")}));
    keep(*f, "mnuKeepShortest")->trigger(); // the photos' paths tie: the first is kept
    EXPECT_EQ(ui.grid->lbDeleted(),
              (std::vector<std::string>{c("d/photo.jpg"), c("b/report_copy.pdf")}));
    // The marks are set back to keep newest before Clean, so the handed files are e/photo.jpg and
    // a/report.pdf, in listing order.
    keep(*f, "mnuKeepNewest")->trigger();
    test::ScriptedDialogs dialogs; // no warning: every group keeps a copy
    click(ui.btDelete);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].path, c("e/photo.jpg"));
    ASSERT_TRUE(handed[0].seen);
    FileFacts facts;
    ASSERT_TRUE(ReadFileFacts(c("e/photo.jpg"), facts));
    // The identity recorded when the file was found equals the one read now, since the file has
    // not changed in between.
    EXPECT_EQ(*handed[0].seen, SeenIdentity(facts));
    // Each copy goes with the copy of its group that stays, for links.
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_TRUE(kept[0] && kept[1]);
    EXPECT_EQ(kept[0]->path, c("d/photo.jpg"));
    EXPECT_EQ(kept[1]->path, c("b/report_copy.pdf"));
    ASSERT_TRUE(kept[0]->seen);
}

TEST_F(ContentFinderTest, KeepingTheFirstBelowAFolderAsksForTheFolder) {
    makeTree();
    // A third photo deeper below c/d gives the photo group three copies, so the list has five
    // rows.
    put("d/deeper/photo.jpg", Bytes(500, 'c'));
    auto f = searchByContents();
    const test::FinderUi ui(*f);
    ASSERT_EQ(ui.grid->RowsUsed(), 5);
    {
        test::ScriptedDialogs dialogs;
        // The folder chooser is answered with c/d and a trailing slash. The report group has no
        // copy below it, so it is left unmarked and the note counts it.
        dialogs.expectFolder("Keep the first copy below this folder", c("d") + "/")
            .expectMessage(MessageKind::Info,
                           "1 group has no copy below " + QString::fromStdString(c("d")) +
                               ": none of its files is marked.");
        keep(*f, "mnuKeepBelow")->trigger();
    }
    // One copy below c/d is kept; the report group has none there.
    EXPECT_EQ(ui.grid->lbDeleted().size(), 2u);
    // Both d/photo.jpg and d/deeper/photo.jpg lie below c/d; keeping the first of them leaves two
    // photos marked and no report.
    for (const std::string& p : ui.grid->lbDeleted()) EXPECT_NE(p.find("photo.jpg"), p.npos) << p;
    {
        test::ScriptedDialogs dialogs;
        // A nullopt answer cancels the chooser.
        dialogs.expectFolder("Keep the first copy below this folder", std::nullopt);
        keep(*f, "mnuKeepBelow")->trigger();
    }
    EXPECT_EQ(ui.grid->lbDeleted().size(), 2u) << "a cancelled chooser changes nothing";
}

TEST_F(ContentFinderTest, CleanWarnsWhenEveryCopyOfAGroupIsMarked) {
    makeTree();
    auto f = searchByContents();
    const test::FinderUi ui(*f);
    int handedOver = 0;
    // Counts handovers and reports failure, so the finder stays open and the marks remain for the
    // next step.
    SetRemovalWindowForTesting([&](QWidget*, const std::vector<SeenFile>&, const QString&, const std::vector<std::optional<SeenFile>>&) {
        ++handedOver;
        return false;
    });
    // Row 2 is a report: marking it alone leaves that group a copy, so only the photos, marked
    // next, trigger the warning.
    ui.grid->selectRow(2);
    click(ui.btMark); // one report
    ui.grid->selectRow(0);
    click(ui.btMark);
    click(ui.btMark); // both photos
    const std::vector<std::string> marked = ui.grid->lbDeleted();
    const QString warning = "Every copy of " + QString::fromStdString(c("e/photo.jpg")) +
                            " is marked: all 2 copies (500 bytes each) would go, and none would "
                            "be kept.\n\nClean up every copy all the same?";
    {
        test::ScriptedDialogs dialogs;
        // Answering No must stop before the removal window opens and keep every mark; the dialog
        // must also offer No as its default button.
        dialogs.expectQuestion(warning, DialogButton::No);
        click(ui.btDelete);
        EXPECT_EQ(dialogs.lastDefaultButton(), DialogButton::No);
    }
    EXPECT_EQ(handedOver, 0) << "the removal window never opened";
    EXPECT_EQ(ui.grid->lbDeleted(), marked);
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(warning, DialogButton::Yes);
        click(ui.btDelete);
    }
    EXPECT_EQ(handedOver, 1);
    // With both groups wholly marked the first one is named and the other counted.
    ui.grid->markAll();
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(
            "Every copy of " + QString::fromStdString(c("e/photo.jpg")) +
                " is marked: all 2 copies (500 bytes each) would go, and none would be kept."
                "\n\n1 more group is marked the same way.\n\nClean up every copy all the same?",
            DialogButton::No);
        click(ui.btDelete);
    }
    // Still 1: the No answer kept this Clean from the removal window.
    EXPECT_EQ(handedOver, 1);
}

// The copy left unmarked is the one the user counts on: when it changed or
// went after the search, the marked copies may be the last of those bytes.
TEST_F(ContentFinderTest, CleanWarnsWhenTheKeptCopyChangedSinceTheSearch) {
    makeTree();
    auto f = searchByContents();
    const test::FinderUi ui(*f);
    int handedOver = 0;
    SetRemovalWindowForTesting([&](QWidget*, const std::vector<SeenFile>&, const QString&, const std::vector<std::optional<SeenFile>>&) {
        ++handedOver;
        return false;
    });
    // Row 1 is d/photo.jpg, the copy that stays unmarked once row 0 is marked.
    ASSERT_EQ(ui.grid->fullPath(1), c("d/photo.jpg"));
    ui.grid->selectRow(0);
    click(ui.btMark); // e/photo.jpg; d/photo.jpg is kept
    // With the kept copy untouched, Clean goes straight to the removal window without asking.
    click(ui.btDelete);
    EXPECT_EQ(handedOver, 1) << "the kept copy is as it was: no question";

    // The rewrite runs first and the deletion second, so the unlink removes the rewritten file.
    // The rewrite uses other bytes and a later time, which is what "changed" means here.
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "kept copy deleted" : "kept copy rewritten");
        if (gone)
            ASSERT_EQ(unlink(c("d/photo.jpg").c_str()), 0);
        else
            put("d/photo.jpg", Bytes(500, 'x'), 1600000950);
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(
            "The unmarked copy of " + QString::fromStdString(c("d/photo.jpg")) +
                " has changed or gone since the search: the marked copies may be the last ones "
                "of these contents.\n\nClean up the marked copies all the same?",
            DialogButton::No);
        click(ui.btDelete);
        EXPECT_EQ(dialogs.lastDefaultButton(), DialogButton::No);
        EXPECT_EQ(handedOver, 1) << "the removal window never opened";
        EXPECT_EQ(ui.grid->lbDeleted(), std::vector<std::string>{c("e/photo.jpg")});
    }
}

TEST_F(ContentFinderTest, FilesThatCannotBeReadAreNoted) {
    makeTree();
    const std::string unreadable = c("e/photo.jpg");
    // Returns EACCES only when e/photo.jpg is opened; every other path and step gets 0 and is read
    // as usual.
    SetContentReadHookForTesting([unreadable](const std::string& path, ContentReadStep step) {
        return step == ContentReadStep::Open && path == unreadable ? EACCES : 0;
    });
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Info, "1 file could not be read");
    auto f = searchByContents();
    const test::FinderUi ui(*f);
    // With e/photo.jpg unreadable, d/photo.jpg has no match left and is not listed; the reports
    // still group.
    EXPECT_EQ(test::ListedPaths(ui.grid),
              (std::vector<std::string>{c("a/report.pdf"), c("b/report_copy.pdf")}));

    // Nothing readable: the note, then nothing found.
    SetContentReadHookForTesting([](const std::string&, ContentReadStep step) {
        return step == ContentReadStep::Open ? EIO : 0;
    });
    // Five is the number of non-empty files in the tree; the two empty files are not counted,
    // matching the tree's note that they never group by contents.
    dialogs.expectMessage(MessageKind::Info, "5 files could not be read")
        .expectMessage(MessageKind::Info, "No files found.");
    click(ui.btScan);
    EXPECT_EQ(ui.grid->RowsUsed(), 0);
}

// A search that lists nothing leaves no progress line behind. The first
// read waits until the window's thread has served its events once, so the
// progress has been shown by then.
TEST_F(ContentFinderTest, ASearchThatListsNothingLeavesNoProgressLine) {
    put("a/one.bin", Bytes(3000, 'a'));
    put("b/other.bin", Bytes(3000, 'b'));
    // Only the first Open waits; exchange makes later opens return at once.
    std::atomic<bool> once{false};
    SetContentReadHookForTesting([&](const std::string&, ContentReadStep step) {
        if (step != ContentReadStep::Open || once.exchange(true)) return 0;
        // The reading thread blocks until the window's thread has run the posted lambda, so the
        // progress line was on screen before any read went on.
        std::promise<void> served;
        test::PostToWindowThread([&] { served.set_value(); });
        served.get_future().wait();
        return 0;
    });
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Info, "No files found.");
    // One reading thread, so exactly one read waits on the window's thread.
    auto f = searchByContents(1);
    const test::FinderUi ui(*f);
    // Every scripted message, here only "No files found.", has been shown.
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(ui.grid->RowsUsed(), 0);
    // An empty status means the progress line shown during the search was cleared.
    EXPECT_EQ(test::StatusWithoutTime(ui.pnlSel->text()), "");
}

TEST_F(ContentFinderTest, AbortWhileReadingListsTheGroupsAlreadyDecided) {
    // One reader takes the files in inode order, each read whole at once:
    // when the last of them is opened, the group it does not belong to is
    // decided and its own is not. Abort is pressed right then. The hook runs
    // on the reading thread: it has the window's thread press Abort and waits
    // until it has.
    makeTree();
    std::string last;
    ino_t lastInode = 0;
    // Finds the file with the highest inode; by the comment above, that is the last one the single
    // reader opens.
    for (const char* rel : {"a/report.pdf", "b/report_copy.pdf", "c/other.pdf", "d/photo.jpg",
                            "e/photo.jpg"}) {
        struct stat st {};
        ASSERT_EQ(stat(c(rel).c_str(), &st), 0);
        if (st.st_ino > lastInode) {
            lastInode = st.st_ino;
            last = c(rel);
        }
    }
    // When the last file opened is not a photo, both photos have already been read and their group
    // is decided.
    const bool photosDecided = last.find("photo") == std::string::npos;
    auto f = std::make_unique<TfrmDup>(FinderMode::Duplicates);
    f->show();
    const int width = f->width();
    const test::FinderUi ui(*f);
    ui.rbLarger->setChecked(true);
    ui.num1->setValue(0);
    ui.cbKB1->setCurrentIndex(0);
    ui.cbDup->setCurrentIndex(static_cast<int>(MatchMode::Content));
    f->contentOptions.threads = 1;
    std::atomic<bool> pressed{false};
    std::atomic<bool> once{false};
    SetContentReadHookForTesting([&](const std::string& path, ContentReadStep step) {
        // Acts only on the first Open of the last file; every other call returns 0 at once.
        if (step != ContentReadStep::Open || path != last || once.exchange(true)) return 0;
        // PressFromWorker has the window's thread press Abort once the search is running and Abort
        // is visible, and returns whether the press happened.
        pressed = test::PressFromWorker(
            ui.btAbort, [&] { return f->searching() && ui.btAbort->isVisible(); });
        return 0;
    });
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Warning, kAbortedWarning);
    click(ui.btScan);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(f->searching());
    if (photosDecided) {
        EXPECT_EQ(test::ListedPaths(ui.grid),
                  (std::vector<std::string>{c("e/photo.jpg"), c("d/photo.jpg")}));
        EXPECT_EQ(test::StatusWithoutTime(ui.pnlSel->text()),
                  "2 duplicates found in 1 group; keeping one of each frees 500 bytes");
    } else {
        EXPECT_EQ(test::ListedPaths(ui.grid),
                  (std::vector<std::string>{c("a/report.pdf"), c("b/report_copy.pdf")}));
        EXPECT_EQ(test::StatusWithoutTime(ui.pnlSel->text()),
                  "2 duplicates found in 1 group; keeping one of each frees 3,000 bytes");
    }
    // The status marks the search as stopped by the user, and it still fits the window's width.
    EXPECT_TRUE(test::StatusSaysStopped(ui.pnlSel->text())) << ui.pnlSel->text().toStdString();
    test::ExpectStatusShowsWhole(ui.pnlSel, width);
}

} // namespace
} // namespace quillon
