/*
 * Drives the shell's windows the way a person would: each test builds a window, presses its
 * controls through the shared click helper and checks the captions, files, settings and opened
 * tools that result. Prompts are answered by ScriptedDialogs, which is told each expected message,
 * question or folder choice before the click that raises it. A modal window is handled by a
 * callback given to whenModalOpens before the click that opens it. LauncherTest and its
 * NoDeleteTest subclass run inside a TestWorld with a made bin folder as the whole PATH and a
 * fixed clock, and undo their global test hooks when each test ends.
 */
#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/scopeguard.h"
#include "shell/frmAbout.h"
#include "shell/frmHelp.h"
#include "shell/frmMain.h"
#include "shell/frmNoDelete.h"
#include "shell/frmStandBy.h"
#include "shell/launcher.h"
#include "shell/protected.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include "support/modal.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::click;
using test::whenModalOpens;

// The exact wording, including the two spaces between sentences, is what each guarded tool button
// is expected to report while no list file exists.
const QString kNoListError =
    "The list of deletion exceptions has not been created yet.  Click on the Build Non-Delete "
    "List button to initialize.";
// The trailing space after the question mark is part of the expected text, so it must stay.
const QString kBuildQuestion = "Quillon will now scan the installed software for references to folders.  "
                               "It may take a few minutes.  Continue? ";



// Fixture shared by the launcher tests and by NoDeleteTest, which derives from it to reuse the
// world, the clock and the cleanup.
class LauncherTest : public ::testing::Test {
protected:
    // PATH holds only a freshly made bin folder, so search-path protection covers nothing a test
    // did not put there, and the fixed clock makes every date and time text repeatable.
    LauncherTest() {
        world.setEnv("PATH", world.makeFolder("bin"));
        SetClockForTesting(EncodeDateTime(2026, 12, 9, 14, 30, 0));
    }
    // Resets every global hook a test may have set, namely the tool registry, clock, colour depth
    // and URL handler, so that no test leaks into the next. The loop then closes modal widgets
    // until none is active, because closing one can leave another underneath.
    ~LauncherTest() override {
        ClearToolsForTesting();
        SetClockForTesting(std::nullopt);
        SetScreenColourDepthForTesting(0);
        SetOpenUrlHandlerForTesting(nullptr);
        while (QWidget* w = QApplication::activeModalWidget()) w->close();
    }
    // Registers a recording opener for every tool button.
    void recordOpeners() {
        for (const char* name : {"btDuplicate", "btFileHog", "btFiles", "btDirHogs", "btClean",
                                 "btStatistic", "btBrowse", "btClearCache", "btZip"})
            RegisterTool(name, [this, name](QWidget*) { opened.push_back(name); });
    }
    // The window is shown before it is returned because showing is what loads the protected lists,
    // the archive folder and the background.
    std::unique_ptr<TfrmMain> showLauncher() {
        auto launcher = std::make_unique<TfrmMain>();
        launcher->show();
        return launcher;
    }

    // Gives each test its own folders, files and environment.
    test::TestWorld world;
    // The names of tool buttons whose openers ran, in click order, so a test can check both which
    // tools opened and the order they opened in.
    std::vector<std::string> opened;
};

// Checks the fixed layout: title, size, and for each named button its caption with its & shortcut
// marker, its tool tip, and that it starts enabled.
TEST_F(LauncherTest, ButtonsCarryTheirCaptionsAndHints) {
    auto launcher = showLauncher();
    EXPECT_EQ(launcher->windowTitle(), "Quillon Version 2.9");
    EXPECT_EQ(launcher->size(), QSize(557, 428));
    EXPECT_EQ(launcher->lbTitle->text(), "Quillon");
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } table[] = {
        {"btDuplicate", "&Duplicate files", "Locate duplicate files"},
        {"btFileHog", "&File hogs", "Locate large files"},
        {"btFiles", "Files &accessed", "Locate old and recent files"},
        {"btDirHogs", "Folder &hogs", "Locate folders taking the most space"},
        {"btClean", "&Quick clean", "Quickly clean up temporary files"},
        {"btStatistic", "&Statistics", "Compute disk statistics"},
        {"btBrowse", "&Browse", "Browse through disks/folders"},
        {"btClearCache", "&Clear internet files", "Clean up web browser cache folders"},
        {"btZip", "&Unzip archive files",
         "Unzip files that have been zipped up by Quillon (compressed)"},
        {"btBuild", "Build &non-delete list",
         "Build list of folders that will not be deleted in Quillon without warning"},
        {"btReach", "Ab&out", ""},
        {"btHelp", "H&elp", ""},
        {"btClose", "E&xit", "Quit and close "},
    };
    // Each button is looked up by object name, so a renamed button fails the ASSERT here rather
    // than crashing on a null pointer.
    for (const auto& row : table) {
        auto* button = test::Child<QPushButton>(launcher.get(), row.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), row.caption);
        EXPECT_EQ(button->toolTip(), row.hint);
        EXPECT_TRUE(button->isEnabled());
    }
}

