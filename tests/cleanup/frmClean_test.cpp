/*
 * Drives the quick-clean window through Qt widgets against a TestWorld that serves drives C and D
 * as folders, plus settings and environment variables. Each test opens the window through the
 * fixture's open(), wraps its children in CleanUi by object name, then clicks buttons and reads
 * back the result grid, the status label, the files on disk and the saved settings. Dialogs are
 * answered by ScriptedDialogs and by whenModalOpens or whenRemovalWindowReady callbacks, which are
 * set up before the click that brings them up. The fixture's destructor resets the hooks and tools
 * the tests install.
 */
#include "cleanup/frmClean.h"
#include "cleanup/frmTempFiles.h"
#include "cleanup/tempfiles.h"
#include "cleanup/tools.h"
#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "removal/frmReallyDelete.h"
#include "removal/removal.h"
#include "removal/tools.h"
#include "scan/hooks.h"
#include "scan/scancontrol.h"
#include "shell/frmMain.h"
#include "shell/launcher.h"
#include "shell/placements.h"
#include "shell/printing.h"
#include "shell/protected.h"
#include "shell/settings.h"
#include "shell/typepatterns.h"
#include "support/modal.h"
#include "support/removal_texts.h"
#include "support/removal_windows.h"
#include "support/result_grid.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/status_time.h"
#include "support/world.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quillon {
namespace {

using test::Child;
using test::click;

using test::kTrashQuestion;

// Holds the window's child widgets, found by object name; the pointers are only usable while the
// window given to the constructor lives.
struct CleanUi {
    explicit CleanUi(const TfrmClean& w)
        : PickList1(Child<QListWidget>(&w, "PickList1")),
          pckDrive(Child<QListWidget>(&w, "pckDrive")),
          btScan(Child<QPushButton>(&w, "btScan")),
          btClose(Child<QPushButton>(&w, "btClose")),
          btAbort(Child<QPushButton>(&w, "btAbort")),
          btMark(Child<QPushButton>(&w, "btMark")),
          btDelete(Child<QPushButton>(&w, "btDelete")),
          btOptions(Child<QPushButton>(&w, "btOptions")),
          btBrowse(Child<QPushButton>(&w, "btBrowse")),
          btDetails(Child<QPushButton>(&w, "btDetails")),
          btEdit(Child<QPushButton>(&w, "btEdit")),
          grid(Child<ResultGrid>(&w, "grid")),
          pnlSel(Child<QLabel>(&w, "pnlSel")) {}
    QListWidget* PickList1;
    QListWidget* pckDrive;
    QPushButton* btScan;
    QPushButton* btClose;
    QPushButton* btAbort;
    QPushButton* btMark;
    QPushButton* btDelete;
    QPushButton* btOptions;
    QPushButton* btBrowse;
    QPushButton* btDetails;
    QPushButton* btEdit;
    ResultGrid* grid;
    QLabel* pnlSel;
};

class QuickCleanTest : public ::testing::Test {
protected:
    // Drive C is backed by folder "c" and D by "d"; the drive list shows them in that order, so
    // row 1 of pckDrive is D.
    QuickCleanTest() { world.setDrives({{'C', "c"}, {'D', "d"}}); }
    // Clears the process-wide hooks that tests set and closes modal windows one by one until none
    // is active, so nothing a test leaves behind reaches the next one.
    ~QuickCleanTest() override {
        SetRemovalWindowForTesting(nullptr);
        FinderHooks::browse = nullptr;
        Printing::chooser = nullptr;
        SetOpenUrlHandlerForTesting(nullptr);
        ClearToolsForTesting();
        while (QWidget* w = QApplication::activeModalWidget()) w->close();
    }
    // Shows the window without entering a modal loop, so a test can click its buttons and read its
    // widgets directly.
    std::unique_ptr<TfrmClean> open() {
        auto w = std::make_unique<TfrmClean>();
        w->show();
        return w;
    }
    // The grid lists the largest file first; sorting the paths lets a test check which files were
    // found without caring about sizes.
    std::vector<std::string> listedSorted(const CleanUi& ui) const {
        auto out = test::ListedPaths(ui.grid);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Absolute path of a file on drive C, e.g. c("Docs/x.tmp") is the world's path of
    // "c/Docs/x.tmp".
    std::string c(const std::string& relative) const { return world.path("c/" + relative); }

    test::TestWorld world;
};

TEST_F(QuickCleanTest, FreshSettingsListTheTwelveBuiltInPatternsAllSelected) {
    auto w = open();
    const CleanUi ui(*w);
    EXPECT_EQ(w->windowTitle(), "Find and delete temporary files");
    EXPECT_EQ(ui.btScan->toolTip(), "Start scanning for temporary files");
    EXPECT_EQ(ui.btEdit->text(), "Add/Delete");
    EXPECT_EQ(ui.btEdit->toolTip(), "Add, delete temporary file extensions");
    EXPECT_EQ(Child<QLabel>(w.get(), "lbPick")->text(), "Temporary file types to search and clean.");
    QStringList expected;
    // Builds the expected rows as the window must: one PatternRow per fallback pattern, then
    // SortRows.
    for (const QString& p : FallbackTempPatterns()) expected << PatternRow(p);
    SortRows(expected);
    EXPECT_EQ(test::ItemTexts(ui.PickList1), expected);
    EXPECT_EQ(ui.PickList1->selectedItems().size(), 12);
    EXPECT_EQ(w->selectedPatterns().size(), 12);
    // These buttons act on scan results, so they stay hidden before the first scan.
    for (QPushButton* hidden :
         {ui.btAbort, ui.btMark, ui.btDelete, ui.btOptions, ui.btBrowse, ui.btDetails})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(ui.btScan->isEnabled());
    const QStringList titles{"Size", "Modified", "Time", "Access", "FileName", "Type"};
    for (int col = 0; col < titles.size(); ++col)
        EXPECT_EQ(ui.grid->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole), titles[col]);
    // Marks are drawn in column 4, the FileName column.
    EXPECT_EQ(ui.grid->model()->markColumn(), 4);
    EXPECT_EQ(ui.grid->mnuOpen->text(), "R&un");

