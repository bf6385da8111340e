/*
 * Exercises how the Include and Exclude statistics lists are stored in the settings, the
 * TfrmStatList editor of such a list and the TfrmWhichDrive wizard that picks drives and file
 * types. Rows are a pattern, a tab and a type name, and the settings keep a Number key plus one
 * FileN key per pattern. The editor asks before deleting several rows or clearing all of them. It
 * stores the list on Close or Esc but not on the title bar's close box. The wizard moves from
 * drives (Panel1) to a type choice (Panel2) and, unless all files are chosen, to a type list
 * (Panel3) whose OK needs both a drive and a type picked.
 */
#include "platform/drives.h"
#include "platform/filetypes.h"
#include "shell/frmSelectExtension.h"
#include "shell/settings.h"
#include "shell/typepatterns.h"
#include "scan/scancontrol.h"
#include "statistics/frmStatList.h"
#include "statistics/frmWhichDrive.h"
#include "statistics/statlists.h"
#include "support/modal.h"
#include "support/pattern_picker.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QCheckBox>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::Child;
using test::click;
using test::pickPatternsWhenAsked;
using test::ItemTexts;
using test::SelectRows;
using test::whenModalOpens;

// With nothing stored, both lists start from these three rows in this order; the editor shows them
// sorted.
const QStringList kSeedRows{PatternRow("*.doc"), PatternRow("*.exe"), PatternRow("*.dll")};

// A fresh TestWorld holds no stored lists, so the first read gets the seed rows.
TEST(StatLists, StoredPatternsAndTheSeedOfANewList) {
    test::TestWorld world;
    EXPECT_EQ(ReadStatFilesFromDisk(StatListSection::Include), kSeedRows);
    // Each row is the pattern, a tab, then the type name of its extension.
    EXPECT_EQ(kSeedRows.first(), "*.doc\t" + FileTypeName(".doc"));

    // The second row has no type name, only the trailing tab.
    WriteStatFilesToDisk({PatternRow("*.txt"), "*.~*\t"}, StatListSection::Include);
    const SettingsStore store = SettingsStore::Main();
    // Number counts the rows written, and the FileN keys count up from 1.
    EXPECT_EQ(store.readInteger("Include", "Number", -1), 2);
    EXPECT_EQ(store.readString("Include", "File1", ""), "*.txt"); // the pattern alone
    EXPECT_EQ(store.readString("Include", "File2", ""), "*.~*");
    // Reading rebuilds each row from the stored pattern, giving the same rows back.
    EXPECT_EQ(ReadStatFilesFromDisk(StatListSection::Include),
              (QStringList{PatternRow("*.txt"), "*.~*\t"}));
    // The other list is untouched.
    EXPECT_EQ(ReadStatFilesFromDisk(StatListSection::Exclude), kSeedRows);

    // An emptied list stays empty; an empty item is skipped.
    WriteStatFilesToDisk({}, StatListSection::Include);
    // Number is written as 0 rather than removed, which is why the next read is empty instead of
    // the seed.
    EXPECT_EQ(store.readInteger("Include", "Number", -1), 0);
    EXPECT_TRUE(ReadStatFilesFromDisk(StatListSection::Include).isEmpty());
    // The copy is needed because store is const; File2 is empty, so three counted entries give
    // only two rows.
    SettingsStore(store).writeKeys("Exclude", {{"Number", "3"}, {"File1", "*.bak"}, {"File2", ""},
                                               {"File3", "*.TMP"}});
    EXPECT_EQ(ReadStatFilesFromDisk(StatListSection::Exclude),
              (QStringList{PatternRow("*.bak"), PatternRow("*.TMP")}));
}

class StatListTest : public ::testing::Test {
protected:
    // world is declared before editor, so the test settings exist before the editor reads its
    // list.
    StatListTest() : editor(StatListSection::Include) {
        editor.show();
        list = Child<QListWidget>(&editor, "PickList1");
        count = Child<QLabel>(&editor, "lblCount");
    }
    // Types a text into the pattern picker and presses OK.
    void addTyped(const QString& typed) {
        // The answer is arranged first because the click on btAdd opens the picker.
        pickPatternsWhenAsked(typed);
        click(&editor, "btAdd");
    }
    test::TestWorld world;
    TfrmStatList editor;
    QListWidget* list;
    QLabel* count;
};