// Seven tools refuse to open until a non-delete list exists; Statistics and Unzip are not guarded
// and open at once.
TEST_F(LauncherTest, DeletingToolsWaitForTheListAndOpenAfterItIsBuilt) {
    recordOpeners();
    auto launcher = showLauncher();
    const std::vector<QPushButton*> guarded = {
        launcher->btDuplicate, launcher->btFileHog, launcher->btFiles, launcher->btDirHogs,
        launcher->btClean, launcher->btBrowse, launcher->btClearCache};
    {
        // Each scope holds the answers for just the clicks inside it.
        test::ScriptedDialogs dialogs;
        for (QPushButton* b : guarded) {
            // One error is queued per guarded click, and it is queued before the click that raises
            // it.
            dialogs.expectMessage(MessageKind::Error, kNoListError);
            click(b);
        }
        click(launcher->btStatistic);
        click(launcher->btZip);
    }
    // Only the two unguarded tools ran, in click order.
    EXPECT_EQ(opened, (std::vector<std::string>{"btStatistic", "btZip"}));

    // Build the list by adding one folder by hand; no restart afterwards.
    const std::string kept = world.makeFolder("kept");
    {
        test::ScriptedDialogs dialogs;
        // The folder answer is queued and the modal callback registered before btBuild is clicked.
        // Inside the callback, btAdd consumes the folder answer and btClose ends the window, after
        // which the list is written.
        dialogs.expectFolder("Select a folder that won't be deleted", kept);
        whenModalOpens<TfrmNoDelete>([](TfrmNoDelete* w) {
            click(w->btAdd);
            click(w->btClose);
        });
        click(launcher->btBuild);
    }
    // A folder added by hand is written without a trailing slash and ends in CRLF.
    EXPECT_EQ(world.readFile(ProtectedFolderList::ListFile()), kept + "\r\n");

    // The second round needs no prompts at all: every guarded tool opens, in click order, without
    // a restart of the launcher.
    opened.clear();
    {
        test::ScriptedDialogs none;
        for (QPushButton* b : guarded) click(b);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"btDuplicate", "btFileHog", "btFiles",
                                                "btDirHogs", "btClean", "btBrowse",
                                                "btClearCache"}));
}

TEST_F(LauncherTest, EmptyingTheListBlocksTheToolsAgain) {
    recordOpeners();
    // A list with one folder already exists, so the tools start unblocked before the list is
    // emptied.
    world.writeFile("config/quillon/folders.txt", world.makeFolder("one") + "/\r\n");
    auto launcher = showLauncher();
    {
        test::ScriptedDialogs dialogs;
        // Ok confirms the deletion of every selected folder.
        dialogs.expectQuestion("Really delete the selected folders?", DialogButton::Ok);
        whenModalOpens<TfrmNoDelete>([](TfrmNoDelete* w) {
            // Selecting all and deleting leaves the list empty; on close the list file is removed
            // rather than kept empty, so the tools are blocked again.
            w->ListBox1->selectAll();
            click(w->btDelete);
            click(w->btClose);
        });
        click(launcher->btBuild);
    }
    EXPECT_FALSE(PathExists(ProtectedFolderList::ListFile()));
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Error, kNoListError);
    click(launcher->btDuplicate);
    EXPECT_TRUE(opened.empty());
}