    // The pick list's menu.
    auto* deselect = Child<QAction>(ui.PickList1, "mnuDeselectAll");
    // The pick list's context-menu actions are children of the list widget itself.
    auto* select = Child<QAction>(ui.PickList1, "mnuSelectAll");
    EXPECT_EQ(deselect->text(), "&Deselect All");
    deselect->trigger();
    EXPECT_TRUE(ui.PickList1->selectedItems().isEmpty());
    select->trigger();
    EXPECT_EQ(ui.PickList1->selectedItems().size(), 12);
}

TEST_F(QuickCleanTest, FindsTemporaryFilesEverywhereButInTheTrash) {
    // Only five of these files match and lie where the scan looks; the trailing comments say why
    // each other one must stay out.
    world.makeFile("c/REPORT.TMP", 300);
    world.makeFile("c/Docs/Letter.BAK", 10);
    world.makeFile("c/Docs/letter.bak1", 10);       // not .bak
    world.makeFile("c/ARCHIVE.TMP.ZIP", 10);        // .zip
    world.makeFile("c/Docs/BACKUP.~MP", 20);
    world.makeFile("c/Docs/word.~1~", 5);            // the "*.~*" family
    world.makeFile("c/.hidden.tmp", 40);             // hidden file
    world.makeFile("c/.cache/thumb.old", 50);        // in a hidden folder
    world.makeFile("c/plain.txt", 60);
    world.makeFile("c/.Trash-0/files/gone.tmp", 70); // a drive's trash
    world.makeFile("data/Trash/files/home.tmp", 80); // the home trash (not on a drive here)
    world.makeFile("d/other.tmp", 90);               // drive D is not checked
    // symlink returns 0 on success; link.tmp matches *.tmp but points at REPORT.TMP and must not
    // be listed.
    ASSERT_EQ(symlink("REPORT.TMP", c("link.tmp").c_str()), 0); // a link is no file
    auto w = open();
    const CleanUi ui(*w);
    // Taken before the scan so the status text can be checked to fit the window's width.
    const int width = w->width();
    click(ui.btScan);
    // Sizes 300, 40, 20, 10 and 5 give this order; .cache is not entered, both trash folders are
    // skipped, D is unchecked, and letter.bak1 and ARCHIVE.TMP.ZIP match no pattern.
    EXPECT_EQ(test::ListedPaths(ui.grid),
              (std::vector<std::string>{c("REPORT.TMP"), c(".hidden.tmp"), c("Docs/BACKUP.~MP"),
                                        c("Docs/Letter.BAK"), c("Docs/word.~1~")}))
        << "largest first, real case, no hidden folder entered";
    EXPECT_EQ(test::StatusWithoutTime(ui.pnlSel->text()), "5 tempfiles found");
    test::ExpectStatusShowsWhole(ui.pnlSel, width);
    EXPECT_EQ(ui.grid->model()->cellText(0, 0), "300");
    EXPECT_EQ(ui.grid->model()->cellText(0, 4), QString::fromStdString(c("REPORT.TMP")));
    for (QPushButton* b : {ui.btMark, ui.btDelete, ui.btOptions, ui.btDetails})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_FALSE(ui.btBrowse->isVisible()) << "no folder browser connected";
    // Delete needs at least one marked row.
    EXPECT_FALSE(ui.btDelete->isEnabled());
    EXPECT_TRUE(ui.btScan->isEnabled());
    EXPECT_TRUE(ui.btClose->isEnabled());

    // The next size sort goes the other way.
    ui.grid->sortBy(SortItem::Size);
    // After the reverse sort the 5-byte word.~1~ leads.
    EXPECT_EQ(ui.grid->fullPath(0), c("Docs/word.~1~"));

    // With drive D checked as well, and only *.tmp picked.
    ui.pckDrive->item(1)->setCheckState(Qt::Checked);
    ui.PickList1->clearSelection();
    // Each pick-list row starts with its pattern and a tab, so this prefix selects the *.tmp row
    // alone.
    ui.PickList1->findItems("*.tmp\t", Qt::MatchStartsWith).first()->setSelected(true);
    click(ui.btScan);
    // Only *.tmp is picked: REPORT.TMP matches despite its case, and D's file is now found.
    EXPECT_EQ(listedSorted(ui), (std::vector<std::string>{c(".hidden.tmp"), c("REPORT.TMP"),
                                                           world.path("d/other.tmp")}));
    // The title lists each checked drive letter followed by a space.
    EXPECT_EQ(w->printTitle(), "Temporary files on drive(s) C D ");

    // "Search hidden folders" on: dot-folders are searched too, a drive's trash still not.
    SetSearchHiddenFolders(true);
    click(ui.btScan);
    EXPECT_EQ(listedSorted(ui), (std::vector<std::string>{c(".hidden.tmp"), c("REPORT.TMP"),
                                                           world.path("d/other.tmp")}));
    ui.PickList1->selectAll();
    click(ui.btScan);
    EXPECT_EQ(listedSorted(ui),
              (std::vector<std::string>{c(".cache/thumb.old"), c(".hidden.tmp"),
                                        c("Docs/BACKUP.~MP"), c("Docs/Letter.BAK"),
                                        c("Docs/word.~1~"), c("REPORT.TMP"),
                                        world.path("d/other.tmp")}));
}

TEST_F(QuickCleanTest, PatternsFoldEveryLetterAsNamesDo) {
    SettingsStore store = SettingsStore::Main();
    // The pattern is stored in upper case, the file below is named in lower case; a match needs
    // case folding of non-ASCII letters, while y.ete, which lacks the accents, must not match.
    WriteTempPatterns(store, {"*.\xc3\x89T\xc3\x89"}); // *.ÉTÉ
    world.makeFile("c/x.\xc3\xa9t\xc3\xa9", 1);          // x.été
    world.makeFile("c/y.ete", 1);
    auto w = open();
    const CleanUi ui(*w);
    click(ui.btScan);
    EXPECT_EQ(test::ListedPaths(ui.grid), std::vector<std::string>{c("x.\xc3\xa9t\xc3\xa9")});
}

TEST_F(QuickCleanTest, TheHomeTrashIsSkippedOnADriveToo) {
    // Pointing XDG_DATA_HOME into drive C puts the home trash on a scanned drive.
    SetSearchHiddenFolders(true); // the home trash lies in a dot-folder
    world.setEnv("XDG_DATA_HOME", world.path("c/home/.local/share"));
    world.makeFile("c/home/.local/share/Trash/files/old.tmp", 1);
    // Trashy only starts like Trash, so its file is listed; only the Trash folder itself is
    // skipped.
    world.makeFile("c/home/.local/share/Trashy/kept.tmp", 1);
    world.makeFile("c/home/work.tmp", 1);
    auto w = open();
    const CleanUi ui(*w);
    click(ui.btScan);
    EXPECT_EQ(listedSorted(ui), (std::vector<std::string>{c("home/.local/share/Trashy/kept.tmp"),
                                                           c("home/work.tmp")}));
}

TEST_F(QuickCleanTest, NoPatternOrNothingFoundSaysSo) {
    world.makeFile("c/readme.txt", 10);
    auto w = open();
    const CleanUi ui(*w);
    // With no pattern selected the scan refuses with an error before searching.
    ui.PickList1->clearSelection();
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, "Select at least one file extension");
        click(ui.btScan);
    }
    ui.PickList1->selectAll();
    {
        test::ScriptedDialogs dialogs;
        // All patterns picked but only readme.txt exists, so the scan ends with an info message
        // instead of results.
        dialogs.expectMessage(MessageKind::Info, "No files found.");
        click(ui.btScan);
    }
    // StatusWithoutTime strips the time, leaving an empty string when no count was written.
    EXPECT_EQ(test::StatusWithoutTime(ui.pnlSel->text()), "") << "the time alone, no folder left";
    EXPECT_FALSE(ui.btMark->isVisible());
    EXPECT_FALSE(ui.btDelete->isVisible());
}

