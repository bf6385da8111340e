/*
 * Drives the internet cache window and its hand-over to the removal window through a scripted UI.
 * The fixture fixes the clock, stubs the running-process list and builds browser cache folders in
 * a TestWorld. Tests open TfrmCache, press its buttons and answer dialogs through ScriptedDialogs,
 * which expects each message, question or folder prompt in order. CacheClearTest adds a hook on
 * the removal window that checks the files and savings it was handed, then acts in it by
 * rejecting, recycling or deleting. Each test therefore covers the whole path from reading the
 * folders to the final report.
 */
#include "cleanup/frmCache.h"
#include "cleanup/cachefolders.h"
#include "cleanup/tools.h"
#include "platform/browsers.h"
#include "platform/paths.h"
#include "platform/walker.h"
#include "removal/frmReallyDelete.h"
#include "removal/removal.h"
#include "removal/tools.h"
#include "scan/hooks.h"
#include "shell/frmMain.h"
#include "shell/launcher.h"
#include "shell/protected.h"
#include "shell/settings.h"
#include "support/modal.h"
#include "support/press_from_worker.h"
#include "support/removal_texts.h"
#include "support/removal_windows.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <memory>
#include <utility>

namespace quillon {
namespace {

using test::Child;
using test::click;

// Same fixed moment as the clock the fixture sets, so file ages built from it match what the
// window computes.
const DateTime kNow = EncodeDateTime(2026, 3, 20, 15, 0, 0);
using test::kTrashQuestion;
// Text shown when Initialize finds no browser cache; it is compared word for word, double spaces
// included.
const QString kNothingFound =
    "Could not find any internet cache folders on your machine.  You may add them in manually "
    "if you know where they are located.  Typically they will exist under your browser folder "
    "with the folder name of \"cache\".";

class CacheWindowTest : public ::testing::Test {
protected:
    CacheWindowTest() : clock(kNow) {
        // With XDG_CACHE_HOME unset, the tests expect the caches under the world's home/.cache to
        // be the ones found.
        world.unsetEnv("XDG_CACHE_HOME");
        // Only bash runs, so no browser counts as running and no warning is asked unless a test
        // replaces this.
        SetProcessNamesForTesting([] { return std::vector<std::string>{"bash"}; });
    }
    // Undoes every hook and closes any modal window a failed test left open, so it cannot block
    // the next test.
    ~CacheWindowTest() override {
        SetProcessNamesForTesting(nullptr);
        SetRemovalWindowForTesting(nullptr);
        ClearToolsForTesting();
        while (QWidget* w = QApplication::activeModalWidget()) w->close();
    }
    std::unique_ptr<TfrmCache> open() {
        auto w = std::make_unique<TfrmCache>();
        w->show();
        return w;
    }
    QPushButton* button(const TfrmCache& w, const char* name) { return Child<QPushButton>(&w, name); }
    std::string firefoxCache(const std::string& profile) {
        return world.makeFolder("home/.cache/mozilla/firefox/" + profile + "/cache2/entries");
    }
    std::string file(const std::string& folder, const std::string& name, int64_t size, int daysAgo) {
        const DateTime when = kNow - daysAgo;
        const std::string path = folder + "/" + name;
        // makeFile wants a path relative to the world root, so the root and its slash are cut off:
        // with root /w, /w/x/a becomes x/a.
        world.makeFile(path.substr(world.root().size() + 1), size, when, when);
        return path;
    }
    std::vector<std::string> stored() {
        // The "(never)" marker tells a list that was never saved apart from a saved empty one.
        return ReadCacheFolders(SettingsStore::Main()).value_or(std::vector<std::string>{"(never)"});
    }