// Every show rebuilds the protected lists: a folder added to folders.txt, or a
// folder put on PATH, after the first show is protected from the next show on.
TEST_F(LauncherTest, ShowRebuildsTheProtectedLists) {
    const std::string first = world.makeFolder("first");
    const std::string added = world.makeFolder("added");
    const std::string tools = world.makeFolder("tools");
    world.writeFile("config/quillon/folders.txt", first + "/\r\n");
    // Forgets the remembered last query before each check, so each answer comes from the lists as
    // they stand now and not from a previous call.
    auto reasonOf = [](const std::string& file) {
        ProtectedFolderList::Instance().forgetLastQuery();
        return ProtectedFolderList::Instance().IsProtectedFolder(file, true);
    };
    auto launcher = showLauncher();
    EXPECT_EQ(reasonOf(first + "/f"), ProtectionReason::Referenced);
    EXPECT_EQ(reasonOf(added + "/f"), std::nullopt);
    EXPECT_EQ(reasonOf(tools + "/f"), std::nullopt);

    // Hiding and showing again, with no new launcher, is enough to reload folders.txt and PATH.
    launcher->hide();
    world.writeFile("config/quillon/folders.txt", first + "/\r\n" + added + "/\r\n");
    // tools is appended to PATH, so files in it become protected as in the search path, while
    // added is protected through folders.txt.
    world.setEnv("PATH", world.path("bin") + ":" + tools);
    launcher->show();
    EXPECT_EQ(reasonOf(first + "/f"), ProtectionReason::Referenced);
    EXPECT_EQ(reasonOf(added + "/f"), ProtectionReason::Referenced);
    EXPECT_EQ(reasonOf(tools + "/f"), ProtectionReason::InSearchPath);
}

TEST_F(LauncherTest, ShowReadsTheArchiveFolderAndPaintsTheBackground) {
    {
        auto launcher = showLauncher();
        // With no ZipFile setting stored, the archive folder falls back to quillon/backups under
        // the world's data folder.
        EXPECT_EQ(launcher->zipFolder(), world.path("data") + "/quillon/backups")
            << "default: the private backups folder";
        EXPECT_FALSE(launcher->usesGradient());
    }
    // The setting and the colour depth are put in place before the second launcher is shown, since
    // showing is when they are read.
    SettingsStore::Main().writeString("ZipFile", "Path", "/backups/zips");
    SetScreenColourDepthForTesting(8);
    auto launcher = showLauncher();
    EXPECT_EQ(launcher->zipFolder(), "/backups/zips");
    ASSERT_TRUE(launcher->usesGradient());
    // Pixels two in from the left, top and bottom avoid the frame: the top should be strongly blue
    // and the bottom dark.
    const QImage image = launcher->grab().toImage();
    const QColor top = image.pixelColor(2, 2);
    const QColor bottom = image.pixelColor(2, image.height() - 3);
    EXPECT_GT(top.blue(), 200);
    EXPECT_LT(top.red() + top.green(), 20);
    EXPECT_LT(bottom.blue(), 20);
}

TEST_F(LauncherTest, AboutOpensFromButtonAndCornerLabels) {
    auto launcher = showLauncher();
    int urlsOpened = 0;
    bool browserWorks = true;
    // The handler counts each URL and returns browserWorks; returning false makes the About window
    // report that the browser could not start.
    SetOpenUrlHandlerForTesting([&](const QUrl& url) {
        EXPECT_EQ(url.toString(), kPublisherAddress);
        ++urlsOpened;
        return browserWorks;
    });
    // The About window is modal, so its checks and clicks run in this callback, which is
    // registered before btReach is clicked.
    whenModalOpens<TfrmAbout>([](TfrmAbout* about) {
        EXPECT_EQ(about->windowTitle(), "How to contact us");
        EXPECT_EQ(about->size(), QSize(480, 356));
        EXPECT_EQ(about->lbProduct->text(), "Quillon");
        EXPECT_EQ(about->lbVersion->text(), "Version 2.9");
        EXPECT_EQ(about->lbVisit->text(), "Come visit our website for other products and specials");
        EXPECT_TRUE(about->btOK->isDefault());
        click(about->btWeb);
        click(about->btOK);
    });
    click(launcher->btReach);
    EXPECT_EQ(urlsOpened, 1);

    // The second round opens About from the corner label and makes the browser fail, so the error
    // message is queued first.
    browserWorks = false;
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Error, "Unable to start web browser. Make sure you have "
                                              "it properly set-up on your system.");
    whenModalOpens<TfrmAbout>([](TfrmAbout* about) {
        click(about->btWeb);
        // accept closes the window directly, without pressing OK.
        about->accept();
    });
    click(launcher->lbWebAddress);
    EXPECT_EQ(urlsOpened, 2);
}

