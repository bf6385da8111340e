/*
 * Drives the folder browser TfrmBrowse end to end against a TestWorld of files on fake drives C
 * and D. The tests check its listing, marks, sorts, wildcard, deletions, drive choice and saved
 * placement. BrowseUi looks up the browser's child widgets by object name. The fixture resets the
 * shared sort directions before each test, and afterwards clears the view, details and URL hooks
 * and closes any leftover modal window. Dialogs are answered by ScriptedDialogs scripts or by
 * callbacks queued before the click that opens them, so the answer is always set up first and the
 * action comes second.
 */
#include "browse/frmBrowse.h"
#include "browse/frmWildCard.h"
#include "platform/desktop.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/scopeguard.h"
#include "platform/walker.h"
#include "removal/frmDelDirectory.h"
#include "removal/frmReallyDelete.h"
#include "scan/hooks.h"
#include "shell/frmMain.h"
#include "shell/placements.h"
#include "shell/routines.h"
#include "shell/settings.h"
#include "support/modal.h"
#include "support/removal_windows.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace quillon {
namespace {

using test::Child;
using test::click;
using test::ScriptedDialogs;
using test::whenModalOpens;

// The exact refusal texts for a drive root and for a system folder; the Delete Folder cases
// compare against them.
const QString kRootRefusal =
    "Cannot delete the root folder! To delete a folder including all files and sub-folders "
    "double click on the desired folder shown in the left panel.";
const QString kSystemRefusal = "You cannot delete the system folders using Quillon";

// Each child is found by its object name once, so every test depends on those names.
struct BrowseUi {
    explicit BrowseUi(const TfrmBrowse& w)
        : DriveComboBox1(Child<QComboBox>(&w, "DriveComboBox1")),
          DirectoryListBox1(Child<QTreeView>(&w, "DirectoryListBox1")),
          Label1(Child<QLabel>(&w, "Label1")),
          grid(Child<ResultGrid>(&w, "grid")),
          btMenu(Child<QPushButton>(&w, "btMenu")),
          btDeleteDirectory(Child<QPushButton>(&w, "btDeleteDirectory")),
          btDetails(Child<QPushButton>(&w, "btDetails")),
          btLaunch(Child<QPushButton>(&w, "btLaunch")),
          btView(Child<QPushButton>(&w, "btView")),
          btMark(Child<QPushButton>(&w, "btMark")),
          btDeleteFiles(Child<QPushButton>(&w, "btDeleteFiles")),
          btClose(Child<QPushButton>(&w, "btClose")),
          pnlScan(Child<QLabel>(&w, "pnlScan")),
          pnlWild(Child<ClickLabel>(&w, "pnlWild")),
          pnlSize(Child<QLabel>(&w, "pnlSize")) {}

    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QLabel* Label1;
    ResultGrid* grid;
    QPushButton* btMenu;
    QPushButton* btDeleteDirectory;
    QPushButton* btDetails;
    QPushButton* btLaunch;
    QPushButton* btView;
    QPushButton* btMark;
    QPushButton* btDeleteFiles;
    QPushButton* btClose;
    QLabel* pnlScan;
    ClickLabel* pnlWild;
    QLabel* pnlSize;

    // The Filename cells, top to bottom.
    QStringList names() const { return column(4); }
    QStringList column(int c) const { return test::ColumnTexts(grid, c); }
    // The folder the tree shows as current.
    QString treeFolder() const {
        return DirectoryListBox1->currentIndex().data(Qt::DisplayRole).toString();
    }
    // Double click on a folder of the tree, found by path below the root.
    void activate(const QStringList& path) const {
        // Starts at the tree's root item and expands each level before reading its children, so
        // they are listed before they are searched.
        QModelIndex index = DirectoryListBox1->model()->index(0, 0);
        for (const QString& element : path) {
            DirectoryListBox1->expand(index);
            const QAbstractItemModel* m = DirectoryListBox1->model();
            QModelIndex found;
            for (int row = 0; row < m->rowCount(index); ++row)
                if (m->index(row, 0, index).data().toString() == element) found = m->index(row, 0, index);
            // An ASSERT only returns from this helper, so callers wrap it in
            // ASSERT_NO_FATAL_FAILURE to stop the test.
            ASSERT_TRUE(found.isValid()) << element.toStdString();
            index = found;
        }
        // The double click is what makes the browser open the folder.
        test::doubleClickCell(DirectoryListBox1, index);
    }
};

class BrowseTest : public ::testing::Test {
protected:
    BrowseTest() {
        // Sort directions are shared by every browser in a run, so each test starts from the
        // defaults.
        BrowseSortDirections() = SortDirections{};
        // Two drives, C and D, rooted at the folders c and d inside the test world.
        world.setDrives({{'C', "c"}, {'D', "d"}});
    }
    ~BrowseTest() override {
        // The hooks are cleared so a later test cannot call lambdas that captured this test's
        // locals.
        FinderHooks::view = nullptr;
        FinderHooks::details = nullptr;
        SetOpenUrlHandlerForTesting(nullptr);
        while (QWidget* w = QApplication::activeModalWidget()) w->close();
    }