    test::TestWorld world;
    test::FixedClock clock;
};

TEST_F(CacheWindowTest, FirstUseListsTheBrowsersCachesAndClosingSavesThem) {
    const std::string a = firefoxCache("a.default");
    const std::string b = world.makeFolder("home/.cache/chromium/Default/Cache/Cache_Data");
    // A Flatpak install's cache waits for Initialize.
    world.makeFolder("home/.var/app/org.mozilla.firefox/cache/mozilla/firefox/f.default/cache2/entries");
    // No list was saved, so the window fills itself from the browsers' usual cache places. The
    // days field starts at 0, which takes every file.
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Internet Browser Cache Folders");
    EXPECT_EQ(button(*w, "btClear")->text(), "&Clear internet cache");
    EXPECT_TRUE(button(*w, "btClear")->isDefault());
    EXPECT_EQ(button(*w, "btAdd")->text(), "&Add a folder");
    EXPECT_EQ(button(*w, "btDel")->text(), "&Delete a folder");
    EXPECT_EQ(button(*w, "btClose")->toolTip(), "Close window");
    EXPECT_EQ(Child<QLabel>(w.get(), "lbDays1")->text(),
              "Clear all files that have not been accessed in");
    EXPECT_EQ(Child<QLabel>(w.get(), "lbDays2")->text(), "days");
    EXPECT_EQ(Child<QDoubleSpinBox>(w.get(), "nDays")->value(), 0);
    EXPECT_EQ(w->folders(), (std::vector<std::string>{a, b}));
    EXPECT_FALSE(button(*w, "btInit")->isVisible());
    // Closing writes the shown list to the settings, with Number set to its count.
    click(button(*w, "btClose"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(SettingsStore::Main().readInteger("CacheFiles", "Number", -1), 2);
}

TEST_F(CacheWindowTest, AnEmptiedListStaysEmptyAndInitializeFillsIt) {
    SettingsStore store = SettingsStore::Main();
    WriteCacheFolders(store, {});
    const std::string native = firefoxCache("p.default"); // not taken while the saved list is empty
    const std::string snap =
        world.makeFolder("home/snap/chromium/common/.cache/chromium/Default/Cache/Cache_Data");
    // A saved empty list is kept as the user's choice: the window stays empty and offers
    // Initialize instead.
    auto w = open();
    EXPECT_TRUE(w->folders().empty());
    EXPECT_TRUE(button(*w, "btInit")->isVisible());
    EXPECT_EQ(button(*w, "btInit")->text(), "&Initialize");
    // Initialize searches wider and finds both the native cache and the Snap one.
    click(button(*w, "btInit"));
    EXPECT_EQ(w->folders(), (std::vector<std::string>{native, snap}));
    EXPECT_FALSE(button(*w, "btInit")->isVisible());
}

TEST_F(CacheWindowTest, InitializeThatFindsNothingSaysWhereToLook) {
    SettingsStore store = SettingsStore::Main();
    WriteCacheFolders(store, {});
    auto w = open();
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Info, kNothingFound);
        // No cache exists anywhere, so the info message appears and Initialize stays on offer.
        click(button(*w, "btInit"));
    }
    EXPECT_TRUE(button(*w, "btInit")->isVisible());
}

TEST_F(CacheWindowTest, AddAndDeleteEditOnlyTheList) {
    SettingsStore store = SettingsStore::Main();
    const std::string odd = world.makeFolder("my \xff cache");
    WriteCacheFolders(store, {odd});
    auto w = open();
    auto* list = Child<QListWidget>(w.get(), "ListBox1");
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectFolder("Select an internet Cache folder", world.path("extra"))
            .expectFolder("Select an internet Cache folder", std::nullopt)
            .expectMessage(MessageKind::Error, "Select a folder from the list above");
        // The first Add appends extra. The second prompt is cancelled and adds nothing. Delete
        // with no row selected only shows the error.
        click(button(*w, "btAdd"));
        click(button(*w, "btAdd")); // cancelled
        list->clearSelection();
        click(button(*w, "btDel"));
    }
    EXPECT_EQ(w->folders(), (std::vector<std::string>{odd, world.path("extra")}));
    list->setCurrentRow(0);
    {
        test::ScriptedDialogs dialogs;
        // Cancel on the first question keeps the row; Ok on the second removes it from the list.
        dialogs.expectQuestion("Really delete " + DisplayPath(odd), DialogButton::Cancel)
            .expectQuestion("Really delete " + DisplayPath(odd), DialogButton::Ok);
        click(button(*w, "btDel"));
        EXPECT_EQ(w->folders().size(), 2u);
        click(button(*w, "btDel"));
    }
    EXPECT_EQ(w->folders(), std::vector<std::string>{world.path("extra")});
    EXPECT_TRUE(FolderExists(odd)) << "the folder itself is not touched";
    EXPECT_FALSE(button(*w, "btInit")->isVisible());
    list->setCurrentRow(0);
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion("Really delete " + DisplayPath(world.path("extra")), DialogButton::Ok);
        click(button(*w, "btDel"));
    }
    EXPECT_TRUE(button(*w, "btInit")->isVisible()) << "an empty list offers Initialize";
    // Closing saves the now empty list as empty, not as never saved.
    w->close();
    EXPECT_EQ(stored(), std::vector<std::string>{});
}

TEST_F(CacheWindowTest, NothingOldEnoughIsAnError) {
    const std::string cache = firefoxCache("p.default");
    file(cache, "fresh", 10, 1);
    auto w = open();
    // The only file is one day old, below the limit of 5, so nothing is collected.
    Child<QDoubleSpinBox>(w.get(), "nDays")->setValue(5);
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Error, "No files found to clear");
    click(button(*w, "btClear"));
}