TEST_F(LauncherTest, HelpOpensAtItsFirstTopic) {
    auto launcher = showLauncher();
    click(launcher->btHelp);
    // Help is not modal: the launcher keeps the window, and it stays open after the click returns.
    TfrmHelp* help = launcher->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser->source(), HelpAddress(1));
    EXPECT_TRUE(help->browser->toPlainText().contains("non-delete list"));
}

TEST_F(LauncherTest, ExitClosesTheLauncher) {
    auto launcher = showLauncher();
    click(launcher->btClose);
    EXPECT_FALSE(launcher->isVisible());
}

// The wait window's progress range follows start: the default maximum of 100 becomes 250, and
// setPosition(125) is then half of it.
TEST(StandByTest, ShowsItsTextAndProgress) {
    TfrmStandBy wait;
    EXPECT_EQ(wait.windowTitle(), "Loading Files");
    EXPECT_EQ(wait.size(), QSize(427, 94));
    EXPECT_EQ(wait.lbWait->text(), "Loading files ... standby");
    EXPECT_EQ(wait.ProgressBar1->maximum(), 100);
    wait.start(250);
    EXPECT_TRUE(wait.isVisible());
    wait.setPosition(125);
    EXPECT_EQ(wait.ProgressBar1->maximum(), 250);
    EXPECT_EQ(wait.ProgressBar1->value(), 125);
    wait.finish();
    EXPECT_FALSE(wait.isVisible());
}

// Adds a small made-up software install whose folders a build should find.
class NoDeleteTest : public LauncherTest {
protected:
    // A package database with two packages and a desktop entry.
    void makeSoftware() {
        // Three folders are made; soft/gone/file is listed in alpha.list but never created, so it
        // must not appear in the built list.
        const std::string bin = world.makeFolder("soft/usr/bin");
        const std::string lib = world.makeFolder("soft/usr/lib/tool");
        const std::string opt = world.makeFolder("soft/opt/App");
        world.writeFile("dpkg/alpha.list", bin + "/alpha\n" + lib + "/x.so\n" +
                                               world.path("soft/gone/file") + "\n");
        // beta.list ends in CRLF, so line endings in package lists must be stripped.
        world.writeFile("dpkg/beta.list", bin + "/beta\r\n");
        // The Exec line carries a %U argument after the program path; only the program's folder,
        // opt, is expected.
        world.writeFile("share/applications/app.desktop",
                        "[Desktop Entry]\nName=App\nExec=" + opt + "/app %U\n");
        // Each expected folder ends in a slash, as built lists store them.
        expected = {bin + "/", lib + "/", opt + "/"};
    }
    std::vector<std::string> expected;
};

TEST_F(NoDeleteTest, ShowLoadsTheListAndTheDates) {
    // The file's order, /b/ before /a/, is kept on load, and with no stored When setting the date
    // label reads Not recorded.
    world.writeFile("config/quillon/folders.txt", "/b/\r\n/a/\r\n");
    TfrmNoDelete window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "List of folders that should not be deleted");
    EXPECT_EQ(window.size(), QSize(592, 423));
    EXPECT_EQ(window.folders(), (std::vector<std::string>{"/b/", "/a/"}));
    EXPECT_EQ(window.lbCount->text(), "2 folders");
    EXPECT_EQ(window.lblWhen->text(), "Not recorded");
    EXPECT_EQ(window.lblToday->text(), "Wednesday, December 9, 2026");
    EXPECT_TRUE(window.btBuild->isDefault());
    EXPECT_FALSE(window.changed());
}