    std::unique_ptr<TfrmBrowse> open(const std::string& folder, const QString& mask = {}) {
        auto browser = std::make_unique<TfrmBrowse>();
        // An empty folder leaves the browser to choose its own start, as the current-folder test
        // checks.
        if (!folder.empty()) browser->setFolder(folder);
        if (!mask.isEmpty()) browser->setMask(mask);
        browser->resize(900, 500);
        browser->show();
        // Waits until the window is exposed so layout and column widths are settled before the
        // checks.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
        return browser;
    }
    std::string c(const std::string& relative) const { return world.path("c/" + relative); }

    test::TestWorld world;
};

TEST_F(BrowseTest, OpensOnTheCallersFolderWithTheFilesInNameOrder) {
    const DateTime modified = EncodeDateTime(2023, 4, 5, 6, 7, 8);
    const DateTime accessed = EncodeDateTime(2024, 2, 3, 9, 0, 0);
    world.makeFile("c/work/beta.txt", 1000, modified, accessed);
    world.makeFile("c/work/Alpha.TXT", 234, modified, accessed);
    world.makeFile("c/work/alpha.txt", 1, modified, accessed); // another file, not a copy
    world.makeFile("c/work/noext", 0, modified, accessed);
    // The dot file is not listed: five files are made, but four rows and "Number of files : 4" are
    // expected.
    world.makeFile("c/work/.hidden", 5);
    world.makeFolder("c/work/sub");
    auto b = open(c("work"));
    const BrowseUi ui(*b);

    EXPECT_EQ(b->windowTitle(), "Browse through folders");
    EXPECT_EQ(b->folder(), c("work"));
    EXPECT_EQ(ui.Label1->toolTip(), DisplayPath(c("work")));
    EXPECT_EQ(ui.treeFolder(), "work");
    EXPECT_EQ(ui.DriveComboBox1->currentText(), DriveRowText(*DriveTable::ByLetter('C')));
    EXPECT_EQ(ui.DriveComboBox1->count(), 2);
    QStringList titles;
    for (int col = 0; col < ui.grid->model()->columnCount(); ++col)
        titles << ui.grid->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Modified", "Time", "Access", "Size", "Filename", "Type"}));
    EXPECT_FALSE(ui.grid->showGrid());

    // Real case kept; ascending by name without regard to case.
    EXPECT_EQ(ui.names(), (QStringList{"Alpha.TXT", "alpha.txt", "beta.txt", "noext"}));
    const QLocale locale;
    EXPECT_EQ(ui.column(0).front(), locale.toString(QDate(2023, 4, 5), QLocale::ShortFormat));
    EXPECT_EQ(ui.column(1).front(), locale.toString(QTime(6, 7, 8), QLocale::LongFormat));
    EXPECT_EQ(ui.column(2).front(), locale.toString(QDate(2024, 2, 3), QLocale::ShortFormat));
    // Sizes in name order are Alpha.TXT 234, alpha.txt 1, beta.txt 1,000 and noext 0; their sum of
    // 1,235 is the total below.
    EXPECT_EQ(ui.column(3), (QStringList{"234", "1", "1,000", "0"}));
    EXPECT_EQ(ui.column(5).back(), "") << "a file without extension has no type";
    EXPECT_EQ(ui.column(5).front(), FileTypeName(".txt"));
    EXPECT_EQ(ui.pnlScan->text(), "Number of files : 4");
    EXPECT_EQ(ui.pnlSize->text(), "Total size : 1,235");
    EXPECT_EQ(ui.pnlWild->text(), "Wildcard : *.*");
    EXPECT_FALSE(ui.btDeleteFiles->isEnabled());

    // Dates, times and sizes show whole.
    for (int col = 0; col < 4; ++col)
        for (const QString& text : ui.column(col))
            EXPECT_GT(ui.grid->columnWidth(col), ui.grid->fontMetrics().horizontalAdvance(text))
                << text.toStdString();
    // Filename and Type share what the fixed columns leave of the list's
    // width (given room), Filename taking two shares.
    Child<QSplitter>(b.get(), "splitter")->setSizes({100, 700});
    // Processing events lets the splitter's resize reach the grid before its widths are read.
    QApplication::processEvents();
    // Filename is about twice the width of Type, within 2 pixels of rounding.
    EXPECT_NEAR(ui.grid->columnWidth(4), 2 * ui.grid->columnWidth(5), 2);
    EXPECT_GT(ui.grid->columnWidth(4), ui.grid->columnWidth(3));
    int all = 0;
    for (int col = 0; col < 6; ++col) all += ui.grid->columnWidth(col);
    // All six columns together fill the viewport within 3 pixels.
    EXPECT_NEAR(all, ui.grid->viewport()->width(), 3);

    // The options menu is the browser's own.
    QStringList menu;
    for (QAction* a : ui.grid->optionsMenu()->actions())
        if (a->isVisible()) menu << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(menu, (QStringList{"&Details", "&Sort", "&Mark", "-", "&Open",
                                 "Open containing fo&lder", "&View"}));
    QStringList sorts;
    // A trailing "*" marks the checked sort, which is Name at the start.
    for (QAction* a : ui.grid->mnuSort->actions()) sorts << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(sorts,
              (QStringList{"&Name*", "Modified &Date", "&Access Date", "&Size", "&Type"}));
}

TEST_F(BrowseTest, EnterInTheTreeOpensTheFolderAndPressesNoButton) {
    world.makeFile("c/work/sub/a", 1);
    auto b = open(c("work"));
    const BrowseUi ui(*b);
    // Any window that opens is noted and closed again.
    QStringList opened;
    QTimer guard;
    guard.setInterval(0);
    // The zero-interval timer fires whenever the event loop is free. It notes and closes any modal
    // window other than the browser and any popup, so Enter in the tree must neither press a
    // default button nor open a menu.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w != b.get()) {
            opened << w->objectName();
            w->close();
        }
        if (QWidget* menu = QApplication::activePopupWidget()) {
            opened << menu->objectName();
            menu->close();
        }
    });
    guard.start();
    const QModelIndex work = ui.DirectoryListBox1->currentIndex();
    // Selects the first child of the current folder work, which is sub.
    ui.DirectoryListBox1->setCurrentIndex(ui.DirectoryListBox1->model()->index(0, 0, work));
    ui.DirectoryListBox1->setFocus();
    QTest::keyClick(ui.DirectoryListBox1, Qt::Key_Return);
    QApplication::processEvents();
    // If this fails, the names of anything that opened are printed.
    EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
    EXPECT_EQ(b->folder(), c("work/sub"));
    EXPECT_EQ(ui.names(), QStringList{"a"});
}