TEST_F(QuickCleanTest, AfterAddDeleteThePickListIsReloadedWithNothingSelected) {
    world.makeFile("c/x.swp", 1);
    auto w = open();
    const CleanUi ui(*w);
    // In the editor: clear everything, add *.swp, close.
    test::whenModalOpens<TfrmTempFiles>([](TfrmTempFiles* editor) {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion("Really clear out all extensions?", DialogButton::Yes);
        click(editor, "btClear");
        click(editor, "btDefaults");
        click(editor, "btClose");
    });
    click(ui.btEdit);
    // Clear all followed by Defaults leaves the editor's thirteen default patterns, and the
    // reloaded list selects none of them.
    EXPECT_EQ(ui.PickList1->count(), 13);
    EXPECT_TRUE(ui.PickList1->selectedItems().isEmpty());
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, "Select at least one file extension");
        click(ui.btScan);
    }

    // An emptied list stays empty: the built-in patterns are only for a list
    // never saved.
    SettingsStore store = SettingsStore::Main();
    // Saving an empty list sets its count to zero, which the window reads as a saved list rather
    // than a list never saved.
    WriteTempPatterns(store, {});
    auto again = open();
    EXPECT_EQ(Child<QListWidget>(again.get(), "PickList1")->count(), 0);
}

