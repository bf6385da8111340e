// The finders' Browse buttons and the launcher's "&Browse" open the folder
// browser once it is registered.
#include "browse/frmBrowse.h"
#include "browse/tools.h"
#include "finder_ui.h"
#include "finders/frmDup.h"
#include "finders/frmDupCompare.h"
#include "finders/tools.h"
#include "platform/paths.h"
#include "scan/hooks.h"
#include "shell/launcher.h"
#include "support/modal.h"
#include "support/ui.h"
#include "support/world.h"
#include <QGroupBox>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::click;

// What the browser showed when it opened.
struct Opened {
    // Compared with ResultGrid::fullPath-style strings built by the fixture's c(), so it holds the
    // browser's folder as a std::string rather than a QString.
    std::string folder;
    QString mask;
    QString selected; // the Filename cell of the selected row
    bool seen = false;
};

// Arms a callback for the next TfrmBrowse modal. It copies what the browser shows into `opened`,
// then clicks btClose so the modal ends and the test's click() returns. Call it before the click
// that opens the browser. `opened` is captured by reference, so it must outlive that click.
void recordBrowserOnOpen(Opened& opened) {
    test::whenModalOpens<TfrmBrowse>([&opened](TfrmBrowse* b) {
        auto* grid = test::Child<ResultGrid>(b, "grid");
        opened.folder = b->folder();
        opened.mask = b->mask();
        // selectedRow() picks the row whose cell is read, so this checks that the browser selected
        // the file the finder pointed at, not just its folder.
        opened.selected = grid->model()->cellText(grid->selectedRow(), 4);
        opened.seen = true;
        click(b, "btClose");
    });
}

// Each test builds its own finder, and the destructor undoes the registrations, so no tool or hook
// leaks into the next test.
class BrowseHookTest : public ::testing::Test {
protected:
    BrowseHookTest() {
        world.setDrives({{'C', "c"}});
        RegisterFinderTools();
        RegisterBrowseTools();
    }
    // finderClosing runs while the finder still exists, before reset destroys it. The browse hook
    // is then cleared along with the tools.
    ~BrowseHookTest() override {
        if (finder) DupCompareWindow().finderClosing(finder.get());
        finder.reset();
        ClearToolsForTesting();
        FinderHooks::browse = nullptr;
    }
    // Lists the files of drive C in a mode, all sizes, with a mask.
    test::FinderUi scan(FinderMode mode, const QString& mask) {
        finder = std::make_unique<TfrmDup>(mode);
        finder->show();
        test::FinderUi ui(*finder);
        // Larger than 0 in the first unit lets every size through, so only the mask decides what
        // is listed.
        ui.rbLarger->setChecked(true);
        ui.num1->setValue(0);
        ui.cbKB1->setCurrentIndex(0);
        ui.cbWildCard->setEditText(mask);
        click(ui.btScan);
        // The returned ui reaches into `finder`, which the fixture keeps alive after scan returns.
        return ui;
    }
    std::string c(const std::string& rel) const { return world.path("c/" + rel); }

    test::TestWorld world;
    std::unique_ptr<TfrmDup> finder;
};

TEST_F(BrowseHookTest, TheFindersBrowseOpensTheBrowserOnTheSelectedFilesFolder) {
    world.makeFile("c/big/deep/large.txt", 5000);
    world.makeFile("c/big/deep/other.txt", 10);
    world.makeFile("c/small/tiny.txt", 100);
    const test::FinderUi ui = scan(FinderMode::FileHogs, "*.txt");
    ASSERT_EQ(ui.grid->RowsUsed(), 3);
    ASSERT_TRUE(ui.btBrowse->isVisible()) << "a connected browser shows the button";
    // Large.txt is 5000 bytes, larger than the other two files, and the test expects it in row 0.
    ASSERT_EQ(ui.grid->fullPath(0), c("big/deep/large.txt"));
    ui.grid->selectRow(0);

    Opened opened;
    recordBrowserOnOpen(opened);
    click(ui.btBrowse);
    ASSERT_TRUE(opened.seen);
    // The browser opens on the parent folder of the selected file, not on the scanned root c.
    EXPECT_EQ(opened.folder, c("big/deep"));
    EXPECT_EQ(opened.mask, "*.txt");
    EXPECT_EQ(opened.selected, "large.txt");
}

// The two 300-byte files with equal contents form one duplicate pair. The comparison window shows
// one file in each half.
TEST_F(BrowseHookTest, ThePairComparisonsBrowseOpensTheBrowserOnThatSidesFolder) {
    world.makeFile("c/a/dup.dat", 300);
    world.makeFile("c/b/dup.dat", 300);
    const test::FinderUi ui = scan(FinderMode::Duplicates, "*.*");
    ASSERT_EQ(ui.grid->RowsUsed(), 2);
    ui.grid->selectRow(0);
    click(ui.btCompare);
    TfrmDupCompare& pairs = DupCompareWindow();
    ASSERT_TRUE(pairs.isVisible());
    for (int side = 0; side < 2; ++side) {
        ASSERT_TRUE(pairs.half[side].btBrowse->isVisible());
        // A fresh record and callback for each side, so one side's result cannot pass for the
        // other's.
        Opened opened;
        recordBrowserOnOpen(opened);
        click(pairs.half[side].btBrowse);
        ASSERT_TRUE(opened.seen) << side;
        // Side 0 is expected to match grid row 0 and side 1 to match row 1.
        EXPECT_EQ(opened.folder, ParentFolder(ui.grid->fullPath(side))) << side;
        EXPECT_EQ(opened.mask, "*.*");
        EXPECT_EQ(opened.selected, "dup.dat");
    }
}

TEST_F(BrowseHookTest, TheLaunchersBrowseOpensTheBrowser) {
    Opened opened;
    recordBrowserOnOpen(opened);
    // With no parent and no finder, there is no selected file, so only a non-empty folder and the
    // default mask are checked.
    EXPECT_TRUE(OpenTool("btBrowse", nullptr));
    ASSERT_TRUE(opened.seen);
    EXPECT_EQ(opened.mask, "*.*");
    EXPECT_FALSE(opened.folder.empty());
}

} // namespace
} // namespace quillon