TEST_F(BrowseTest, AnEmptyFolderShowsNoFilesAndNoBytes) {
    world.makeFolder("c/empty");
    auto b = open(c("empty"));
    const BrowseUi ui(*b);
    EXPECT_EQ(ui.grid->RowsUsed(), 0);
    EXPECT_EQ(ui.pnlScan->text(), "Number of files : 0");
    EXPECT_EQ(ui.pnlSize->text(), "Total size : 0");
    EXPECT_FALSE(ui.btDeleteFiles->isEnabled());
    click(ui.btMark); // nothing selected: nothing happens
    EXPECT_EQ(ui.grid->MarkedCount(), 0);
}

// A folder that cannot be read says so, with the system's reason, instead of
// passing for an empty one; the next folder that can be read is counted again.
TEST_F(BrowseTest, AFolderThatCannotBeReadSaysSo) {
    world.makeFile("c/locked/inside.txt", 10);
    world.makeFile("c/open/a.txt", 3);
    const std::string locked = c("locked");
    // The walker reports an open failure for the locked folder only; every other folder reads
    // normally.
    SetWalkOpenFailureForTesting([locked](const std::string& f) { return f == locked; });
    // Removes the failure hook when the test ends, even after a failed assertion.
    const ScopeExit unhook([] { SetWalkOpenFailureForTesting(nullptr); });
    auto b = open(locked);
    const BrowseUi ui(*b);
    EXPECT_EQ(ui.grid->RowsUsed(), 0);
    // The message ends with the system's reason text for a permission failure.
    EXPECT_EQ(ui.pnlScan->text(), "Couldn't read " + DisplayPath(locked) + ": Permission denied");
    // No size line is shown for a folder that could not be read.
    EXPECT_EQ(ui.pnlSize->text(), "");
    EXPECT_FALSE(ui.btDeleteFiles->isEnabled());

    ui.activate({"open"});
    EXPECT_EQ(b->folder(), c("open"));
    EXPECT_EQ(ui.pnlScan->text(), "Number of files : 1");
    EXPECT_EQ(ui.pnlSize->text(), "Total size : 3");
}

TEST_F(BrowseTest, SizesAre64BitAndTotalledWhole) {
    const std::string big = c("iso/big.iso");
    world.makeFile("c/iso/small", 10);
    // The 5 GiB file is made sparse with ftruncate, so it takes no real disk space but its size
    // needs more than 32 bits.
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5368709120LL), 0); // 5 GiB, sparse
    close(fd);
    auto b = open(c("iso"));
    const BrowseUi ui(*b);
    // Name order puts big.iso first; 5,368,709,120 + 10 gives the total of 5,368,709,130.
    EXPECT_EQ(ui.column(3), (QStringList{"5,368,709,120", "10"}));
    EXPECT_EQ(ui.pnlSize->text(), "Total size : 5,368,709,130");
    ui.grid->selectRow(0);
    click(ui.btMark);
    EXPECT_EQ(ui.pnlScan->text(), "Marked for deletion: 1 files 5,368,709,120 bytes");
}

