/*
 * Tests ResultGrid, the table that lists FileStore rows found by a search, together with its
 * ResultModel. Rows are added with addToGrid and announced in batches by finishFill. Marking by
 * deleteOneFile, markAll, the Delete key or a double click keeps a list of marked paths and file
 * and byte totals, and emits marksChanged. Further tests cover sorting by menu items and column
 * titles with a stored direction per item, column widths, keyboard focus, the options menu, and
 * the print, clipboard, save, open and view actions. Global hooks replaced by tests are reset in
 * the fixture's destructor.
 */
#include "platform/desktop.h"
#include "platform/filemanager.h"
#include "platform/paths.h"
#include "scan/hooks.h"
#include "scan/resultgrid.h"
#include "shell/printing.h"
#include "support/deeptree.h"
#include "support/file_manager.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include "shell/routines.h"
#include "support/default_locale.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Columns of a grid whose FileName column (index 4) holds the full path; Type, with design width
// 0, comes last and takes what is left.
std::vector<GridColumn> fileHogColumns() {
    return {{"Size", ColumnKind::Size, 64},         {"Modified", ColumnKind::ModifiedDate, 64},
            {"Time", ColumnKind::ModifiedTime, 64}, {"Access", ColumnKind::AccessDate, 64},
            {"FileName", ColumnKind::FullPath, 296}, {"Type", ColumnKind::Type, 0}};
}
// Index of the FullPath column in fileHogColumns, where the mark picture shows and most path
// checks read.
constexpr int kFileNameColumn = 4;

std::vector<GridColumn> duplicateColumns() {
    return {{"Filename", ColumnKind::Name, 93},        {"Size", ColumnKind::Size, 58},
            {"Modified", ColumnKind::ModifiedDate, 64}, {"Time", ColumnKind::ModifiedTime, 70},
            {"Access", ColumnKind::AccessDate, 70},     {"Folder", ColumnKind::Folder, 184},
            {"Type", ColumnKind::Type, 0}};
}

// A row made up in the store alone (no file behind it).
struct Entry {
    std::string folder;
    std::string name;
    int64_t size = 0;
    // The default modified time is 14:07:09 on 5 March 2024, and access and creation stay
    // unrecorded unless given.
    DateTime modified = EncodeDateTime(2024, 3, 5, 14, 7, 9);
    DateTime accessed = kNoDate;
    DateTime created = kNoDate;
};

class GridTest : public ::testing::Test {
protected:
    // The grid starts with the file-hog columns and an empty list, and ClearGrid also resets the
    // sort menu to Size.
    GridTest() {
        grid.setStore(&store);
        // The second argument names the column that shows a marked row's picture.
        grid.setColumns(fileHogColumns(), kFileNameColumn);
        grid.ClearGrid();
    }
    // Resets every global hook a test may replace, so one test's fakes don't reach the next.
    ~GridTest() override {
        SetOpenUrlHandlerForTesting(nullptr);
        FileManagerCall::setBusForTesting(std::nullopt);
        FinderHooks::view = nullptr;
        FinderHooks::details = nullptr;
        Printing::chooser = nullptr;
    }

    // Adds a store row with made-up facts; no file exists for it.
    uint32_t add(const Entry& e) {
        FileFacts facts;
        facts.size = e.size;
        facts.modified = e.modified;
        facts.accessed = e.accessed;
        facts.created = e.created;
        return store.addFile(store.addFolder(e.folder), e.name, facts);
    }
    // Lists a real file of the world with the facts read from disk.
    uint32_t addFile(const std::string& path) {
        FileFacts facts;
        EXPECT_TRUE(ReadFileFacts(path, facts)) << path;
        return store.addFile(store.addFolder(ParentFolder(path)), BaseName(path), facts);
    }
    // finishFill announces the added rows to the model; before it they are not counted.
    void list(const std::vector<uint32_t>& rows) {
        for (uint32_t r : rows) grid.addToGrid(r);
        grid.finishFill();
    }
    std::vector<uint32_t> listEntries(const std::vector<Entry>& entries) {
        std::vector<uint32_t> rows;
        for (const Entry& e : entries) rows.push_back(add(e));
        list(rows);
        return rows;
    }
    std::vector<uint32_t> listFiles(const std::vector<std::string>& paths) {
        std::vector<uint32_t> rows;
        for (const std::string& p : paths) rows.push_back(addFile(p));
        list(rows);
        return rows;
    }
    QStringList column(int c) const { return test::ColumnTexts(&grid, c); }
    // Marks as the model shows them, by view row, which changes with sorting.
    std::vector<int> markedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            if (grid.model()->isMarked(row)) rows.push_back(row);
        return rows;
    }
    // Clicks, keys and geometry need a real, exposed window.
    void show() {
        grid.resize(700, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    test::TestWorld world;
    FileStore store;
    ResultGrid grid;
};

// --- cells -----------------------------------------------------------------

TEST_F(GridTest, CellsShowEachColumnKind) {
    grid.setColumns({{"Filename", ColumnKind::Name, 90},
                     {"Size", ColumnKind::Size, 60},
                     {"Modified", ColumnKind::ModifiedDate, 60},
                     {"Time", ColumnKind::ModifiedTime, 60},
                     {"Access", ColumnKind::AccessDate, 60},
                     {"Created", ColumnKind::CreatedDate, 60},
                     {"Folder", ColumnKind::Folder, 90},
                     {"FileName", ColumnKind::FullPath, 90},
                     {"Type", ColumnKind::Type, 0}},
                    0);
    // 5,368,709,120 bytes checks 64-bit sizes and thousands separators; the second row sits at the
    // root, so its folder is / and its path /vmlinuz.
    listEntries({{"/data/Photos", "Big Movie.QZX", 5'368'709'120,
                  EncodeDateTime(2024, 3, 5, 14, 7, 9), kNoDate, EncodeDateTime(2023, 12, 31, 8)},
                 {"/", "vmlinuz", 1024, EncodeDateTime(2021, 11, 20, 9, 5, 1),
                  EncodeDateTime(2022, 1, 2, 3, 4, 5), kNoDate}});

    const ResultModel& model = *grid.model();
    const QStringList titles = {"Filename", "Size",   "Modified", "Time", "Access",
                                "Created",  "Folder", "FileName", "Type"};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);

    // The first row's type text reads QZX File, while a name with no extension shows no type;
    // short dates have no leading zeros, as in 3/5/24.
    const QStringList first = {"Big Movie.QZX", "5,368,709,120", "3/5/24", "", "", "12/31/23",
                               "/data/Photos", "/data/Photos/Big Movie.QZX", "QZX File"};
    const QStringList second = {"vmlinuz", "1,024", "11/20/21", "", "1/2/22", "",
                                "/", "/vmlinuz", ""};
    for (int c = 0; c < titles.size(); ++c) {
        // The time text depends on the locale's long format, so it is checked separately below.
        if (titles[c] == "Time") continue;
        EXPECT_EQ(model.cellText(0, c), first[c]) << titles[c].toStdString();
        EXPECT_EQ(model.cellText(1, c), second[c]) << titles[c].toStdString();
        EXPECT_EQ(model.data(model.index(1, c), Qt::DisplayRole).toString(), second[c]);
    }
    // The locale's long time: hours, minutes and seconds, whatever zone name follows.
    EXPECT_TRUE(model.cellText(0, 3).startsWith("2:07:09")) << model.cellText(0, 3).toStdString();
    EXPECT_TRUE(model.cellText(0, 3).contains("PM"));
    EXPECT_TRUE(model.cellText(1, 3).startsWith("9:05:01"));

    // Only Size is right-aligned.
    for (int c = 0; c < titles.size(); ++c) {
        const auto alignment =
            model.data(model.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask,
                  titles[c] == "Size" ? Qt::AlignRight : Qt::AlignLeft)
            << titles[c].toStdString();
    }
}