// Answering No to the build question leaves the list empty; answering Yes fills it sorted, stores
// the time both on screen and in the settings, and writes the file on close.
TEST_F(NoDeleteTest, BuildFillsTheListSortedAndRecordsTheTime) {
    makeSoftware();
    TfrmNoDelete window;
    window.show();
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion(kBuildQuestion, DialogButton::No);
        click(window.btBuild);
    }
    EXPECT_EQ(window.ListBox1->count(), 0);
    test::ScriptedDialogs dialogs;
    dialogs.expectQuestion(kBuildQuestion, DialogButton::Yes);
    click(window.btBuild);
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(window.folders(), sorted);
    EXPECT_EQ(window.lbCount->text(), "3 folders");
    EXPECT_EQ(window.lbTitle->text(), "Folders that should not be deleted");
    EXPECT_TRUE(window.btBuild->isEnabled());
    // Now() returns the fixed clock, so the expected text matches what the build recorded.
    const QString when = LongDateTimeText(Now());
    EXPECT_EQ(window.lblWhen->text(), when);
    EXPECT_EQ(QString::fromStdString(SettingsStore::Main().readString("Folders", "When", "")),
              when);
    window.close();
    bool found = false;
    auto written = ReadFolderListFile(ProtectedFolderList::ListFile(), found);
    EXPECT_EQ(written, sorted);
}

// A build that finds nothing replaces the stored earlier day with Not recorded, in both the label
// and the settings.
TEST_F(NoDeleteTest, BuildOnNothingRecordsNotRecorded) {
    SettingsStore::Main().writeString("Folders", "When", "some earlier day");
    TfrmNoDelete window;
    window.show();
    EXPECT_EQ(window.lblWhen->text(), "some earlier day");
    test::ScriptedDialogs dialogs;
    dialogs.expectQuestion(kBuildQuestion, DialogButton::Yes);
    click(window.btBuild);
    EXPECT_EQ(window.lblWhen->text(), "Not recorded");
    EXPECT_EQ(SettingsStore::Main().readString("Folders", "When", ""), "Not recorded");
}

// Deleting with nothing selected is refused with an error, Cancel changes nothing, and Ok removes
// rows 0 and 2, leaving /b/; the count label keeps the plural even for one folder.
TEST_F(NoDeleteTest, DeleteAsksAndNeedsASelection) {
    world.writeFile("config/quillon/folders.txt", "/a/\r\n/b/\r\n/c/\r\n");
    TfrmNoDelete window;
    window.show();
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Error, "Select one or more folders from the list above");
    click(window.btDelete);
    window.ListBox1->item(0)->setSelected(true);
    window.ListBox1->item(2)->setSelected(true);
    dialogs.expectQuestion("Really delete the selected folders?", DialogButton::Cancel);
    click(window.btDelete);
    EXPECT_EQ(window.ListBox1->count(), 3);
    EXPECT_FALSE(window.changed());
    dialogs.expectQuestion("Really delete the selected folders?", DialogButton::Ok);
    click(window.btDelete);
    EXPECT_EQ(window.folders(), (std::vector<std::string>{"/b/"}));
    EXPECT_EQ(window.lbCount->text(), "1 folders");
}

TEST_F(NoDeleteTest, FilterShowsMatchingFoldersAndAnAddedFolderIsSelectedInView) {
    std::string list;
    // 301 folders are more than the list can show at once, so the scrolled-into-view check at the
    // end is a real test.
    for (int i = 0; i < 300; ++i) list += "/srv/data" + std::to_string(i) + "/\r\n";
    list += "/opt/Tools/\r\n";
    world.writeFile("config/quillon/folders.txt", list);
    TfrmNoDelete window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto visible = [&] {
        QStringList shown;
        for (int i = 0; i < window.ListBox1->count(); ++i)
            if (!window.ListBox1->item(i)->isHidden()) shown << window.ListBox1->item(i)->text();
        return shown;
    };
    // Row 5 is selected before filtering; when the filter hides it, the selection is dropped.
    window.ListBox1->item(5)->setSelected(true);
    // The lowercase filter matches /opt/Tools/, so matching ignores case.
    window.edFilter->setText("tools");
    EXPECT_EQ(visible(), QStringList{"/opt/Tools/"});
    EXPECT_TRUE(window.ListBox1->selectedItems().isEmpty()) << "nothing hidden stays selected";
    window.edFilter->clear();
    EXPECT_EQ(visible().size(), 301);

    const std::string added = world.makeFolder("home/new one");
    test::ScriptedDialogs dialogs;
    dialogs.expectFolder("Select a folder that won't be deleted", added);
    // With the filter on srv, a newly added folder that does not match must still be shown,
    // selected and scrolled to.
    window.edFilter->setText("srv");
    click(window.btAdd);
    EXPECT_EQ(dialogs.lastFolderStart(), world.path("home")) << "the chooser opens at home";
    const QList<QListWidgetItem*> selected = window.ListBox1->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front()->text(), DisplayPath(added));
    EXPECT_FALSE(selected.front()->isHidden());
    EXPECT_TRUE(window.ListBox1->viewport()->rect().intersects(window.ListBox1->visualItemRect(selected.front())))
        << "scrolled into view";
}