TEST_F(BrowseTest, MarksToggleAdvanceAndGoWhenAnotherFolderIsChosen) {
    world.makeFile("c/work/a", 10);
    world.makeFile("c/work/b", 20);
    world.makeFile("c/work/c", 40);
    world.makeFile("c/other/x", 1);
    auto b = open(c("work"));
    const BrowseUi ui(*b);

    ui.grid->selectRow(0);
    click(ui.btMark);
    // Marking moves the selection to the next row, so the second click marks b.
    EXPECT_EQ(ui.grid->selectedRow(), 1);
    click(ui.btMark);
    // a's 10 plus b's 20 gives 30 bytes.
    EXPECT_EQ(ui.pnlScan->text(), "Marked for deletion: 2 files 30 bytes");
    EXPECT_TRUE(ui.btDeleteFiles->isEnabled());
    // lbDeleted holds the full paths of the marked files.
    EXPECT_EQ(ui.grid->lbDeleted(), (std::vector<std::string>{c("work/a"), c("work/b")}));

    // A double click on a row toggles it and the selection stays.
    const QRect cell = ui.grid->visualRect(ui.grid->model()->index(0, 4));
    // A double click on row 0 unmarks a, leaving b: 1 file, 20 bytes.
    QTest::mouseDClick(ui.grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(ui.grid->selectedRow(), 0);
    EXPECT_EQ(ui.pnlScan->text(), "Marked for deletion: 1 files 20 bytes");
    // One below the last row marks nothing.
    QTest::mouseDClick(ui.grid->viewport(), Qt::LeftButton, {},
                       QPoint(cell.center().x(), ui.grid->viewport()->height() - 2));
    // The point two pixels above the viewport's bottom lies below the three rows, so nothing is
    // toggled.
    EXPECT_EQ(ui.grid->MarkedCount(), 1);

    ui.grid->mnuMarkAll->trigger();
    // All three files: 10 + 20 + 40 = 70 bytes.
    EXPECT_EQ(ui.pnlScan->text(), "Marked for deletion: 3 files 70 bytes");
    ui.grid->mnuUnmarkAll->trigger();
    EXPECT_EQ(ui.pnlScan->text(), "Marked for deletion: 0 files 0 bytes");
    EXPECT_FALSE(ui.btDeleteFiles->isEnabled());

    ui.grid->selectRow(2);
    click(ui.btMark);
    EXPECT_EQ(ui.grid->selectedRow(), 2) << "the last row stays selected";
    // Choosing another folder drops every mark.
    ASSERT_NO_FATAL_FAILURE(ui.activate({"other"}));
    EXPECT_EQ(b->folder(), c("other"));
    EXPECT_EQ(ui.names(), QStringList{"x"});
    EXPECT_EQ(ui.grid->MarkedCount(), 0);
    EXPECT_TRUE(ui.grid->lbDeleted().empty());
    EXPECT_FALSE(ui.btDeleteFiles->isEnabled());
    EXPECT_EQ(ui.pnlScan->text(), "Number of files : 1");
}

TEST_F(BrowseTest, CleanHandsTheMarkedFilesToTheRemovalWindowAndReadsTheFolderAgain) {
    // A name that is not valid UTF-8 must still reach the removal window and be deleted.
    const std::string odd = world.makeFile("c/work/\xff\xfe-odd.bin", 7);
    const std::string plain = world.makeFile("c/work/plain.txt", 5);
    const std::string kept = world.makeFile("c/work/kept.txt", 3);
    auto b = open(c("work"));
    const BrowseUi ui(*b);
    ASSERT_EQ(ui.grid->RowsUsed(), 3);
    // Rows: kept.txt, plain.txt, then the name that is not UTF-8.
    ui.grid->selectRow(1);
    // Marking row 1 moves the selection to row 2, so the two clicks mark plain.txt and then the
    // odd name.
    click(ui.btMark);
    click(ui.btMark);
    ASSERT_EQ(ui.grid->lbDeleted(), (std::vector<std::string>{plain, odd}));

    std::vector<SeenFile> handed;
    QString category = "unset";
    {
        ScriptedDialogs dialogs;
        // The question and then the report are scripted; 7 + 5 gives the 12 bytes.
        dialogs
            .expectQuestion("Really delete?\n\n2 files will be deleted for good; they cannot be "
                            "recovered.",
                            DialogButton::Yes)
            .expectMessage(MessageKind::Info, "Deleted 2 files (12 bytes).");
        // Runs once the removal window is ready: it records the files and category it received,
        // then presses Delete.
        test::whenRemovalWindowReady([&](TfrmReallyDelete* w) {
            handed = w->deletionFiles();
            category = w->ZipCategory;
            click(w, "btDelete");
        });
        click(ui.btDeleteFiles);
    }
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].path, plain);
    EXPECT_EQ(handed[1].path, odd);
    EXPECT_TRUE(handed[0].seen.has_value()) << "the browser saw the file: its identity goes along";
    EXPECT_TRUE(category.isEmpty());
    EXPECT_FALSE(PathExists(plain));
    EXPECT_FALSE(PathExists(odd));
    EXPECT_TRUE(b->isVisible()) << "the browser stays open";
    // After deletion the folder is read again, leaving only kept.txt and no marks.
    EXPECT_EQ(ui.names(), QStringList{"kept.txt"});
    EXPECT_EQ(ui.grid->MarkedCount(), 0);
    EXPECT_FALSE(ui.btDeleteFiles->isEnabled());
    EXPECT_EQ(ui.pnlScan->text(), "Number of files : 1");
}

TEST_F(BrowseTest, CancelInTheRemovalWindowStillReadsTheFolderAgain) {
    world.makeFile("c/work/a", 1);
    auto b = open(c("work"));
    const BrowseUi ui(*b);
    ui.grid->selectRow(0);
    click(ui.btMark);
    world.makeFile("c/work/b", 2); // appears while the browser is open
    // Rejecting the removal window deletes nothing, yet the folder is still read again, so the new
    // file b shows and the marks are gone.
    test::whenRemovalWindowReady([](TfrmReallyDelete* w) { w->reject(); });
    click(ui.btDeleteFiles);
    EXPECT_TRUE(PathExists(c("work/a")));
    EXPECT_EQ(ui.names(), (QStringList{"a", "b"}));
    EXPECT_EQ(ui.grid->MarkedCount(), 0);
}