class CacheClearTest : public CacheWindowTest {
protected:
    CacheClearTest() {
        // Sets up what the removal path needs before any removal window opens: the removal tools
        // and the protected folder list.
        RegisterRemovalTools();
        ProtectedFolderList::Instance().GetSearchPath();
    }
    // Once the removal window is ready: checks what it was given, then runs `act`.
    // Armed as the hand-over begins: the window serves its events while it
    // reads the folders, and a wait armed at the click would run then.
    void whenRemovalOpens(size_t files, double bytes, std::function<void(TfrmReallyDelete*)> act) {
        // The hook still opens the real removal window, so each test runs the true removal path
        // with its checks added on top.
        SetRemovalWindowForTesting([=](QWidget* owner, const std::vector<SeenFile>& list,
                                       const QString& category, const std::vector<std::optional<SeenFile>>&) {
            test::whenRemovalWindowReady([=](TfrmReallyDelete* r) {
                EXPECT_EQ(r->ZipCategory, "InternetCache");
                EXPECT_EQ(r->deletionPaths().size(), files);
                EXPECT_EQ(r->savings(), bytes);
                act(r);
            });
            return ShowRemovalWindow(owner, list, category);
        });
    }
};

TEST_F(CacheClearTest, TheWindowStaysAndWaitsWhileTheFoldersAreRead) {
    const std::string cache = firefoxCache("p.default");
    file(cache, "a", 10, 40);
    auto w = open();
    // The folder is opened on the reading thread: the window's thread, still
    // serving its events, is asked to close the window meanwhile.
    std::atomic<bool> once{false};
    // Runs on the reading thread, and once lets only the first folder opened do the check. It
    // blocks until the window thread has tried to close the window, then returns false so the
    // folder reads normally.
    SetWalkOpenFailureForTesting([&](const std::string&) {
        if (once.exchange(true)) return false;
        std::promise<void> tried;
        test::PostToWindowThread([&] {
            // While the folders are read, Clear and Close are disabled and closing the window is
            // refused.
            EXPECT_FALSE(button(*w, "btClear")->isEnabled());
            EXPECT_FALSE(button(*w, "btClose")->isEnabled());
            w->close(); // the title bar's Close, as Esc
            EXPECT_TRUE(w->isVisible());
            tried.set_value();
        });
        tried.get_future().wait();
        return false;
    });
    whenRemovalOpens(1, 10, [](TfrmReallyDelete* r) { r->reject(); });
    click(button(*w, "btClear"));
    // Cleared before the asserts so the hook cannot fire again.
    SetWalkOpenFailureForTesting(nullptr);
    // Proves the hook ran, so the checks inside it really took place.
    EXPECT_TRUE(once);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(button(*w, "btClear")->isEnabled());
    EXPECT_TRUE(button(*w, "btClose")->isEnabled());
}

TEST_F(CacheClearTest, OldFilesGoToTheTrashAndTheWindowStaysOpen) {
    const std::string cache = firefoxCache("p.default");
    const std::string old1 = file(cache, "0A1B2C", 1000, 40);
    const std::string old2 = file(cache, "FFEE01", 500, 31);
    const std::string recent = file(cache, "recent", 300, 2);
    const std::string below = file(cache, "doomed/x", 700, 90);
    auto w = open();
    // Limit 30: old1 (40 days, 1000 bytes) and old2 (31 days, 500 bytes) qualify, 1500 bytes in
    // all. recent is 2 days old, and doomed/x sits in a sub-folder.
    Child<QDoubleSpinBox>(w.get(), "nDays")->setValue(30);
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(kTrashQuestion, DialogButton::Yes)
            .expectMessage(MessageKind::Info, "Moved 2 files (1,500 bytes) to the trash.");
        whenRemovalOpens(2, 1500, [](TfrmReallyDelete* r) { click(r, "btRecycle"); });
        click(button(*w, "btClear"));
    }
    EXPECT_TRUE(w->isVisible()) << "the cache window stays open";
    EXPECT_FALSE(PathExists(old1));
    EXPECT_FALSE(PathExists(old2));
    EXPECT_TRUE(PathExists(recent));
    EXPECT_TRUE(PathExists(below)) << "sub-folders are not entered";
    // The trash lives under the world's data folder, and the moved file keeps its name.
    EXPECT_TRUE(PathExists(world.path("data/Trash/files/0A1B2C")));
    EXPECT_EQ(w->folders(), std::vector<std::string>{cache});
}

TEST_F(CacheClearTest, CancelInTheRemovalWindowRemovesNothing) {
    const std::string cache = firefoxCache("p.default");
    const std::string old = file(cache, "entry", 100, 40);
    auto w = open();
    // Rejecting the removal window leaves the file in place and keeps the cache window open.
    whenRemovalOpens(1, 100, [](TfrmReallyDelete* r) { r->reject(); });
    click(button(*w, "btClear"));
    EXPECT_TRUE(PathExists(old));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->folders(), std::vector<std::string>{cache});
}