// The folder chooser is cancelled, so nothing changes, and the LF-only file must stay byte for
// byte as it was.
TEST_F(NoDeleteTest, UnchangedWindowLeavesTheFileAlone) {
    world.writeFile("config/quillon/folders.txt", "/z/\n/a/\n");
    TfrmNoDelete window;
    window.show();
    test::ScriptedDialogs dialogs;
    dialogs.expectFolder("Select a folder that won't be deleted", std::nullopt);
    click(window.btAdd);
    window.close();
    EXPECT_EQ(world.readFile(ProtectedFolderList::ListFile()), "/z/\n/a/\n");
}

TEST_F(NoDeleteTest, SettingsThatCannotBeWrittenAreReported) {
    makeSoftware();
    TfrmNoDelete window;
    window.show();
    // From here on the settings file cannot be written: its place is a folder.
    world.makeFolder("config/quillon/quillon.ini");
    test::ScriptedDialogs dialogs;
    dialogs.expectQuestion(kBuildQuestion, DialogButton::Yes);
    // The question and then the error are queued in the order the build raises them.
    dialogs.expectMessage(MessageKind::Error,
                          QString::fromStdString("Unable to write to " +
                                                 SettingsStore::Main().file()));
    click(window.btBuild);
    // The failed write is reported, but the built list stays and the window can still be closed.
    EXPECT_EQ(window.ListBox1->count(), 3);
    EXPECT_TRUE(window.btClose->isEnabled());
}

} // namespace
} // namespace quillon

namespace quillon {
namespace {

// The real backend's boxes: a short text must not make a box narrower than
// its own title bar (the title in bold beside the window's buttons).
TEST(MessageBoxTest, ABoxIsWideEnoughForItsTitle) {
    // Each case is shown at the standard font and at twice its point size.
    struct Case {
        MessageKind kind;
        QString text;
        std::vector<DialogButton> buttons;
    };
    const Case cases[] = {
        {MessageKind::Info, "No files found.", {DialogButton::Ok}},
        {MessageKind::Error, "x", {DialogButton::Ok}},
        {MessageKind::Question, "Go?", {DialogButton::Yes, DialogButton::No}},
    };
    const QFont standard = QApplication::font();
    // Puts the application font back even when an ASSERT ends the test early.
    const ScopeExit restore([&] { QApplication::setFont(standard); });
    QFont big = standard;
    big.setPointSizeF(big.pointSizeF() * 2);
    for (const QFont& font : {standard, big}) {
        QApplication::setFont(font);
        for (const Case& c : cases) {
            const std::unique_ptr<QMessageBox> box =
                MakeMessageBox(c.kind, c.text, c.buttons, c.buttons.front(), nullptr);
            box->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            QFont bold = font;
            bold.setBold(true);
            const QFontMetrics title(bold);
            // The title and three title-bar buttons of a line's height each.
            EXPECT_GE(box->width(), title.horizontalAdvance(box->windowTitle()) + 3 * title.height())
                << box->windowTitle().toStdString() << " " << font.toString().toStdString();
            // Widening the box must not alter its text.
            EXPECT_EQ(box->text(), c.text);
            box->hide();
        }
    }
}

} // namespace
} // namespace quillon
