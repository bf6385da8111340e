// Start-up's composition (src/app): every launcher button opens its window,
// the hooks across folders are set, and the statistics window reads the totals
// the removal windows keep.
#include "app/tools.h"
#include "removal/totals.h"
#include "scan/hooks.h"
#include "shell/launcher.h"
#include "statistics/frmStatistics.h"
#include "support/ui.h"
#include "support/scripted_dialogs.h"
#include "support/world.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace quillon {
namespace {

class CompositionTest : public ::testing::Test {
protected:
    // Clearing first means RegisterAllTools starts from an empty table, whatever an earlier test
    // left behind.
    CompositionTest() {
        world.setDrives({{'C', "c"}});
        ClearToolsForTesting();
        RegisterAllTools();
    }
    // Leftover modals are closed so a failed case cannot leave a dialog blocking the tests that
    // follow.
    ~CompositionTest() override {
        ClearToolsForTesting();
        FinderHooks::view = nullptr;
        FinderHooks::details = nullptr;
        FinderHooks::browse = nullptr;
        while (QWidget* w = QApplication::activeModalWidget()) w->close();
    }
    test::TestWorld world;
};

TEST_F(CompositionTest, EveryLaunchersButtonOpensItsWindowAndTheHooksAreSet) {
    // RegisterAllTools alone must set all three finder hooks.
    EXPECT_TRUE(FinderHooks::view && FinderHooks::details && FinderHooks::browse);
    const struct {
        const char* button;
        const char* window;
    } cases[] = {
        {"btDuplicate", "frmDup"}, {"btFileHog", "frmDup"},   {"btFiles", "frmMods"},
        {"btDirHogs", "frmDirHog"}, {"btClean", "frmClean"},  {"btBrowse", "frmBrowse"},
        {"btClearCache", "frmCache"}, {"btZip", "frmUnZipIt"},
    };
    test::ScriptedDialogs none;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QString opened;
        // The zero-delay timer fires inside the modal loop that OpenTool starts. It waits up to
        // 5000 ms for the modal, records its object name and closes it so OpenTool can return. If
        // no modal appears, `opened` stays empty and the check below fails.
        QTimer::singleShot(0, [&opened] {
            QWidget* w = nullptr;
            if (!QTest::qWaitFor([&] { return (w = QApplication::activeModalWidget()) != nullptr; },
                                 5000))
                return;
            opened = w->objectName();
            w->close();
        });
        EXPECT_TRUE(OpenTool(c.button, nullptr));
        EXPECT_EQ(opened, c.window);
        // Each button must leave no modal open once its window is closed.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(CompositionTest, TheStatisticsWindowShowsTheTotalsOfTheRemovalWindows) {
    // These totals are formatted with a thousands separator, so 4500 bytes reads "4,500 bytes".
    AddDeleteTotals({.deleted = 3, .deletedBytes = 4500});
    auto launcher = std::make_unique<QWidget>();
    ASSERT_TRUE(OpenTool("btStatistic", launcher.get()));
    TfrmStatistics& window = StatisticsWindow();
    ASSERT_TRUE(window.isVisible());
    window.showPage(StatPage::Deleted);
    EXPECT_EQ(test::Child<QLineEdit>(&window, "edNdelete")->text(), "3 files");
    EXPECT_EQ(test::Child<QLineEdit>(&window, "edSzDelete")->text(), "4,500 bytes");
    // Destroying the widget passed to OpenTool must hide the statistics window.
    launcher.reset();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace quillon
