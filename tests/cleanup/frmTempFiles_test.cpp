/*
 * Checks the temporary-extension editor: what it shows on fresh or stored settings, how Add,
 * Delete, Clear all and Defaults change its rows, and that each way of closing writes the list
 * back to the main settings store. Tests start from fresh settings or write a list with
 * WriteTempPatterns before opening the editor, then compare its rows() with rows built by Rows and
 * sorted with SortRows. stored() tells a list never saved apart from a saved empty list by the
 * "Number" key. Questions and the extension picker are answered by ScriptedDialogs,
 * pickPatternsWhenAsked and whenModalOpens, set up before the click that asks.
 */
#include "cleanup/frmTempFiles.h"
#include "cleanup/tempfiles.h"
#include "shell/frmSelectExtension.h"
#include "shell/settings.h"
#include "shell/typepatterns.h"
#include "support/modal.h"
#include "support/pattern_picker.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::Child;
using test::click;
using test::pickPatternsWhenAsked;

// Turns each pattern into its display row, keeping the given order; callers pass patterns already
// in sorted order when comparing with rows().
QStringList Rows(const QStringList& patterns) {
    QStringList rows;
    for (const QString& p : patterns) rows.append(PatternRow(p));
    return rows;
}

class TempFilesEditorTest : public ::testing::Test {
protected:
    std::unique_ptr<TfrmTempFiles> open() {
        auto w = std::make_unique<TfrmTempFiles>();
        w->show();
        return w;
    }
    // The editor over a saved list of four patterns.
    std::unique_ptr<TfrmTempFiles> openWithFour() {
        SettingsStore store = SettingsStore::Main();
        // Written unsorted; the editor shows them sorted as *.$$$, *.bak, *.fts, *.tmp.
        WriteTempPatterns(store, {"*.tmp", "*.fts", "*.bak", "*.$$$"});
        return open();
    }
    static QListWidget* list(const TfrmTempFiles& w) { return Child<QListWidget>(&w, "PickList1"); }
    // The saved list; "(never saved)" while there is none.
    static QStringList stored() {
        const SettingsStore store = SettingsStore::Main();
        // A missing "Number" key reads as -1, which marks a list never saved; a saved empty list
        // reads 0 and yields an empty list.
        if (store.readInteger(kTempFilesSection, "Number", -1) < 0) return {"(never saved)"};
        return ReadTempPatterns(store);
    }

    test::TestWorld world;
};

TEST_F(TempFilesEditorTest, FreshSettingsShowTheQuickCleansPatternsAndClosingSavesThemInListOrder) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Temporary file extensions");
    EXPECT_EQ(Child<QLabel>(w.get(), "lbTitle")->text(), "Temporary File Extensions");
    EXPECT_EQ(list(*w)->toolTip(), "List of temporary file extensions and types");
    // Expected object name, caption and tooltip of one button.
    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
    };
    for (const Button& b : {Button{"btAdd", "&Add", "Add a file extension to this list"},
                            Button{"btDelete", "&Delete", "Delete a file extension"},
                            Button{"btClear", "&Clear all", "Clear all extensions"},
                            Button{"btDefaults", "D&efaults",
                                   "Inserts some default temporary file extensions"},
                            Button{"btClose", "Close", "Close window"}}) {
        EXPECT_EQ(Child<QPushButton>(w.get(), b.name)->text(), b.caption);
        EXPECT_EQ(Child<QPushButton>(w.get(), b.name)->toolTip(), b.hint);
    }
    // The twelve the quick clean looks for while the list was never saved.
    const QStringList twelve{"*.$$$", "*.bak", "*.chk", "*.da0", "*.db$", "*.ftg",
                             "*.fts", "*.gid", "*.old", "*.tmp", "*.~*",  "*.~mp"};
    QStringList rows = Rows(twelve);
    SortRows(rows);
    EXPECT_EQ(w->rows(), rows);
    click(w.get(), "btClose");
    EXPECT_FALSE(w->isVisible());
    QStringList saved;
    // The saved pattern is the text before the first tab of each row, taken in row order.
    for (const QString& row : rows) saved << row.section('\t', 0, 0);
    EXPECT_EQ(stored(), saved);
}

TEST_F(TempFilesEditorTest, EveryWayOfClosingWritesTheList) {
    for (const char* how : {"Esc", "close box"}) {
        SettingsStore store = SettingsStore::Main();
        WriteTempPatterns(store, {"*.tmp", "*.bak"});
        auto w = open();
        // Rows are sorted, so row 0 is *.bak.
        list(*w)->item(0)->setSelected(true); // *.bak
        click(w.get(), "btDelete");
        if (std::string(how) == "Esc")
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else
            w->close();
        EXPECT_FALSE(w->isVisible()) << how;
        EXPECT_EQ(stored(), QStringList{"*.tmp"}) << how;
    }
}

TEST_F(TempFilesEditorTest, DefaultsMergeThirteenDistinctPatternsOnce) {
    SettingsStore store = SettingsStore::Main();
    WriteTempPatterns(store, {});
    auto w = open();
    EXPECT_TRUE(w->rows().isEmpty());
    click(w.get(), "btDefaults");
    EXPECT_EQ(w->rows().size(), 13);
    const QStringList first = w->rows();
    // A second Defaults merge adds nothing, as each default is already listed.
    click(w.get(), "btDefaults");
    EXPECT_EQ(w->rows(), first);

    // Patterns the user added stay; defaults already there are not doubled.
    WriteTempPatterns(store, {"*.swp", "*.TMP"});
    auto again = open();
    click(again.get(), "btDefaults");
    // Two stored patterns plus thirteen defaults give 14, so one of the two was already a default
    // and was not doubled.
    EXPECT_EQ(again->rows().size(), 14);
    EXPECT_TRUE(again->rows().contains(PatternRow("*.swp")));
}