TEST_F(GridTest, OnlyAMarkedRowsMarkColumnShowsThePicture) {
    listEntries({{"/c", "a", 1}, {"/c", "b", 2}});
    const ResultModel& model = *grid.model();
    // deleteOneFile toggles the mark of a view row; here it marks row 1.
    grid.deleteOneFile(1);
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant picture = model.data(model.index(row, c), Qt::DecorationRole);
            // The 16 by 16 picture appears only in the mark column (kFileNameColumn here) of a
            // marked row.
            if (row == 1 && c == kFileNameColumn) {
                ASSERT_TRUE(picture.canConvert<QImage>());
                EXPECT_EQ(picture.value<QImage>().size(), QSize(16, 16));
            } else {
                EXPECT_FALSE(picture.isValid()) << row << "," << c;
            }
        }
    }
    // Marked rows differ in nothing else.
    EXPECT_EQ(model.cellText(1, kFileNameColumn), "/c/b");
}

// --- marking ---------------------------------------------------------------

TEST_F(GridTest, TogglingTwiceRestoresTotalsAndTheMarkedList) {
    const std::string big = world.makeFile("c/big/video.bin", 65'536);
    const std::string small = world.makeFile("c/docs/Report.txt", 1'200);
    listFiles({big, small});
    // Counts every change of marks, one per toggle.
    QSignalSpy changed(&grid, &ResultGrid::marksChanged);

    grid.deleteOneFile(0);
    grid.deleteOneFile(1);
    // 65,536 + 1,200 = 66,736.
    EXPECT_EQ(grid.totalsText(), "2 files 66,736 bytes");
    // lbDeleted lists the marked paths in marking order.
    EXPECT_EQ(grid.lbDeleted(), (std::vector<std::string>{big, small}));
    EXPECT_EQ(markedRows(), (std::vector<int>{0, 1}));

    grid.deleteOneFile(0);
    EXPECT_EQ(grid.totalsText(), "1 files 1,200 bytes");
    EXPECT_EQ(grid.lbDeleted(), (std::vector<std::string>{small}));
    grid.deleteOneFile(1);
    EXPECT_EQ(grid.MarkedCount(), 0);
    EXPECT_EQ(grid.MarkedBytes(), 0);
    EXPECT_EQ(grid.totalsText(), "0 files 0 bytes");
    EXPECT_TRUE(grid.lbDeleted().empty());
    EXPECT_TRUE(markedRows().empty());
    EXPECT_EQ(changed.count(), 4);

    // Rows that are not there are left alone.
    grid.deleteOneFile(2);
    grid.deleteOneFile(-1);
    // Rows out of range emit no signal.
    EXPECT_EQ(changed.count(), 4);
}

// The walk lists files below paths longer than PATH_MAX; marking counts them
// like any other, and hands each on with what it was when found.
TEST_F(GridTest, FileBelowAPathLongerThanPathMaxIsCountedAndCarriesItsFacts) {
    world.setDrives({{'C', "c"}});
    // The chain is built deep enough that the file's path exceeds 4096 bytes, as checked next.
    test::DeepChain chain(world.makeFolder("c/deep"), test::DeepNames(24, 200));
    const std::string deepFile = chain.folder(24) + "/f";
    ASSERT_GT(deepFile.size(), 4096u);
    const std::string small = world.makeFile("c/small.txt", 300);
    listFiles({deepFile, small});
    grid.markAll();
    EXPECT_EQ(grid.MarkedCount(), 2);
    // The deep file counts as a mark, and the byte total equals small.txt's 300 bytes.
    EXPECT_EQ(grid.MarkedBytes(), 300);
    const std::vector<SeenFile> marked = grid.markedFiles();
    ASSERT_EQ(marked.size(), 2u);
    // markedFiles follows marking order, which markAll gives in row order.
    EXPECT_EQ(marked[0].path, deepFile);
    FileFacts facts;
    ASSERT_TRUE(ReadFileFacts(small, facts));
    ASSERT_TRUE(marked[1].seen.has_value());
    EXPECT_EQ(*marked[1].seen, SeenIdentity(facts));
}

TEST_F(GridTest, TotalsUseTheFileAsItIsWhenToggled) {
    const std::string path = world.makeFile("c/log.txt", 100);
    listFiles({path});

    world.makeFile("c/log.txt", 300); // grew after it was listed
    grid.deleteOneFile(0);
    // The total uses 300, the size at toggle time, not the 100 bytes listed.
    EXPECT_EQ(grid.totalsText(), "1 files 300 bytes");

    // Deleted by another program: the mark changes, the totals do not.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    grid.deleteOneFile(0);
    EXPECT_FALSE(grid.model()->isMarked(0));
    EXPECT_TRUE(grid.lbDeleted().empty());
    // Unmarking a file that is gone subtracts nothing, so the total still reads 300.
    EXPECT_EQ(grid.totalsText(), "1 files 300 bytes");
    // Marking it again lists the path but adds nothing, as there is no file to measure.
    grid.deleteOneFile(0);
    EXPECT_TRUE(grid.model()->isMarked(0));
    EXPECT_EQ(grid.lbDeleted(), std::vector<std::string>{path});
    EXPECT_EQ(grid.totalsText(), "1 files 300 bytes");
}

TEST_F(GridTest, PathsDifferingOnlyInCaseAreSeparateMarks) {
    const std::string upper = world.makeFile("c/docs/Report.txt", 10);
    const std::string lower = world.makeFile("c/docs/report.txt", 20);
    listFiles({upper, lower});

    grid.deleteOneFile(1); // lower first: a case-blind look-up would find it
    grid.deleteOneFile(0);
    grid.deleteOneFile(0);
    // Only lower stays marked: the second toggle of row 0 removed Report.txt, not report.txt.
    EXPECT_EQ(grid.lbDeleted(), std::vector<std::string>{lower});
    EXPECT_EQ(grid.totalsText(), "1 files 20 bytes");
}

TEST_F(GridTest, MarkAllThenUnmarkAll) {
    const std::string a = world.makeFile("c/a.bin", 1'000);
    const std::string b = world.makeFile("c/b.bin", 2'000);
    const std::string c = world.makeFile("c/c.bin", 30);
    listFiles({a, b, c});
    grid.deleteOneFile(1); // already marked rows are not counted twice

    // markAll rebuilds the marked list in row order, so b, marked first, now sits between a and c;
    // 1,000 + 2,000 + 30 = 3,030.
    grid.mnuMarkAll->trigger();
    EXPECT_EQ(markedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(grid.lbDeleted(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(grid.totalsText(), "3 files 3,030 bytes");

    QSignalSpy changed(&grid, &ResultGrid::marksChanged);
    grid.mnuUnmarkAll->trigger();
    EXPECT_EQ(grid.totalsText(), "0 files 0 bytes");
    EXPECT_TRUE(grid.lbDeleted().empty());
    EXPECT_TRUE(markedRows().empty());
    // Unmark all emits one change signal, not one per row.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GridTest, MarkButtonTogglesAndMovesDownButStaysOnTheLastRow) {
    listFiles({world.makeFile("c/1", 1), world.makeFile("c/2", 2), world.makeFile("c/3", 4)});
    show();

    grid.clearSelection();
    grid.markSelectedAndAdvance(); // nothing selected: nothing happens
    EXPECT_TRUE(markedRows().empty());

    grid.selectRow(1);
    // Marks row 1 and moves the selection to row 2.
    grid.markSelectedAndAdvance();
    EXPECT_EQ(markedRows(), std::vector<int>{1});
    EXPECT_EQ(grid.selectedRow(), 2);
    // On the last row the mark is still made, but the selection stays.
    grid.markSelectedAndAdvance();
    EXPECT_EQ(markedRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(grid.selectedRow(), 2);
    // 2 + 4 = 6 bytes for rows 1 and 2.
    EXPECT_EQ(grid.totalsText(), "2 files 6 bytes");
}

TEST_F(GridTest, DeleteKeyAdvancesWhileDoubleClickStays) {
    listFiles({world.makeFile("c/1", 1), world.makeFile("c/2", 2), world.makeFile("c/3", 4)});
    show();

    grid.selectRow(0);
    // Delete marks the selected row and moves down, like the mark button.
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(markedRows(), std::vector<int>{0});
    EXPECT_EQ(grid.selectedRow(), 1);

    const QRect cell = grid.visualRect(grid.model()->index(2, 0));
    // A double click toggles the clicked row's mark and keeps the selection on it.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(markedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(grid.selectedRow(), 2);
    // A second double click on the same cell unmarks it.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(markedRows(), std::vector<int>{0});
}

// --- sorting ---------------------------------------------------------------

struct SortCase {
    const char* what;
    SortItem item;
    std::vector<Entry> entries;
    QStringList firstSort; // FileName texts after the first sort, then the second
    QStringList secondSort;
};

TEST_F(GridTest, SortItemsOrderRowsByTheirKeysAndSwapDirection) {
    // Builds a date at noon unless an hour is given.
    const auto day = [](int y, int m, int d, int h = 12) { return EncodeDateTime(y, m, d, h); };
    // Each case gives rows and the FileName column after the first and second sort; the second
    // sort flips direction, while rows with equal keys keep their relative order.
    const std::vector<SortCase> cases = {
        {"Size: numeric, 64-bit, descending first",
         SortItem::Size,
         {{"/s", "a", 1'024}, {"/s", "b", 999'999}, {"/s", "c", 5'368'709'120},
          {"/s", "d", 4'294'967'296}, {"/s", "e", 0}},
         {"/s/c", "/s/d", "/s/b", "/s/a", "/s/e"},
         {"/s/e", "/s/a", "/s/b", "/s/d", "/s/c"}},
        {"Name: whole path, case-insensitive, ascending first",
         SortItem::Name,
         {{"/n/a", "x.txt"}, {"/n/a", "B.txt"}, {"/n/a/b", "y.txt"}, {"/n/a", "apple"},
          {"/n/a", "Cherry"}, {"/n/a", "banana"}, {"/N/A", "apricot"}},
         {"/n/a/apple", "/N/A/apricot", "/n/a/B.txt", "/n/a/b/y.txt", "/n/a/banana",
          "/n/a/Cherry", "/n/a/x.txt"},
         {"/n/a/x.txt", "/n/a/Cherry", "/n/a/banana", "/n/a/b/y.txt", "/n/a/B.txt",
          "/N/A/apricot", "/n/a/apple"}},
        {"Access Date: not recorded counts as 1 January 1900",
         SortItem::AccessDate,
         {{"/t", "p", 0, day(2024, 1, 1), day(2020, 1, 1)},
          {"/t", "none", 0, day(2024, 1, 1), kNoDate},
          {"/t", "q", 0, day(2024, 1, 1), day(1899, 12, 31)},
          {"/t", "r", 0, day(2024, 1, 1), day(2021, 6, 1)}},
         {"/t/r", "/t/p", "/t/none", "/t/q"},
         {"/t/q", "/t/none", "/t/p", "/t/r"}},
        // The cell shows the day only, so times within one day do not reorder
        // rows (this sort keeps the order of equal keys).
        {"Date: the whole day",
         SortItem::Date,
         {{"/d", "m1", 0, day(2024, 1, 2, 1)}, {"/d", "m2", 0, day(2024, 1, 1, 23)},
          {"/d", "m3", 0, day(2024, 1, 2, 22)}, {"/d", "m4", 0, day(2023, 5, 5)}},
         {"/d/m1", "/d/m3", "/d/m2", "/d/m4"},
         {"/d/m4", "/d/m2", "/d/m1", "/d/m3"}},
        {"Type: by description",
         SortItem::Type,
         {{"/y", "n.zzb"}, {"/y", "m.aaq"}, {"/y", "noext"}, {"/y", "k.AAQ"}},
         {"/y/noext", "/y/m.aaq", "/y/k.AAQ", "/y/n.zzb"},
         {"/y/n.zzb", "/y/m.aaq", "/y/k.AAQ", "/y/noext"}},
        {"Creation Date: the whole day, not recorded counts as 1 January 1900",
         SortItem::CreatedDate,
         {{"/b", "c1", 0, day(2024, 1, 1), kNoDate, day(2022, 2, 2, 1)},
          {"/b", "c2", 0, day(2024, 1, 1), kNoDate, kNoDate},
          {"/b", "c3", 0, day(2024, 1, 1), kNoDate, day(2023, 3, 3)},
          {"/b", "c4", 0, day(2024, 1, 1), kNoDate, day(2022, 2, 2, 23)}},
         {"/b/c3", "/b/c1", "/b/c4", "/b/c2"},
         {"/b/c2", "/b/c1", "/b/c4", "/b/c3"}},
        // Folders equal but for case share a place; their rows keep their order.
        {"Folder: the folder text, case-insensitive, ascending first",
         SortItem::Folder,
         {{"/f/b", "x"}, {"/f/A", "y"}, {"/f/a", "z"}, {"/f/c", "w"}, {"/f/a b", "v"}},
         {"/f/A/y", "/f/a/z", "/f/a b/v", "/f/b/x", "/f/c/w"},
         {"/f/c/w", "/f/b/x", "/f/a b/v", "/f/A/y", "/f/a/z"}},
    };
    // Each case gets fresh directions, so the first sort of each item starts from its default
    // direction.
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        SortDirections directions;
        grid.setSortDirections(&directions);
        // sortBy flips the stored direction of the item it sorts by.
        const bool startedDescending = directions.descending[c.item];
        grid.ClearGrid();
        // Empties both grid and store, so only this case's entries are listed.
        store.clear();
        listEntries(c.entries);

        grid.sortBy(c.item);
        EXPECT_EQ(column(kFileNameColumn), c.firstSort);
        EXPECT_EQ(directions.descending[c.item], !startedDescending);
        // Exactly one sort menu item is checked: the one last used.
        for (const SortItem item : kAllSortItems)
            EXPECT_EQ(grid.mnuSortItems[item]->isChecked(), item == c.item)
                << static_cast<int>(item);
        grid.sortBy(c.item);
        EXPECT_EQ(column(kFileNameColumn), c.secondSort);
        EXPECT_EQ(directions.descending[c.item], startedDescending);
    }
}

// Paths sorted folder by folder must come out exactly as whole paths compared
// byte by byte with letters folded, also where names hold characters that
// sort below '/' (" ", "-", ".") and above it, and folders lie inside others.
TEST_F(GridTest, NameSortMatchesWholePathOrder) {
    // A fixed seed makes the random tree the same on every run.
    std::mt19937 random(7);
    // Space, '-' and '.' sort below '/', the others above it; both kinds are needed to catch a
    // folder-by-folder sort that departs from whole-path order.
    const std::string alphabet = "aAbB.- _0z";
    const auto word = [&] {
        std::string w;
        const size_t length = 1 + random() % 3;
        for (size_t i = 0; i < length; ++i) w += alphabet[random() % alphabet.size()];
        return w;
    };
    std::vector<std::string> folders = {"/"};
    // Each new folder goes under a random existing one, so folders nest at varied depths.
    for (int i = 0; i < 60; ++i) {
        const std::string& parent = folders[random() % folders.size()];
        folders.push_back((parent == "/" ? "" : parent) + "/" + word());
    }
    std::vector<Entry> entries;
    // 1500 entries spread over 61 folders give many names that share a folder.
    for (int i = 0; i < 1500; ++i) entries.push_back({folders[random() % folders.size()], word()});
    listEntries(entries);

    QStringList expected;
    // The expected order takes each full path lowered, then compares byte by byte as Latin-1.
    for (const Entry& e : entries)
        expected << QString::fromStdString(JoinPath(e.folder, e.name)).toLower();
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return a.toLatin1() < b.toLatin1();
    });
    // Folds the shown paths the same way, since rows differing only in case have equal keys.
    const auto folded = [&] {
        QStringList texts = column(kFileNameColumn);
        for (QString& t : texts) t = t.toLower();
        return texts;
    };
    grid.sortBy(SortItem::Name);
    EXPECT_EQ(folded(), expected);
    // Folded texts of equal keys are equal, so the reversed list matches even though the grid
    // keeps equal keys in their order.
    grid.sortBy(SortItem::Name);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(folded(), expected);
}

TEST_F(GridTest, MarksMoveWithTheirRowsWhenSorted) {
    listEntries({{"/m", "small", 10}, {"/m", "large", 30}, {"/m", "middle", 20}});
    grid.deleteOneFile(0);
    grid.deleteOneFile(2);
    grid.sortBy(SortItem::Size); // descending: large, middle, small
    ASSERT_EQ(column(kFileNameColumn), (QStringList{"/m/large", "/m/middle", "/m/small"}));
    // small (row 0) and middle (row 2) were marked, and after sorting they stand at rows 2 and 1.
    EXPECT_EQ(markedRows(), (std::vector<int>{1, 2}));
    grid.deleteOneFile(2); // unmarks "small", wherever it now stands
    EXPECT_EQ(grid.lbDeleted(), std::vector<std::string>{"/m/middle"});
}

TEST_F(GridTest, TitleClicksSortOnlyColumnsWithASortKey) {
    listEntries({{"/h", "b", 5, EncodeDateTime(2024, 1, 1, 9)},
                 {"/h", "A", 7, EncodeDateTime(2024, 1, 1, 10)},
                 {"/h", "c", 6, EncodeDateTime(2024, 1, 1, 8)}});
    show();
    QHeaderView* header = grid.horizontalHeader();
    const QStringList listed = {"/h/b", "/h/A", "/h/c"};

    // Time has no sort key: the order stays as listed and Size stays checked.
    test::clickTitle(header, 2); // Time
    EXPECT_EQ(column(kFileNameColumn), listed);
    EXPECT_TRUE(grid.mnuSortItems[SortItem::Size]->isChecked());

    test::clickTitle(header, kFileNameColumn);
    // The FileName title sorts by Name, ascending first and case-insensitive, so A comes first.
    EXPECT_EQ(column(kFileNameColumn), (QStringList{"/h/A", "/h/b", "/h/c"}));
    EXPECT_TRUE(grid.mnuSortItems[SortItem::Name]->isChecked());
    test::clickTitle(header, 0); // Size, descending
    // Sizes 7, 6 and 5 give A, c, b.
    EXPECT_EQ(column(kFileNameColumn), (QStringList{"/h/A", "/h/c", "/h/b"}));

    // The duplicates finder does not sort.
    grid.setSortingAllowed(false);
    // With sorting off, title clicks change nothing and the Sort submenu is hidden.
    test::clickTitle(header, 0);
    EXPECT_EQ(column(kFileNameColumn), (QStringList{"/h/A", "/h/c", "/h/b"}));
    EXPECT_FALSE(grid.mnuSort->menuAction()->isVisible());
}

// The date finder's menu: its own items in its own order, its first item
// checked when the grid is cleared, and title clicks on the columns it adds.
TEST_F(GridTest, AFindersOwnSortMenuKeepsItsOrderAndItsFirstItem) {
    grid.setColumns(duplicateColumns(), 0);
    // The menu keeps the given items, texts and order.
    grid.setSortMenu({{SortItem::Name, "&Name"},
                      {SortItem::AccessDate, "Access &Date"},
                      {SortItem::Folder, "&Folder"},
                      {SortItem::Size, "&Size"}});
    QStringList texts;
    for (QAction* a : grid.mnuSort->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&Name", "Access &Date", "&Folder", "&Size"}));
    EXPECT_EQ(grid.mnuSortItems[SortItem::Folder]->objectName(), "mnuSortFolder");
    // After ClearGrid the menu's first item, Name, is checked instead of Size.
    grid.ClearGrid();
    EXPECT_TRUE(grid.mnuSortItems[SortItem::Name]->isChecked());
    EXPECT_FALSE(grid.mnuSortItems[SortItem::Size]->isChecked());

    listEntries({{"/q/b", "1"}, {"/q/a", "2"}, {"/q/c", "0"}});
    show();
    QHeaderView* header = grid.horizontalHeader();
    const int folderColumn = 5;
    // Column 5 is Folder in duplicateColumns; sorting by folder gives /q/a, /q/b, /q/c, hence the
    // names 2, 1, 0.
    test::clickTitle(header, folderColumn);
    EXPECT_EQ(column(0), (QStringList{"2", "1", "0"}));
    EXPECT_TRUE(grid.mnuSortItems[SortItem::Folder]->isChecked());
    grid.mnuSortItems[SortItem::Name]->trigger();
    EXPECT_EQ(column(0), (QStringList{"0", "1", "2"}));
}

TEST_F(GridTest, SortingAnEmptyGridChangesNothing) {
    SortDirections directions;
    grid.setSortDirections(&directions);
    // With no rows, sortBy neither flips the direction nor changes the checked item.
    grid.sortBy(SortItem::Name);
    EXPECT_FALSE(directions.descending[SortItem::Name]);
    EXPECT_TRUE(grid.mnuSortItems[SortItem::Size]->isChecked());
    EXPECT_FALSE(grid.mnuSortItems[SortItem::Name]->isChecked());
}

TEST_F(GridTest, ClearGridEmptiesRowsMarksAndTotalsButKeepsColumnWidths) {
    listEntries({{"/c", "a", 1}, {"/c", "b", 2}});
    grid.deleteOneFile(0);
    grid.sortBy(SortItem::Name);
    // A width set by hand, which clearing must keep.
    grid.setColumnWidth(1, 123);
    QSignalSpy changed(&grid, &ResultGrid::marksChanged);

    grid.ClearGrid();
    EXPECT_EQ(grid.RowsUsed(), 0);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_TRUE(grid.lbDeleted().empty());
    EXPECT_EQ(grid.totalsText(), "0 files 0 bytes");
    EXPECT_TRUE(grid.mnuSortItems[SortItem::Size]->isChecked());
    EXPECT_FALSE(grid.mnuSortItems[SortItem::Name]->isChecked());
    // Clearing emits one change for the marks it drops.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(grid.columnWidth(1), 123);

    // A store row that was marked before is unmarked when listed again.
    list({0});
    EXPECT_TRUE(markedRows().empty());
}

// --- the model under Qt's model checker -------------------------------------

TEST_F(GridTest, ModelKeepsQtsContractThroughFillSortMarkAndClear) {
    // Fatal mode aborts the test at the first breach of the model contract.
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    listEntries({{"/q", "b", 2}, {"/q", "a", 3}});
    grid.addToGrid(store.addFile(store.addFolder("/q"), "c", FileFacts{}));
    EXPECT_EQ(grid.model()->rowCount(), 2); // announced with the next batch
    grid.finishFill();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    grid.sortBy(SortItem::Name);
    grid.markAll();
    grid.deleteOneFile(1);
    grid.unmarkAll();
    grid.ClearGrid();
    listEntries({{"/q", "d", 1}});
    // Replacing the columns changes the column count, here to 7, while the checker watches.
    grid.setColumns(duplicateColumns(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 7);
}

// --- layout and menu ---------------------------------------------------------

TEST_F(GridTest, ColumnsFitTitleAndTypicalCellTheLastTakesWhatIsLeft) {
    grid.setColumns(duplicateColumns(), 0);
    grid.setLastColumnAllowance(564);
    grid.applyColumnWidths(1200);
    // Design pixels scale with the screen or, when wider, with the font.
    const double scale = std::max(grid.logicalDpiX() / 96.0,
                                  grid.fontMetrics().averageCharWidth() / 5.5);
    const QFontMetrics cells = grid.fontMetrics();
    const QFontMetrics titles = grid.horizontalHeader()->fontMetrics();
    const QLocale locale;
    const QDateTime late(QDate(2026, 12, 28), QTime(22, 58, 58));
    // Typical widest texts: a 15-character size and a late December date and time; the name,
    // folder and type columns use empty text.
    const QString typical[] = {"", "999,999,999,999", locale.toString(late.date(), QLocale::ShortFormat),
                               locale.toString(late.time(), QLocale::LongFormat),
                               locale.toString(late.date(), QLocale::ShortFormat), "", ""};
    // These design widths add up to 539, so an allowance of 564 leaves 25 design pixels held back
    // from the last column.
    const std::vector<int> design = {93, 58, 64, 70, 70, 184};
    int others = 0;
    for (int c = 0; c < 6; ++c) {
        const int width = grid.columnWidth(c);
        // Each column is at least its scaled design width and wider than both its title and its
        // typical cell.
        EXPECT_GE(width, static_cast<int>(design[c] * scale + 0.5)) << c;
        EXPECT_GT(width, titles.horizontalAdvance(duplicateColumns()[c].title)) << c;
        EXPECT_GT(width, cells.horizontalAdvance(typical[c])) << c << " " << typical[c].toStdString();
        others += width;
    }
    // What the design left beside the other columns (564 - 539) stays.
    EXPECT_EQ(grid.columnWidth(6), 1200 - others - static_cast<int>(25 * scale + 0.5));

    // A width the user dragged stays through resizes; the last column follows.
    grid.horizontalHeader()->resizeSection(3, 300);
    // The user's 300 is kept, and the last column gets 1500 less the others less the 25 scaled
    // pixels.
    grid.applyColumnWidths(1500);
    EXPECT_EQ(grid.columnWidth(3), 300);
    int othersNow = 0;
    for (int c = 0; c < 6; ++c) othersNow += grid.columnWidth(c);
    EXPECT_EQ(grid.columnWidth(6), 1500 - othersNow - static_cast<int>(25 * scale + 0.5));
    grid.setColumns(duplicateColumns(), 0);
    EXPECT_NE(grid.columnWidth(3), 300) << "new columns start from their design again";
}

// The locale the program starts with when none is set writes "28 May 2026":
// month names differ in width, and a date column must fit the widest.
TEST_F(GridTest, DateTimeAndSizeCellsShowWholeInAnyFontAndLocale) {
    const QFont standard = grid.font();
    QFont big = standard;
    big.setPointSizeF(standard.pointSizeF() * 2);
    const std::vector<int> fitted = {1, 2, 3, 4}; // size, modified, time, access
    // Checked under the C locale, which writes month names, and under US English.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        const test::DefaultLocale using_(locale);
        grid.ClearGrid();
        std::vector<Entry> entries;
        // One row per month puts every month name in the date column, and twelve-digit sizes test
        // the widest size; access dates fall on the 30th, or the 28th in February.
        for (int month = 1; month <= 12; ++month)
            entries.push_back({"/a", "f" + std::to_string(month), 999'999'999'999,
                               EncodeDateTime(2026, month, 28, 22, 58, 58),
                               EncodeDateTime(2026, month, 30 - (month == 2) * 2, 11, 8, 8)});
        listEntries(entries);
        for (const QFont& font : {standard, big}) {
            grid.setFont(font);
            grid.applyColumnWidths(1200);
            const std::string where = locale.name().toStdString() + " " + font.toString().toStdString();
            QStyleOptionViewItem option;
            option.initFrom(&grid);
            option.font = font;
            option.fontMetrics = QFontMetrics(font);
            for (int c : fitted)
                for (int row = 0; row < grid.model()->rowCount(); ++row) {
                    const QModelIndex index = grid.model()->index(row, c);
                    const QString text = index.data().toString();
                    // The cell's margins as the style draws them, and the grid line.
                    const int needed = grid.itemDelegateForIndex(index)->sizeHint(option, index).width() + 1;
                    EXPECT_GE(grid.columnWidth(c), needed) << where << " column " << c << " " << text.toStdString();
                    // Also at least the text's width plus 4 pixels, whatever the delegate reports.
                    EXPECT_GE(grid.columnWidth(c), option.fontMetrics.horizontalAdvance(text) + 4)
                        << where << " column " << c << " " << text.toStdString();
                }
        }
        // The font is restored before the next locale.
        grid.setFont(standard);
    }
    {
        const test::DefaultLocale using_(QLocale::c());
        // Row 4 is May.
        EXPECT_EQ(column(1).at(4), "28 May 2026") << "the date the column must fit";
    }
}

// Readable sizes: the user's choice reaches the grid, which redraws its sizes
// and totals, widens the column for them, and still sorts by bytes.
TEST_F(GridTest, SizeCellsFollowTheReadableSizesSetting) {
    const test::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // 500, 3 × 1,048,576 = 3,145,728 and 1,536 bytes fall in the byte, MB and kB ranges.
    listFiles({world.makeFile("small", 500), world.makeFile("big", 3 * 1048576),
               world.makeFile("mid", 1536)});
    grid.markAll();
    show();
    QSignalSpy redo(&grid, &ResultGrid::sizeUnitsChanged);
    EXPECT_EQ(column(0), (QStringList{"500", "3,145,728", "1,536"}));
    // 500 + 3,145,728 + 1,536 = 3,147,764.
    EXPECT_EQ(grid.totalsText().toStdString(), "3 files 3,147,764 bytes");

    grid.mnuReadableSizes->trigger(); // as the options menu does
    EXPECT_EQ(redo.count(), 1);
    // Units step by 1,024: 1,536 / 1,024 = 1.50 kB and 3,145,728 / 1,048,576 = 3.00 MB, both with
    // two decimals, and anything under 1,024 shows in bytes.
    EXPECT_EQ(column(0), (QStringList{"500 bytes", "3.00 MB", "1.50 kB"}));
    // 3,147,764 / 1,048,576 is about 3.0019, shown as 3.00 MB.
    EXPECT_EQ(grid.totalsText().toStdString(), "3 files 3.00 MB");
    // The column fits the widest readable form, a kB value just short of 1,024.
    EXPECT_GE(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance("1,023.99 kB"));
    // Sorting still compares bytes; true here gives the largest first.
    grid.sortIn(SortItem::Size, true);
    EXPECT_EQ(column(0), (QStringList{"3.00 MB", "1.50 kB", "500 bytes"}));

    grid.mnuReadableSizes->trigger();
    // Switching back restores digit sizes, and the rows keep their sorted order.
    EXPECT_EQ(column(0), (QStringList{"3,145,728", "1,536", "500"}));
}

// --- keyboard --------------------------------------------------------------

// The grid between two other controls of a window, with rows.
class GridKeyboardTest : public GridTest {
protected:
    // Places the grid between a line edit and a button in tab order, lists three rows, and selects
    // the middle one with focus in the grid.
    GridKeyboardTest() {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        after = new QPushButton("After", &window);
        layout->addWidget(before);
        layout->addWidget(&grid);
        layout->addWidget(after);
        QWidget::setTabOrder(before, &grid);
        QWidget::setTabOrder(&grid, after);
        listEntries({{"/a", "x", 3}, {"/a", "y", 1}, {"/a", "z", 2}});
        window.resize(700, 400);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        grid.setFocus();
        grid.selectRow(1);
    }
    // Takes the grid out of the window before the window is destroyed, since the window would
    // otherwise delete it as a child although the grid is a fixture member.
    ~GridKeyboardTest() override { grid.setParent(nullptr); }

    QWidget window;
    QLineEdit* before;
    QPushButton* after;
};

TEST_F(GridKeyboardTest, TabLeavesTheGridAndArrowsMoveInside) {
    // Arrow keys move the selection and keep focus in the grid.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.selectedRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    // Tab leaves the grid rather than moving between cells.
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(GridKeyboardTest, ShiftF10OpensTheOptionsMenuAtTheCurrentRow) {
    QRect menu;
    bool opened = false;
    // Runs once the popup's event loop has started, records whether the options menu opened and
    // where, then closes it so that keyClick returns.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        opened = popup == grid.optionsMenu();
        if (popup) {
            menu = popup->geometry();
            popup->close();
        }
    });
    QTest::keyClick(&grid, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(opened);
    // The menu starts in the middle of the current row's first cell (above it
    // when the screen has no room below).
    const QPoint cell =
        grid.viewport()->mapToGlobal(grid.visualRect(grid.model()->index(1, 0)).center());
    EXPECT_EQ(menu.left(), cell.x());
    // The + 1 lets a menu shown above end exactly at the cell's centre.
    EXPECT_TRUE(menu.top() <= cell.y() && cell.y() <= menu.bottom() + 1)
        << menu.top() << ".." << menu.bottom() << " does not reach " << cell.y();
}

TEST_F(GridTest, ANameColumnTakesTwoSharesOfWhatIsLeft) {
    grid.setColumns({{"Modified", ColumnKind::ModifiedDate, 69},
                     {"Size", ColumnKind::Size, 61},
                     {"Filename", ColumnKind::Name, 0},
                     {"Type", ColumnKind::Type, 0}},
                    2);
    // The allowance equals the fixed columns' design widths, 69 + 61, so nothing is held back from
    // the last column.
    grid.setLastColumnAllowance(69 + 61);
    grid.applyColumnWidths(1200);
    // The width left after the two fixed columns is split two thirds to the Name column and one
    // third to Type, with integer division.
    const int rest = 1200 - grid.columnWidth(0) - grid.columnWidth(1);
    EXPECT_EQ(grid.columnWidth(2), rest * 2 / 3);
    EXPECT_EQ(grid.columnWidth(3), rest / 3);
}

TEST_F(GridTest, ATextCutShortShowsWholeAsTheTipOfItsCell) {
    const std::string longName(120, 'n');
    listEntries({{"/a/folder", longName + ".txt", 5}});
    show();
    // 80 pixels is far too narrow for the long path, so the cell's text is cut short.
    grid.horizontalHeader()->resizeSection(kFileNameColumn, 80);
    const auto tipAt = [&](int column) {
        QToolTip::hideText();
        const QPoint at = grid.visualRect(grid.model()->index(0, column)).center();
        // Sends a tooltip event to the cell's centre, as hovering would.
        QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(kFileNameColumn), QString::fromStdString("/a/folder/" + longName + ".txt"));
    // A cell shown whole keeps the list's hint.
    EXPECT_EQ(tipAt(0), grid.viewport()->toolTip());
}

TEST_F(GridTest, TitlesShowTheDirectionOfTheLastSort) {
    listEntries({{"/a", "x", 3}, {"/a", "y", 1}});
    QHeaderView* header = grid.horizontalHeader();
    // -1 means no sort indicator is shown before any sort.
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    grid.sortBy(SortItem::Size); // Size starts descending
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    grid.sortBy(SortItem::Size);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A click on a title that sorts nothing (Time) leaves the arrow where it was.
    show();
    test::clickTitle(header, 2);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    grid.ClearGrid();
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "a new list is not sorted yet";
}

TEST_F(GridTest, OptionsMenuHoldsItsItemsInOrder) {
    QStringList top;
    // Separators are recorded as '-'.
    for (QAction* a : grid.optionsMenu()->actions()) top << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(top, (QStringList{"&Details", "&Sort", "&Mark", "&Resize", "-", "&Open",
                                "Open containing fo&lder", "&View", "-", "&Print", "&Clipboard",
                                "Save &as CSV...", "Save as &JSON Lines...", "-",
                                "Search &hidden folders", "Show sizes in &kB, MB and GB"}));
    const auto texts = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions()) list << a->text();
        return list;
    };
    EXPECT_EQ(texts(grid.mnuSort),
              (QStringList{"&Size", "&Date", "&Access Date", "&Name", "&Type"}));
    EXPECT_EQ(texts(grid.mnuMark), (QStringList{"Mark &all", "&Unmark all"}));
    EXPECT_EQ(texts(grid.mnuResize), (QStringList{"&Shrink top panel", "&Restore top panel"}));
    // A new grid has Size checked, shrink enabled and restore disabled.
    EXPECT_TRUE(grid.mnuSortItems[SortItem::Size]->isChecked());
    EXPECT_TRUE(grid.mnuShrink->isEnabled());
    EXPECT_FALSE(grid.mnuRestore->isEnabled());
    for (const char* name : {"mnuDetails", "mnuSort", "mnuMark", "mnuMarkAll", "mnuUnmarkAll",
                             "mnuResize", "mnuShrink", "mnuRestore", "mnuOpen", "mnuOpenFolder",
                             "mnuView", "mnuPrint", "mnuClipboard"})
        EXPECT_NE(grid.findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(grid.toolTip(), "Double click to mark for deletion, right click for options");
}

// --- printing ----------------------------------------------------------------

TEST_F(GridTest, PrintedReportCutsAndPadsEveryCell) {
    // A fixed clock sets the report's printed time.
    test::FixedClock clock(EncodeDateTime(2026, 12, 9, 14, 30, 5));
    grid.setColumns({{"Filename", ColumnKind::Name, 60},
                     {"Size", ColumnKind::Size, 42},
                     {"Folder", ColumnKind::Folder, 0}},
                    0);
    grid.setColumnWidth(0, 60); // 10 characters
    grid.setColumnWidth(1, 47); // 7
    grid.setColumnWidth(2, 30); // 5
    listEntries({{"/c/x", "a_very_long_name.txt", 1'234'567}, {"/", "b", 5}});

    // Each cell is cut or padded to its column's character count and followed by one space:
    // 'a_very_lon' is 10 characters, '1,234,5' is 7 and 'Folde' is 5.
    const QStringList lines = grid.PrintGridLines("File Hogs larger or equal to 250 KB");
    const QString time = QLocale().toString(QTime(14, 30, 5), QLocale::LongFormat);
    ASSERT_TRUE(time.startsWith("2:30:05"));
    // The report holds the title, then the printed date and long time with two spaces between, two
    // empty lines, the column titles and the rows.
    EXPECT_EQ(lines, (QStringList{"File Hogs larger or equal to 250 KB",
                                  "Printed : 12/9/26  " + time,
                                  "",
                                  "",
                                  "Filename   Size    Folde ",
                                  "a_very_lon 1,234,5 /c/x  ",
                                  "b          5       /     "}));
}

TEST_F(GridTest, PrintsThroughTheChosenPrinterAndNotWhenCancelled) {
    listEntries({{"/p", "one.txt", 1}});
    const std::string pdf = world.path("report.pdf");
    bool confirm = false;
    // The chooser sets up PDF output into the world and returns confirm as the user's answer.
    Printing::chooser = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return confirm;
    };

    // When the chooser is refused, nothing is printed.
    grid.PrintGrid("Duplicates");
    EXPECT_FALSE(PathExists(pdf));

    confirm = true;
    grid.PrintGrid("Duplicates");
    EXPECT_EQ(world.readFile(pdf).substr(0, 4), "%PDF");
}

// --- clipboard, open, view, details ------------------------------------------

TEST_F(GridTest, ClipboardHoldsOneFullPathPerRow) {
    // With no rows the text is empty, and copying replaces the clipboard with that empty text.
    EXPECT_EQ(grid.clipboardText(), "");
    QGuiApplication::clipboard()->setText("old");
    grid.copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");

    listEntries({{"/c/b", "Two.txt"}, {"/", "one"}});
    grid.mnuClipboard->trigger();
    // Full paths in row order, joined by newlines, with none after the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/c/b/Two.txt\n/one");
}

TEST_F(GridTest, SaveAsWritesTheListWhereChosenAndReportsAFailure) {
    listEntries({{"/c/b", "Two.txt", 2}, {"/", "one", 1}});
    // Marks /one, so the saved list carries its mark.
    grid.deleteOneFile(1);
    const std::string target = world.path("home/list.jsonl");
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectSaveFile("Save list as JSON Lines", target);
        grid.mnuSaveJson->trigger();
        // The dialog is offered a default file name in the world's home folder.
        EXPECT_EQ(dialogs.lastSaveSuggestion(), world.path("home") + "/quillon-list.jsonl");
    }
    const std::string saved = world.readFile(target);
    // Two rows give two lines, each ended by a newline.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 2);
    EXPECT_NE(saved.find("\"path\":\"/one\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"marked\":true}"), std::string::npos) << "the mark goes with its row";
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectSaveFile("Save list as CSV", std::nullopt); // cancelled: nothing written
        grid.mnuSaveCsv->trigger();
        const std::string gone = world.path("gone/list.csv");
        // A missing folder makes the write fail, and the error message shows the path and the
        // system's reason.
        dialogs.expectSaveFile("Save list as CSV", gone)
            .expectMessage(MessageKind::Error, "Couldn't save " + DisplayPath(gone) +
                                                   " (No such file or directory)");
        grid.mnuSaveCsv->trigger();
    }
    // Neither CSV attempt left a file at the suggested place.
    EXPECT_FALSE(PathExists(world.path("home/quillon-list.csv")));
}

TEST_F(GridTest, OpenHandsTheFileToTheDesktopAndReportsARefusal) {
    const std::string plain = world.makeFile("c/Plain File.txt", 3);
    const std::string odd = world.makeFile("c/odd\xff.bin", 3);
    const std::string gone = world.makeFile("c/gone.txt", 3);
    listFiles({plain, odd, gone});
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    std::vector<QUrl> opened;
    // The handler records each URL and returns false, as a desktop that refuses to open it would.
    SetOpenUrlHandlerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return false;
    });
    test::ScriptedDialogs dialogs;
    // One error is expected, for the refused plain file.
    dialogs.expectMessage(MessageKind::Error, "Couldn't open " + DisplayPath(plain));

    grid.openSelected(); // no row selected
    EXPECT_TRUE(opened.empty());

    grid.selectRow(0);
    grid.mnuOpen->trigger();
    ASSERT_EQ(opened.size(), 1u);
    // The file is handed over as a local file URL of its path.
    EXPECT_EQ(opened[0].toLocalFile(), QString::fromStdString(plain));
    EXPECT_TRUE(dialogs.done());

    // A name that is not UTF-8 reaches the desktop byte for byte.
    SetOpenUrlHandlerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    grid.selectRow(1);
    grid.openSelected();
    ASSERT_EQ(opened.size(), 2u);
    // The invalid byte travels percent-encoded, and decoding gives back the path's exact bytes.
    EXPECT_TRUE(opened[1].toEncoded().endsWith("/c/odd%FF.bin")) << opened[1].toEncoded().data();
    EXPECT_EQ(QByteArray::fromPercentEncoding(opened[1].toEncoded(QUrl::RemoveScheme)),
              QByteArray::fromStdString("//" + odd));

    grid.selectRow(2); // gone: nothing at all
    grid.openSelected();
    // A file that no longer exists is not handed to the desktop at all.
    EXPECT_EQ(opened.size(), 2u);
}

// "Open containing folder" hands the selected file to the file manager; with
// none there the desktop opens its folder, and a refusal says which folder.
TEST_F(GridTest, OpenContainingFolderShowsTheSelectedFileInTheFileManager) {
    const std::string odd = world.makeFile("c/odd \xff folder/the file.bin", 3);
    const std::string gone = world.makeFile("c/gone.txt", 3);
    listFiles({odd, gone});
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    std::vector<QUrl> opened;
    SetOpenUrlHandlerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return false;
    });
    // A private D-Bus bus carries the show-items call to a fake file manager.
    const test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    {
        test::FakeFileManager fileManager(bus.address());
        ASSERT_TRUE(fileManager.registered());
        FileManagerCall::setBusForTesting(bus.address());
        // Nothing is asked with no row selected, nor with the gone file selected.
        grid.openFolderSelected(); // no row selected
        grid.selectRow(1);         // gone: nothing asked
        grid.mnuOpenFolder->trigger();
        grid.selectRow(0);
        grid.mnuOpenFolder->trigger();
        // The call arrives asynchronously, so the test waits for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.calls().empty(); }, 15000));
        const std::vector<test::ShowItemsCall> calls = fileManager.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].uris.size(), 1);
        EXPECT_EQ(test::PathOfUri(calls[0].uris.value(0)), odd);
        // The file manager answered, so the desktop fallback was not used.
        EXPECT_TRUE(opened.empty());
    }

    // Nobody answers and the desktop refuses the folder too.
    test::ScriptedDialogs dialogs;
    // With the fake file manager gone, the grid falls back to opening the parent folder through
    // the desktop, which refuses.
    dialogs.expectMessage(MessageKind::Error, "Couldn't open " + DisplayPath(ParentFolder(odd)));
    grid.mnuOpenFolder->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.done(); }, 15000));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(test::PathOfUri(opened[0].toString(QUrl::FullyEncoded)), ParentFolder(odd));
}

TEST_F(GridTest, ViewAndDetailsOpenOnlyFilesThatExist) {
    const std::string here = world.makeFile("c/here.txt", 3);
    const std::string gone = world.makeFile("c/gone.txt", 3);
    listFiles({here, gone});
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    std::vector<std::string> viewed, detailed;
    // The hooks record what the view and details actions would open.
    FinderHooks::view = [&](QWidget*, const std::string& p) { viewed.push_back(p); };
    FinderHooks::details = [&](QWidget*, const std::string& p) { detailed.push_back(p); };

    for (int row : {0, 1}) {
        grid.selectRow(row);
        grid.mnuView->trigger();
        grid.mnuDetails->trigger();
    }
    // Only the existing file reaches either hook.
    EXPECT_EQ(viewed, std::vector<std::string>{here});
    EXPECT_EQ(detailed, std::vector<std::string>{here});
}

} // namespace
} // namespace quillon