// The browser may delete a cache file itself after the list was made.
TEST_F(CacheClearTest, AFileTheBrowserRemovedMeanwhileIsLeftAlone) {
    const std::string cache = firefoxCache("p.default");
    const std::string kept = file(cache, "a", 100, 40);
    const std::string gone = file(cache, "b", 200, 40);
    auto w = open();
    {
        test::ScriptedDialogs dialogs;
        dialogs
            .expectQuestion("Really delete?\n\n2 files will be deleted for good; they cannot be "
                            "recovered.",
                            DialogButton::Yes)
            .expectMessage(MessageKind::Info,
                           "Deleted 1 file (100 bytes).\n\n1 file left alone:\nLeft alone - " +
                               DisplayPath(gone) + ": it is no longer there");
        // b is removed after the list was made but before Delete. The report counts only a's 100
        // bytes and names b as left alone.
        whenRemovalOpens(2, 300, [&](TfrmReallyDelete* r) {
            ASSERT_EQ(unlink(gone.c_str()), 0);
            click(r, "btDelete");
        });
        click(button(*w, "btClear"));
    }
    EXPECT_FALSE(PathExists(kept));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(CacheClearTest, ARunningBrowserIsNamedAndTheUserMayStop) {
    const std::string firefox = firefoxCache("p.default");
    const std::string other = world.makeFolder("other/cache");
    const std::string a = file(firefox, "a", 100, 40);
    const std::string b = file(other, "b", 100, 40);
    SettingsStore store = SettingsStore::Main();
    WriteCacheFolders(store, {firefox, other});
    SetProcessNamesForTesting([] { return std::vector<std::string>{"bash", "firefox"}; });
    // Only the Firefox folder is named; other belongs to no running browser.
    const QString warning = "A browser that is running keeps its cache in use:\n\nFirefox: " +
                            DisplayPath(firefox) +
                            "\n\nClose the browser first to clear its cache safely.  Clear these "
                            "folders anyway?";
    auto w = open();
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(warning, DialogButton::No);
        click(button(*w, "btClear"));
        // The question's default answer is No.
        EXPECT_EQ(dialogs.lastDefaultButton(), DialogButton::No);
    }
    // Answering No removes nothing from either folder.
    EXPECT_TRUE(PathExists(a));
    EXPECT_TRUE(PathExists(b));
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(warning, DialogButton::Yes);
        // Yes goes on with both folders: two files, 200 bytes in all.
        whenRemovalOpens(2, 200, [](TfrmReallyDelete* r) { r->reject(); });
        click(button(*w, "btClear"));
    }
    // Nothing of a running browser's: no question.
    SetProcessNamesForTesting([] { return std::vector<std::string>{"chrome"}; });
    // No question is scripted here, and the removal window is still given both files.
    whenRemovalOpens(2, 200, [](TfrmReallyDelete* r) { r->reject(); });
    click(button(*w, "btClear"));
}

TEST_F(CacheClearTest, AnUnreadableFolderIsNamedAndTheOthersAreCleared) {
    const std::string good = world.makeFolder("good");
    const std::string bad = world.makeFolder("bad");
    file(good, "a", 10, 5);
    file(bad, "b", 10, 5);
    SettingsStore store = SettingsStore::Main();
    WriteCacheFolders(store, {bad, good, world.path("vanished")});
    // The hook fails only bad's open. vanished does not exist and is not named in the warning.
    SetWalkOpenFailureForTesting([bad](const std::string& f) { return f == bad; });
    auto w = open();
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Warning,
                              "These cache folders could not be read:\n\n" + DisplayPath(bad));
        // good's one 10-byte file still reaches the removal window.
        whenRemovalOpens(1, 10, [](TfrmReallyDelete* r) { r->reject(); });
        click(button(*w, "btClear"));
    }
    SetWalkOpenFailureForTesting(nullptr);
}

TEST_F(CacheWindowTest, TheLauncherButtonOpensTheCacheWindow) {
    world.writeFile("config/quillon/folders.txt", "/nothing/\r\n");
    RegisterCleanupTools();
    TfrmMain launcher;
    launcher.show();
    QString title;
    // The cache window opens modally; this reads its title and closes it so the click on the
    // launcher returns.
    test::whenModalOpens<TfrmCache>([&](TfrmCache* w) {
        title = w->windowTitle();
        click(w, "btClose");
    });
    click(launcher.btClearCache);
    EXPECT_EQ(title, "Internet Browser Cache Folders");
}

} // namespace
} // namespace quillon