TEST_F(TempFilesEditorTest, ClearAllAsksAndOnlyYesEmptiesTheList) {
    auto w = openWithFour();
    {
        test::ScriptedDialogs dialogs;
        // No and Cancel both keep the list; only the third answer, Yes, clears it.
        dialogs.expectQuestion("Really clear out all extensions?", DialogButton::No)
            .expectQuestion("Really clear out all extensions?", DialogButton::Cancel)
            .expectQuestion("Really clear out all extensions?", DialogButton::Yes);
        click(w.get(), "btClear");
        EXPECT_EQ(w->rows().size(), 4);
        click(w.get(), "btClear");
        EXPECT_EQ(w->rows().size(), 4);
        click(w.get(), "btClear");
        EXPECT_TRUE(w->rows().isEmpty());
    }
    click(w.get(), "btClose");
    EXPECT_EQ(SettingsStore::Main().readInteger("TempFiles", "Number", -1), 0);
    // After saving an empty list stored() returns it instead of "(never saved)".
    EXPECT_TRUE(stored().isEmpty()) << "a saved empty list is no longer the fallback";
}

TEST_F(TempFilesEditorTest, DeletingSeveralAsksWithTheCountAndOneGoesWithoutAQuestion) {
    auto w = openWithFour(); // *.$$$, *.bak, *.fts, *.tmp
    QListWidget* l = list(*w);
    // Rows 0 and 2 are *.$$$ and *.fts.
    l->item(0)->setSelected(true);
    l->item(2)->setSelected(true);
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion("Really delete 2 extensions?", DialogButton::No);
        click(w.get(), "btDelete");
        EXPECT_EQ(w->rows().size(), 4);
        dialogs.expectQuestion("Really delete 2 extensions?", DialogButton::Yes);
        click(w.get(), "btDelete");
    }
    EXPECT_EQ(w->rows(), Rows({"*.bak", "*.tmp"}));
    l->clearSelection();
    l->item(1)->setSelected(true);
    {
        // The script expects no question: deleting a single row asks nothing.
        test::ScriptedDialogs dialogs; // no question for one
        click(w.get(), "btDelete");
    }
    EXPECT_EQ(w->rows(), Rows({"*.bak"}));
    l->clearSelection();
    click(w.get(), "btDelete"); // nothing selected: nothing happens
    EXPECT_EQ(w->rows(), Rows({"*.bak"}));
}

TEST_F(TempFilesEditorTest, AddTakesThePickersAnswerOnceWithoutRegardToCase) {
    auto w = openWithFour();
    // The picker's answer is compared case-insensitively, so *.TMP matches the listed *.tmp and
    // the count stays 4.
    pickPatternsWhenAsked("*.TMP"); // "*.tmp" is listed: equal but for case
    click(w.get(), "btAdd");
    EXPECT_EQ(w->rows().size(), 4);

    // A bare extension is added as "*.swp".
    pickPatternsWhenAsked("swp");
    click(w.get(), "btAdd");
    EXPECT_TRUE(w->rows().contains(PatternRow("*.swp")));
    EXPECT_EQ(w->rows().size(), 5);

    pickPatternsWhenAsked("*.*"); // every file: nothing to add
    click(w.get(), "btAdd");
    EXPECT_EQ(w->rows().size(), 5);

    // Several rows of the picker, one of them already listed.
    pickPatternsWhenAsked(QString(), {"*.txt", "*.bak"});
    click(w.get(), "btAdd");
    EXPECT_EQ(w->rows().size(), 6);
    EXPECT_TRUE(w->rows().contains(PatternRow("*.txt")));
    QStringList sorted = w->rows();
    SortRows(sorted);
    EXPECT_EQ(w->rows(), sorted) << "the list stays in order";

    // Cancel in the picker adds nothing.
    test::whenModalOpens<TfrmSelectExtension>([](TfrmSelectExtension* p) {
        Child<QLineEdit>(p, "Edit1")->setText("zzz");
        // BitBtn2 closes the picker without an answer, so the typed "zzz" is dropped.
        click(p, "BitBtn2");
    });
    click(w.get(), "btAdd");
    EXPECT_EQ(w->rows().size(), 6);
}

TEST_F(TempFilesEditorTest, StoredJunkIsShownSaneAndSavedClean) {
    SettingsStore store = SettingsStore::Main();
    // The empty entry, "*.*", "*.", the upper-case duplicate of *.tmp and the 300-letter extension
    // are all dropped, leaving *.old and *.tmp.
    store.writeList("TempFiles", {"*.tmp", "", "*.*", "*.", "*.TMP", "*." + std::string(300, 'x'),
                                  "*.old"});
    auto w = open();
    EXPECT_EQ(w->rows(), Rows({"*.old", "*.tmp"}));
    click(w.get(), "btClose");
    EXPECT_EQ(store.readInteger("TempFiles", "Number", -1), 2);
}

} // namespace
} // namespace quillon