// Choosing a sort inverts its stored direction first; the sort after a
// folder change keeps the stored direction as it is.
TEST_F(BrowseTest, ChosenSortsInvertFirstAndFolderChangesKeepTheDirection) {
    // Noon of day d of one month, so the modified and access dates order the files by d.
    const auto day = [](int d) { return EncodeDateTime(2024, 1, d, 12); };
    // Modified days are c 1, b 2, a 3; access days a 7, c 8, b 9; sizes a 100, c 200, b 300. The
    // expected orders below follow from these.
    world.makeFile("c/s/b.doc", 300, day(2), day(9));
    world.makeFile("c/s/a.txt", 100, day(3), day(7));
    world.makeFile("c/s/c.bin", 200, day(1), day(8));
    world.makeFile("c/t/y", 1);
    world.makeFile("c/t/z", 2);
    auto b = open(c("s"));
    const BrowseUi ui(*b);
    ASSERT_EQ(ui.names(), (QStringList{"a.txt", "b.doc", "c.bin"}));

    // Each step acts on the state left by the one before, so the steps must run in this order.
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList names;
    } steps[] = {
        {"Name first: descending", [&] { ui.grid->mnuSortItems[SortItem::Name]->trigger(); },
         {"c.bin", "b.doc", "a.txt"}},
        {"Name again: ascending", [&] { ui.grid->mnuSortItems[SortItem::Name]->trigger(); },
         {"a.txt", "b.doc", "c.bin"}},
        {"Modified Date first: oldest first", [&] { ui.grid->mnuSortItems[SortItem::Date]->trigger(); },
         {"c.bin", "b.doc", "a.txt"}},
        {"Size first: ascending", [&] { ui.grid->mnuSortItems[SortItem::Size]->trigger(); },
         {"a.txt", "c.bin", "b.doc"}},
        {"Size again: descending", [&] { ui.grid->mnuSortItems[SortItem::Size]->trigger(); },
         {"b.doc", "c.bin", "a.txt"}},
        {"Access title: oldest first", [&] { ui.grid->horizontalHeader()->sectionClicked(2); },
         {"a.txt", "c.bin", "b.doc"}},
        {"Time title: nothing", [&] { ui.grid->horizontalHeader()->sectionClicked(1); },
         {"a.txt", "c.bin", "b.doc"}},
        {"Type title: descending first", [&] { ui.grid->horizontalHeader()->sectionClicked(5); },
         QStringList{}}, // checked below against the type names
    };
    for (Step& step : steps) {
        step.act();
        if (!step.names.isEmpty()) {
            EXPECT_EQ(ui.names(), step.names) << step.what;
        }
    }
    QStringList types = ui.column(5);
    QStringList sorted = types;
    // The Type column must be in descending case-insensitive order. The expected list is built
    // from the shown type names rather than fixed strings.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) > 0; });
    EXPECT_EQ(types, sorted);
    EXPECT_TRUE(ui.grid->mnuSortItems[SortItem::Type]->isChecked());

    // Back to Size (its stored descending inverts to ascending); a folder
    // change sorts by Size again, still ascending, and the next choice of
    // Size gives descending.
    ui.grid->mnuSortItems[SortItem::Size]->trigger();
    ASSERT_EQ(ui.names(), (QStringList{"a.txt", "c.bin", "b.doc"}));
    // Going to t and back to s sorts by the stored Size direction without inverting it.
    ASSERT_NO_FATAL_FAILURE(ui.activate({"t"}));
    EXPECT_EQ(ui.names(), (QStringList{"y", "z"}));
    ASSERT_NO_FATAL_FAILURE(ui.activate({"s"}));
    EXPECT_EQ(ui.names(), (QStringList{"a.txt", "c.bin", "b.doc"}));
    ui.grid->mnuSortItems[SortItem::Size]->trigger();
    EXPECT_EQ(ui.names(), (QStringList{"b.doc", "c.bin", "a.txt"}));

    // The directions live for the run: a new browser starts from them.
    b.reset();
    auto again = open(c("s"));
    const BrowseUi ui2(*again);
    EXPECT_EQ(ui2.names(), (QStringList{"a.txt", "b.doc", "c.bin"})) << "Name checked at start";
    ui2.grid->mnuSortItems[SortItem::Size]->trigger();
    // Size was stored descending, so its first choice in the new browser gives ascending.
    EXPECT_EQ(ui2.names(), (QStringList{"a.txt", "c.bin", "b.doc"}));
}

TEST_F(BrowseTest, ASortChosenInAnEmptyFolderChangesNothing) {
    world.makeFolder("c/empty");
    world.makeFile("c/full/a", 2);
    world.makeFile("c/full/b", 1);
    auto b = open(c("empty"));
    const BrowseUi ui(*b);
    // With no rows the choice is ignored: Name stays checked and the stored directions keep their
    // defaults, Name ascending and Size descending.
    ui.grid->mnuSortItems[SortItem::Size]->trigger();
    EXPECT_TRUE(ui.grid->mnuSortItems[SortItem::Name]->isChecked());
    EXPECT_FALSE(ui.grid->mnuSortItems[SortItem::Size]->isChecked());
    EXPECT_FALSE(BrowseSortDirections().descending[SortItem::Name]);
    EXPECT_TRUE(BrowseSortDirections().descending[SortItem::Size]);
    ASSERT_NO_FATAL_FAILURE(ui.activate({"full"}));
    EXPECT_EQ(ui.names(), (QStringList{"a", "b"}));
}