TEST_F(StatListTest, AddsTypedPatternsOnceWithoutRegardToCase) {
    EXPECT_EQ(editor.windowTitle(), "File types");
    EXPECT_EQ(count->text(), "3 available");
    // Starting from 3 seed rows, *.txt makes 4; the next three typed texts each add nothing, so
    // the count stays 4.
    addTyped("txt");
    addTyped(".DOC");                // *.DOC: the row of *.doc, compared without case
    addTyped("*.*");                 // every file: nothing to add
    addTyped("doc");                 // already listed
    const QStringList rows = ItemTexts(list);
    EXPECT_TRUE(rows.contains(PatternRow("*.txt")));
    // The join is printed only when the check fails, to show all rows.
    EXPECT_EQ(rows.filter("*.doc", Qt::CaseInsensitive).size(), 1) << rows.join('|').toStdString();
    EXPECT_EQ(count->text(), QString::number(rows.size()) + " available");
    EXPECT_EQ(rows.size(), 4);
}

TEST_F(StatListTest, AddsSeveralPickedRows) {
    pickPatternsWhenAsked(QString(), {"*.txt", "*.doc"});
    click(&editor, "btAdd");
    // The seed rows doc, exe, dll come back sorted with the new ones: dll, doc, exe, txt.
    EXPECT_EQ(ItemTexts(list), (QStringList{PatternRow("*.dll"), PatternRow("*.doc"),
                                        PatternRow("*.exe"), PatternRow("*.txt")}));
}

TEST_F(StatListTest, DeletingSeveralRowsAsksAndOneDoesNot) {
    ASSERT_EQ(ItemTexts(list), (QStringList{PatternRow("*.dll"), PatternRow("*.doc"),
                                        PatternRow("*.exe")}));
    auto* btDelete = Child<QPushButton>(&editor, "btDelete");
    {
        test::ScriptedDialogs dialogs;
        // Each answer is used by one delete in turn; No and Cancel both keep the rows.
        dialogs.expectQuestion("Really delete 2 extensions?", DialogButton::No);
        dialogs.expectQuestion("Really delete 2 extensions?", DialogButton::Cancel);
        dialogs.expectQuestion("Really delete 2 extensions?", DialogButton::Yes);
        // Rows 0 and 2 are *.dll and *.exe in the sorted list, so the accepted delete leaves
        // *.doc.
        SelectRows(list, {0, 2});
        click(btDelete);
        // The selection is set again before each click, since a declined delete is not assumed to
        // keep it.
        SelectRows(list, {0, 2});
        click(btDelete);
        EXPECT_EQ(list->count(), 3);
        SelectRows(list, {0, 2});
        click(btDelete);
    }
    EXPECT_EQ(ItemTexts(list), QStringList{PatternRow("*.doc")});
    EXPECT_EQ(count->text(), "1 available");
    {
        // No question is expected here, so deleting one row and clicking with nothing selected
        // must not ask.
        test::ScriptedDialogs none; // one row: no question
        SelectRows(list, {0});
        click(btDelete);
        list->clearSelection();
        click(btDelete); // nothing selected: nothing happens
    }
    EXPECT_EQ(list->count(), 0);
}

TEST_F(StatListTest, CloseAndEscStoreTheListTheCloseBoxDoesNot) {
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion("Really clear out all extensions?", DialogButton::No);
        dialogs.expectQuestion("Really clear out all extensions?", DialogButton::Yes);
        click(&editor, "btClear");
        EXPECT_EQ(list->count(), 3);
        click(&editor, "btClear");
    }
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(count->text(), "0 available");
    // The close box rejects the dialog and writes nothing, so Number falls back to the default of
    // -1.
    editor.close(); // the title bar's close box
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(SettingsStore::Main().readInteger("Include", "Number", -1), -1);

    // Nothing was stored, so this editor loads the seed again; row 1 in sorted order is *.doc.
    TfrmStatList again(StatListSection::Include);
    again.show();
    auto* rows = Child<QListWidget>(&again, "PickList1");
    SelectRows(rows, {1});
    click(&again, "btDelete");
    // Esc accepts like Close and stores the remaining two rows.
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(ReadStatFilesFromDisk(StatListSection::Include),
              (QStringList{PatternRow("*.dll"), PatternRow("*.exe")}));

    // This editor loads the two rows stored just above before clearing them.
    TfrmStatList cleared(StatListSection::Include);
    cleared.show();
    {
        test::ScriptedDialogs dialogs;
        dialogs.expectQuestion("Really clear out all extensions?", DialogButton::Yes);
        click(&cleared, "btClear");
    }
    // Close stores the empty list (Number 0), which the editor built after it must show as empty.
    click(&cleared, "btClose");
    EXPECT_EQ(cleared.result(), QDialog::Accepted);
    // An emptied list stays empty on every later show.
    TfrmStatList later(StatListSection::Include);
    later.show();
    EXPECT_EQ(Child<QListWidget>(&later, "PickList1")->count(), 0);
}