// Opening the editor and closing it without a change loses no pattern: on a
// list never saved both windows show the same built-in patterns, and the list
// the editor saves is the one the quick clean showed.
TEST_F(QuickCleanTest, OpeningAndClosingTheEditorKeepsThePatternList) {
    auto w = open();
    const CleanUi ui(*w);
    const QStringList before = test::ItemTexts(ui.PickList1);
    ASSERT_EQ(before.size(), 12);
    QStringList shownInEditor;
    test::whenModalOpens<TfrmTempFiles>([&](TfrmTempFiles* editor) {
        shownInEditor = editor->rows();
        click(editor, "btClose");
    });
    click(ui.btEdit);
    EXPECT_EQ(shownInEditor, before);
    EXPECT_EQ(test::ItemTexts(ui.PickList1), before);
    // The "Number" key counts the saved patterns; 12 shows that closing the editor wrote the list
    // it had shown.
    EXPECT_EQ(SettingsStore::Main().readInteger(kTempFilesSection, "Number", -1), 12);
}

TEST_F(QuickCleanTest, CleanSendsTheMarkedFilesToTheTrashAndCloses) {
    RegisterRemovalTools();
    ProtectedFolderList::Instance().GetSearchPath();
    const std::string a = world.makeFile("c/work/a.tmp", 100);
    const std::string b = world.makeFile("c/work/b \xff.tmp", 200);
    const std::string kept = world.makeFile("c/work/c.tmp", 50);
    auto w = open();
    const CleanUi ui(*w);
    click(ui.btScan);
    // Sizes 200, 100 and 50 put b first, a second and c last.
    ASSERT_EQ(ui.grid->RowsUsed(), 3);
    ui.grid->selectRow(0); // b, the largest
    // Mark marks the selected row and moves the selection down, so two clicks mark b then a.
    click(ui.btMark);
    click(ui.btMark); // a, the next row
    EXPECT_EQ(ui.grid->lbDeleted(), (std::vector<std::string>{b, a}));
    EXPECT_TRUE(ui.btDelete->isEnabled());
    // While rows are marked the status label shows the grid's totals text.
    EXPECT_EQ(ui.pnlSel->text(), ui.grid->totalsText());

    // Cancel in the removal window: everything stays as it was.
    test::whenRemovalWindowReady([](TfrmReallyDelete* r) {
        EXPECT_EQ(r->ZipCategory, "TempClean");
        // Savings is the marked bytes: 200 + 100 = 300.
        EXPECT_EQ(r->savings(), 300);
        // reject() is the removal window's cancel; nothing is moved and the marks remain.
        r->reject();
    });
    click(ui.btDelete);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ui.grid->lbDeleted(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(ui.grid->MarkedBytes(), 300);

    {
        test::ScriptedDialogs dialogs;
        // The trash question comes first, then the summary with 2 files and 300 bytes.
        dialogs.expectQuestion(kTrashQuestion, DialogButton::Yes)
            .expectMessage(MessageKind::Info, "Moved 2 files (300 bytes) to the trash.");
        test::whenRemovalWindowReady([](TfrmReallyDelete* r) { click(r, "btRecycle"); });
        click(ui.btDelete);
    }
    EXPECT_FALSE(w->isVisible()) << "the quick clean closes after an action ran";
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(PathExists(a));
    EXPECT_FALSE(PathExists(b));
    EXPECT_TRUE(PathExists(kept));
    // The moved files land in the home trash, which the world keeps under "data/Trash".
    EXPECT_TRUE(PathExists(world.path("data/Trash/files/a.tmp")));
    EXPECT_TRUE(PathExists(world.path("data/Trash/files/b \xff.tmp")));
    // The "NWaste" counter in the "Quillon" section reads 2 after the two files were moved.
    EXPECT_EQ(SettingsStore::Main().readInteger("Quillon", "NWaste", -1), 2);
}

TEST_F(QuickCleanTest, RowOperationsPrintAndClipboard) {
    const std::string big = world.makeFile("c/Big.TMP", 500);
    const std::string small = world.makeFile("c/sub/small.bak", 5);
    std::vector<std::string> browsed;
    // The browse hook receives the folder, the file name and a mask; while it is unset btBrowse
    // stays hidden.
    FinderHooks::browse = [&](QWidget*, const std::string& folder, const std::string& file,
                              const QString& mask) {
        browsed = {folder, file, mask.toStdString()};
    };
    std::vector<std::string> opened;
    SetOpenUrlHandlerForTesting([&](const QUrl& url) {
        opened.push_back(url.toLocalFile().toStdString());
        // Returning false makes the window report that the file couldn't be opened.
        return false; // the desktop refuses
    });
    auto w = open();
    const CleanUi ui(*w);
    click(ui.btScan);
    ASSERT_EQ(ui.grid->RowsUsed(), 2);
    EXPECT_TRUE(ui.btBrowse->isVisible());
    // Row 1 is small.bak, the 5-byte file.
    ui.grid->selectRow(1);
    click(ui.btBrowse);
    EXPECT_EQ(browsed, (std::vector<std::string>{world.path("c/sub"), "small.bak", "*.*"}));
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, "Couldn't open " + DisplayPath(small));
        ui.grid->mnuOpen->trigger();
    }
    EXPECT_EQ(opened, std::vector<std::string>{small});

    ui.grid->mnuClipboard->trigger();
    // The clipboard gets every row's full path in grid order, joined by newlines with none after
    // the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromStdString(big + "\n" + small));

    int asked = 0;
    Printing::chooser = [&](QPrinter&) {
        ++asked;
        // The chooser is asked once per print command.
        return false; // cancelled: nothing printed
    };
    ui.grid->mnuPrint->trigger();
    EXPECT_EQ(asked, 1);
    // Only drive C is checked, so the first printed line names C alone.
    EXPECT_EQ(ui.grid->PrintGridLines(w->printTitle()).first(), "Temporary files on drive(s) C ");
}