TEST_F(BrowseTest, WildcardDialogSetsAMaskOfSeveralPatterns) {
    for (const char* name : {"a.txt", "b.doc", "c.pdf", "D.TXT"}) world.makeFile(std::string("c/w/") + name, 1);
    auto b = open(c("w"));
    const BrowseUi ui(*b);
    ASSERT_EQ(ui.grid->RowsUsed(), 4);

    whenModalOpens<TfrmWildCard>([](TfrmWildCard* d) {
        EXPECT_EQ(d->windowTitle(), "Wildcard pattern");
        auto* combo = Child<QComboBox>(d, "cbWildCard");
        EXPECT_EQ(combo->currentText(), "*.*");
        EXPECT_EQ(combo->itemText(0), "*.*");
        // *.txt is offered as a later item, after *.*.
        EXPECT_GT(combo->findText("*.txt"), 0);
        EXPECT_EQ(Child<QLabel>(d, "lblWild")->text(), "All files");
        EXPECT_EQ(Child<QLabel>(d, "Label1")->text(), "Change the wildcard matching pattern:");
        combo->setEditText("*.txt");
        // A pattern other than *.* clears the all-files note and shows the extension's file type.
        EXPECT_EQ(Child<QLabel>(d, "lblWild")->text(), "");
        EXPECT_EQ(Child<QLabel>(d, "lblType")->text(), FileTypeName(".txt"));
        // Patterns separated by ";" are combined, and matching ignores case, since D.TXT is listed
        // below.
        combo->setEditText("*.txt;*.doc");
        click(d, "btOK");
    });
    click(ui.pnlWild);
    EXPECT_EQ(b->mask(), "*.txt;*.doc");
    EXPECT_EQ(ui.pnlWild->text(), "Wildcard : *.txt;*.doc");
    EXPECT_EQ(ui.names(), (QStringList{"a.txt", "b.doc", "D.TXT"}));
    EXPECT_EQ(ui.pnlScan->text(), "Number of files : 3");

    whenModalOpens<TfrmWildCard>([](TfrmWildCard* d) {
        EXPECT_EQ(Child<QComboBox>(d, "cbWildCard")->currentText(), "*.txt;*.doc");
        Child<QComboBox>(d, "cbWildCard")->setEditText("*.pdf");
        // Cancel keeps the previous mask even though the text was edited.
        click(d, "btCancel");
    });
    click(ui.pnlWild);
    EXPECT_EQ(b->mask(), "*.txt;*.doc");
    EXPECT_EQ(ui.grid->RowsUsed(), 3);

    // A blank mask lists everything rather than nothing.
    whenModalOpens<TfrmWildCard>([](TfrmWildCard* d) {
        Child<QComboBox>(d, "cbWildCard")->setEditText("  ");
        click(d, "btOK");
    });
    click(ui.pnlWild);
    EXPECT_EQ(ui.pnlWild->text(), "Wildcard : *.*");
    EXPECT_EQ(ui.grid->RowsUsed(), 4);
}

TEST_F(BrowseTest, DeleteFolderRefusesDriveRootsAndSystemFolders) {
    world.makeFolder("c/mnt/d");
    world.makeFolder("c/etc");
    // Drive E is the real root, so its system folders can be browsed.
    std::vector<Drive> drives = DriveTable::All();
    // Drive G is a folder inside drive C's tree, and drive E is the real root.
    drives.push_back(Drive{'G', c("mnt/d"), {}});
    drives.push_back(Drive{'E', "/", {}});
    DriveTable::Set(drives);

    // Each case pairs a folder with the refusal it expects. /bin goes through CanonicalPath so the
    // case names the real folder even where /bin is a link. c/etc only shares a system folder's
    // name.
    struct Case {
        std::string folder;
        QString refusal; // empty: the folder tree removal window opens
    } cases[] = {
        {world.path("c"), kRootRefusal},
        {c("mnt/d"), kRootRefusal}, // another drive's root inside this tree
        {"/", kRootRefusal},
        {"/etc", kSystemRefusal},
        {"/usr", kSystemRefusal},
        {CanonicalPath("/bin"), kSystemRefusal},
        {c("etc"), {}}, // named like one, but not the system's
    };
    for (const Case& k : cases) {
        auto b = open(k.folder);
        const BrowseUi ui(*b);
        ASSERT_EQ(b->folder(), k.folder);
        ScriptedDialogs dialogs;
        // A refusal expects the error text. Otherwise the folder removal window must open for this
        // folder, and BitBtn3 is pressed, the same button the cancelled test presses.
        if (!k.refusal.isEmpty()) {
            dialogs.expectMessage(MessageKind::Error, k.refusal);
        } else {
            test::pressInFolderRemoval("BitBtn3", k.folder);
        }
        click(ui.btDeleteDirectory);
        // Every scripted dialog must have been used.
        EXPECT_TRUE(dialogs.done()) << k.folder;
        EXPECT_EQ(b->folder(), k.folder) << "nothing changes";
        EXPECT_TRUE(FolderExists(k.folder));
    }
}