class WizardTest : public ::testing::Test {
protected:
    WizardTest() {
        // Drives C, D and E map to folders in the test world.
        world.setDrives({{'C', "c"}, {'D', "d"}, {'E', "e"}});
        // The drive table never gives floppy letters; one put there is still not offered.
        std::vector<Drive> table = DriveTable::All();
        // A is placed first in the table so the check that no floppy drive is offered is not
        // passed by chance.
        table.insert(table.begin(), Drive{'A', world.makeFolder("a"), {}});
        DriveTable::Set(table);
        // The wizard preselects the current drive, so D (item 1) starts selected.
        DriveTable::SetCurrentLetter('D');
        wizard.show();
        drives = Child<QListWidget>(&wizard, "pckDrive");
        types = Child<QListWidget>(&wizard, "PickList1");
        lblOf = Child<QLabel>(&wizard, "lblOf");
        btOK = Child<QPushButton>(&wizard, "btOK");
    }
    // The current letter is set outside the fixture's world, so it goes back to C for later tests.
    ~WizardTest() override { DriveTable::SetCurrentLetter('C'); }
    QWidget* panel(const char* name) { return Child<QWidget>(&wizard, name); }
    // Reaches the type list by choosing a radio on Panel2 before leaving it.
    void toStep3(const char* radio) {
        click(&wizard, "btNext1");
        Child<QRadioButton>(&wizard, radio)->setChecked(true);
        click(&wizard, "btNext2");
    }
    test::TestWorld world;
    TfrmWhichDrive wizard;
    QListWidget* drives;
    QListWidget* types;
    QLabel* lblOf;
    QPushButton* btOK;
};

TEST_F(WizardTest, OffersNoFloppyDrivesAndPicksTheCurrentOne) {
    EXPECT_EQ(wizard.windowTitle(), "Which drives and file types?");
    ASSERT_EQ(drives->count(), 3);
    // Each item's text starts with its drive letter, and the items keep the order C, D, E.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(drives->item(i)->text().at(0), QChar("CDE"[i]));
    EXPECT_EQ(wizard.selectedDrives(), QStringList{drives->item(1)->text()});
    EXPECT_TRUE(panel("Panel1")->isVisible());
    EXPECT_FALSE(panel("Panel2")->isVisible());
    auto* next = Child<QPushButton>(&wizard, "btNext1");
    EXPECT_TRUE(next->isEnabled());
    // With no drive selected the first step cannot go on.
    Child<QAction>(&wizard, "pckDriveDeselectAll")->trigger();
    EXPECT_FALSE(next->isEnabled());
    Child<QAction>(&wizard, "pckDriveSelectAll")->trigger();
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(wizard.selectedDrives().size(), 3);
    // The Exclude list is loaded for "All files" at first.
    EXPECT_EQ(lblOf->text(), "0/3");
}

// The wizard offers the finders' "Search hidden folders" as it stands and
// changes it for them all.
TEST_F(WizardTest, HiddenFolderChoiceIsTheProgramSetting) {
    auto* hidden = Child<QCheckBox>(&wizard, "cbHidden");
    EXPECT_EQ(hidden->text(), "Search hidden folders");
    EXPECT_FALSE(hidden->isChecked());
    hidden->setChecked(true);
    // Toggling the box changes the program-wide setting at once, not when the wizard closes.
    EXPECT_TRUE(SearchHiddenFolders());
    hidden->setChecked(false);
    EXPECT_FALSE(SearchHiddenFolders());
}