TEST_F(QuickCleanTest, PlacementIsKeptUnderTheWindowsName) {
    {
        auto w = open();
        // The window is destroyed at the end of the block, which stores its placement.
        w->setGeometry(40, 50, 700, 420);
    }
    // The placement is kept in quillon.ini under the name "frmClean" and the key "frmMods".
    const auto stored = ReadWindowPlacement("quillon.ini", "frmClean", "frmMods");
    ASSERT_TRUE(stored);
    // Width is right minus left: 700.
    EXPECT_EQ(stored->right - stored->left, 700);
    {
        auto w = open();
        EXPECT_EQ(w->width(), 700);
    }
    // A placement stored for a larger screen (or another scale) is brought
    // back onto this one.
    WindowPlacement huge = *stored;
    huge.left = 3000;
    huge.right = 3000 + 4000;
    huge.bottom = huge.top + 3000;
    WriteWindowPlacement("quillon.ini", "frmClean", "frmMods", huge);
    auto w = open();
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_LE(w->width(), screen.width());
    EXPECT_LE(w->height(), screen.height());
    EXPECT_TRUE(screen.contains(w->geometry().topLeft()));
    EXPECT_TRUE(screen.contains(w->geometry().bottomRight()));
}

TEST_F(QuickCleanTest, TheLauncherButtonOpensTheQuickClean) {
    // The main window reads this folder list when it is built.
    world.writeFile("config/quillon/folders.txt", "/nothing/\r\n");
    RegisterCleanupTools();
    TfrmMain launcher;
    launcher.show();
    QString title;
    test::whenModalOpens<TfrmClean>([&](TfrmClean* w) {
        title = w->windowTitle();
        click(w, "btClose");
    });
    // The launcher's clean button opens the quick clean modally; the callback closes it so this
    // click returns.
    click(launcher.btClean);
    EXPECT_EQ(title, "Find and delete temporary files");
}

} // namespace
} // namespace quillon