TEST_F(BrowseTest, DeleteFolderRemovesTheTreeAndLeavesTheBrowserOnTheParent) {
    world.makeFile("c/work/old/a.txt", 10);
    world.makeFile("c/work/old/deep/b.txt", 20);
    world.makeFolder("c/work/stays");
    world.makeFile("c/work/note.txt", 1);
    auto b = open(c("work/old"));
    const BrowseUi ui(*b);
    {
        ScriptedDialogs dialogs;
        // a.txt's 10 plus deep/b.txt's 20 gives 2 files and 30 bytes.
        dialogs.expectMessage(MessageKind::Info, "Deleted 2 files for a savings of 30 bytes.");
        test::pressInFolderRemoval("btDelete");
        click(ui.btDeleteDirectory);
    }
    EXPECT_FALSE(PathExists(c("work/old")));
    // The browser moves to the parent of the removed folder.
    EXPECT_EQ(b->folder(), c("work"));
    EXPECT_EQ(ui.treeFolder(), "work");
    EXPECT_EQ(ui.names(), QStringList{"note.txt"});
    // The tree was read again: the removed folder is gone from it.
    const QModelIndex work = ui.DirectoryListBox1->currentIndex();
    QStringList children;
    for (int row = 0; row < ui.DirectoryListBox1->model()->rowCount(work); ++row)
        children << ui.DirectoryListBox1->model()->index(row, 0, work).data().toString();
    EXPECT_EQ(children, QStringList{"stays"});
}

// The browsed folder is replaced, or the folder above it becomes a link to a
// folder elsewhere holding one of the same name, before Delete Folder is
// pressed: nothing is removed from either.
TEST_F(BrowseTest, DeleteFolderActsOnlyOnTheFolderThatWasChosen) {
    world.makeFile("c/work/old/a.txt", 10);
    const std::string outside = world.makeFile("outside/work/old/keep.txt", 5);
    struct Case {
        const char* name;
        std::function<std::string()> change; // returns a file that must survive
    } cases[] = {
        {"replaced",
         [&] {
             // The chosen folder is renamed away and a new one of the same name is made, holding
             // new.txt.
             EXPECT_EQ(rename(c("work/old").c_str(), c("work/old.was").c_str()), 0);
             return world.makeFile("c/work/old/new.txt", 3);
         }},
        {"parent swapped for a link",
         [&] {
             // The parent is renamed away and replaced by a link to outside/work, which also holds
             // an old folder.
             EXPECT_EQ(rename(c("work").c_str(), c("work.was").c_str()), 0);
             EXPECT_EQ(symlink(world.path("outside/work").c_str(), c("work").c_str()), 0);
             return outside;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto b = open(c("work/old"));
        const BrowseUi ui(*b);
        // The change happens after the browser opened the folder and before Delete Folder is
        // pressed.
        const std::string survivor = k.change();
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error,
                              DisplayPath(c("work/old")) + " is no longer the folder that was chosen "
                                                           "(it was moved or replaced). Nothing was "
                                                           "removed.");
        test::pressInFolderRemoval("btDelete");
        click(ui.btDeleteDirectory);
        EXPECT_TRUE(dialogs.done());
        EXPECT_TRUE(PathExists(survivor));
    }
    // After both cases the original a.txt lives under work.was/old.was, because the first case
    // renamed old and the second renamed work.
    EXPECT_TRUE(PathExists(c("work.was/old.was/a.txt")));
}

TEST_F(BrowseTest, CancelledDeleteFolderKeepsTheBrowserOnTheFolder) {
    world.makeFile("c/work/old/a.txt", 10);
    auto b = open(c("work/old"));
    const BrowseUi ui(*b);
    test::pressInFolderRemoval("BitBtn3");
    click(ui.btDeleteDirectory);
    EXPECT_TRUE(PathExists(c("work/old/a.txt")));
    EXPECT_EQ(b->folder(), c("work/old"));
    EXPECT_EQ(ui.treeFolder(), "old");
    EXPECT_EQ(ui.names(), QStringList{"a.txt"});
}

TEST_F(BrowseTest, ClosingWithMarkedFilesAsksFirst) {
    world.makeFile("c/work/a", 1);
    world.makeFile("c/work/b", 1);
    auto b = open(c("work"));
    const BrowseUi ui(*b);
    // Marks both files, so closing must ask first.
    ui.grid->mnuMarkAll->trigger();
    const QString question =
        "You have 2 files marked for deletion. Do you really wish to exit without deleting?";
    {
        ScriptedDialogs dialogs;
        // No keeps the window open whether the close button, Escape or close() was used; Yes lets
        // it close.
        dialogs.expectQuestion(question, DialogButton::No);
        click(ui.btClose);
        EXPECT_TRUE(b->isVisible());
        dialogs.expectQuestion(question, DialogButton::No);
        QTest::keyClick(b.get(), Qt::Key_Escape);
        EXPECT_TRUE(b->isVisible());
        dialogs.expectQuestion(question, DialogButton::Yes);
        b->close();
        EXPECT_FALSE(b->isVisible());
    }
    // Without marks the window closes at once.
    auto again = open(c("work"));
    // A script with no entries: any dialog at all would be unexpected.
    ScriptedDialogs none;
    click(BrowseUi(*again).btClose);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(BrowseTest, ViewDetailsAndOpenActOnTheSelectedFile) {
    const std::string doc = world.makeFile("c/work/doc.txt", 3);
    world.makeFile("c/work/other.txt", 3);
    std::vector<std::string> viewed, detailed, opened;
    // The view and details hooks and the URL handler record the path each action was given.
    FinderHooks::view = [&](QWidget*, const std::string& p) { viewed.push_back(p); };
    FinderHooks::details = [&](QWidget*, const std::string& p) { detailed.push_back(p); };
    SetOpenUrlHandlerForTesting([&](const QUrl& url) {
        opened.push_back(url.toLocalFile().toStdString());
        // Returning false reports the open as failed, which the browser must show as an error.
        return false;
    });
    auto b = open(c("work"));
    const BrowseUi ui(*b);
    // Row 0 is doc.txt in name order.
    ui.grid->selectRow(0);
    click(ui.btView);
    click(ui.btDetails);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error, "Couldn't open " + DisplayPath(doc));
        click(ui.btLaunch);
    }
    EXPECT_EQ(viewed, std::vector<std::string>{doc});
    EXPECT_EQ(detailed, std::vector<std::string>{doc});
    EXPECT_EQ(opened, std::vector<std::string>{doc});

    // A file that has gone since it was listed opens nothing.
    ASSERT_EQ(unlink(doc.c_str()), 0);
    click(ui.btView);
    // Viewing a file deleted after it was listed calls no hook.
    EXPECT_EQ(viewed.size(), 1u);
}