TEST_F(WizardTest, AllFilesEndsTheWizardAtStepTwo) {
    click(&wizard, "btNext1");
    EXPECT_TRUE(panel("Panel2")->isVisible());
    click(&wizard, "btPrior2");
    EXPECT_TRUE(panel("Panel1")->isVisible());
    click(&wizard, "btNext1");
    // All files is the default choice, and it finishes the wizard from Panel2 with no third step.
    EXPECT_TRUE(Child<QRadioButton>(&wizard, "rbAll")->isChecked());
    click(&wizard, "btNext2");
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.typeChoice(), TypeChoice::AllFiles);
}

TEST_F(WizardTest, TypeStepNeedsATypeAndAddDeleteClearsThePicks) {
    // Written before reaching step 3 so the type list loads these rows, shown in stored order, not
    // sorted.
    WriteStatFilesToDisk({PatternRow("*.txt"), PatternRow("*.doc")}, StatListSection::Include);
    toStep3("rbInclude");
    EXPECT_TRUE(panel("Panel3")->isVisible());
    EXPECT_EQ(Child<QLabel>(&wizard, "lblSelect")->text(), "Selected file types only");
    EXPECT_EQ(ItemTexts(types), (QStringList{PatternRow("*.txt"), PatternRow("*.doc")}));
    EXPECT_EQ(lblOf->text(), "0/2");
    EXPECT_FALSE(btOK->isEnabled());
    // Picking one of the two rows enables OK and sets the label to 1/2.
    types->item(1)->setSelected(true);
    EXPECT_TRUE(btOK->isEnabled());
    EXPECT_EQ(lblOf->text(), "1/2");

    // The editor adds a row; back in the wizard every pick is gone.
    whenModalOpens<TfrmStatList>([](TfrmStatList* editor) {
        pickPatternsWhenAsked("pdf");
        click(editor, "btAdd");
        click(editor, "btClose");
    });
    click(&wizard, "btEdit");
    // The wizard reloads the stored list, which the editor saved sorted, and drops the earlier
    // pick.
    EXPECT_EQ(ItemTexts(types), (QStringList{PatternRow("*.doc"), PatternRow("*.pdf"),
                                         PatternRow("*.txt")}));
    EXPECT_EQ(lblOf->text(), "0/3");
    EXPECT_FALSE(btOK->isEnabled());

    // No drive chosen keeps OK disabled too.
    Child<QAction>(&wizard, "pckDriveDeselectAll")->trigger();
    // A type picked alone is not enough while no drive is selected.
    types->item(0)->setSelected(true);
    EXPECT_FALSE(btOK->isEnabled());
    // Drive C and the rows *.doc (0) and *.txt (2) are picked.
    drives->item(0)->setSelected(true);
    types->item(2)->setSelected(true);
    EXPECT_TRUE(btOK->isEnabled());
    click(btOK);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.typeChoice(), TypeChoice::IncludeTypes);
    // The picked rows come back in list order.
    EXPECT_EQ(wizard.selectedTypes(), (QStringList{PatternRow("*.doc"), PatternRow("*.txt")}));
    EXPECT_EQ(wizard.selectedDrives(), QStringList{drives->item(0)->text()});
}

TEST_F(WizardTest, ExceptChoiceUsesTheExcludeList) {
    WriteStatFilesToDisk({PatternRow("*.tmp")}, StatListSection::Exclude);
    toStep3("rbExclude");
    EXPECT_EQ(Child<QLabel>(&wizard, "lblSelect")->text(), "All file types except ...");
    EXPECT_EQ(ItemTexts(types), QStringList{PatternRow("*.tmp")});
    // Going back and forth keeps the Exclude choice and its list.
    click(&wizard, "btPrior3");
    EXPECT_TRUE(panel("Panel2")->isVisible());
    click(&wizard, "btNext2");
    // Selecting every row gives OK a type; drive D is still selected from the start.
    Child<QAction>(&wizard, "PickList1SelectAll")->trigger();
    click(btOK);
    EXPECT_EQ(wizard.typeChoice(), TypeChoice::ExcludeTypes);
}

} // namespace
} // namespace quillon