TEST_F(BrowseTest, TheDriveSelectorBrowsesAnotherDriveAndIgnoresOneNotReady) {
    world.makeFile("c/work/a", 1);
    world.makeFile("d/top.txt", 1);
    world.makeFolder("d/dsub");
    std::vector<Drive> drives = DriveTable::All();
    // Drive F points at a folder that does not exist, so it is not ready.
    drives.push_back(Drive{'F', world.path("missing"), {}});
    DriveTable::Set(drives);
    auto b = open(c("work"));
    const BrowseUi ui(*b);
    ASSERT_EQ(ui.DriveComboBox1->count(), 3);

    ui.DriveComboBox1->setCurrentIndex(1);
    // Setting the index alone is not a user choice; the activated signal is what makes the browser
    // switch.
    emit ui.DriveComboBox1->activated(1);
    EXPECT_EQ(b->driveLetter(), 'D');
    EXPECT_EQ(b->folder(), world.path("d"));
    EXPECT_EQ(ui.names(), QStringList{"top.txt"});
    // The tree's root item shows drive D's display path.
    EXPECT_EQ(ui.DirectoryListBox1->model()->index(0, 0).data().toString(),
              DisplayPath(world.path("d")));

    ui.DriveComboBox1->setCurrentIndex(2);
    emit ui.DriveComboBox1->activated(2);
    EXPECT_EQ(b->driveLetter(), 'D');
    // Choosing F is refused, and the selector goes back to D at index 1.
    EXPECT_EQ(ui.DriveComboBox1->currentIndex(), 1);
    EXPECT_EQ(ui.names(), QStringList{"top.txt"});
}

TEST_F(BrowseTest, WithoutAFolderTheBrowserStartsInTheCurrentFolderOnADrive) {
    world.makeFile("c/here/a", 1);
    const std::string saved = CurrentWorkingFolder();
    // Changes the process's working folder; it is restored at the end.
    ASSERT_EQ(chdir(c("here").c_str()), 0);
    auto b = open({});
    EXPECT_EQ(b->folder(), c("here"));
    b.reset();
    // Outside every drive: the current drive's root.
    ASSERT_EQ(chdir(world.path("").c_str()), 0);
    auto elsewhere = open({});
    // With the working folder outside every drive, the browser opens drive C's root.
    EXPECT_EQ(elsewhere->folder(), world.path("c"));
    ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST_F(BrowseTest, AFileToSelectIsSelectedAndAHiddenFolderCanBeBrowsed) {
    world.makeFile("c/.cache/app/one", 1);
    world.makeFile("c/.cache/app/two", 1);
    auto b = std::make_unique<TfrmBrowse>();
    // The folder is hidden by its dot name but can still be browsed.
    b->setFolder(c(".cache/app"));
    // setFileName makes the browser select that file once listed: two is at row 1.
    b->setFileName("two");
    b->setMask("*.*");
    b->show();
    const BrowseUi ui(*b);
    EXPECT_EQ(b->folder(), c(".cache/app"));
    EXPECT_EQ(ui.names(), (QStringList{"one", "two"}));
    EXPECT_EQ(ui.grid->selectedRow(), 1);
}

TEST_F(BrowseTest, ThePlacementIsKeptForTheNextBrowser) {
    world.makeFolder("c/w");
    {
        auto b = open(c("w"));
        // Leaving the scope destroys the browser, which saves its placement to quillon.ini.
        b->setGeometry(40, 50, 700, 420);
    }
    const auto placement = ReadWindowPlacement("quillon.ini", "frmBrowse", "frmBrowse");
    ASSERT_TRUE(placement.has_value());
    // right minus left is the saved width of 700.
    EXPECT_EQ(placement->right - placement->left, 700);
    {
        auto b = open(c("w"));
        EXPECT_EQ(b->geometry(), QRect(40, 50, 700, 420));
    }

    // Saved on a larger screen (or at a smaller scale): the window comes back
    // whole on this one.
    WindowPlacement huge = *placement;
    // Placed far to the right, above the top edge, and far larger than the window opened so far.
    huge.left = 3000;
    huge.top = -50;
    huge.right = 3000 + 5000;
    huge.bottom = 4000;
    WriteWindowPlacement("quillon.ini", "frmBrowse", "frmBrowse", huge);
    auto b = open(c("w"));
    const QRect room = b->screen()->availableGeometry();
    // The restored window must lie inside the screen's available area.
    EXPECT_TRUE(room.contains(b->geometry())) << b->geometry().x() << "," << b->geometry().y() << " "
                                              << b->geometry().width() << "x" << b->geometry().height();
}

} // namespace
} // namespace quillon
