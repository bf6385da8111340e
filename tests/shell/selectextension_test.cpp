/*
 * Tests the extension picker in two layers: first the pure helpers that turn typed text into a
 * "*.ext" pattern and build or compare list rows, then the TfrmSelectExtension dialog through its
 * named child widgets. The fixture shows the dialog and looks up the edit, the list and the OK
 * button by object name. Each dialog test drives them with clicks, keys, accessibility actions or
 * direct calls and reads the answer from result(), multiSelect, selPattern, selDescription and
 * selectedRows(). An expected error message is declared through ScriptedDialogs so that the test
 * checks it.
 */
#include "platform/filetypes.h"
#include "shell/frmSelectExtension.h"
#include "shell/typepatterns.h"
#include "support/accessibility.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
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

TEST(TypePatterns, TypedTextBecomesOnePatternOrNothing) {
    struct Case {
        QString typed;
        QString pattern; // empty: no usable pattern
    };
    // Typed text is trimmed and gets a "*." prefix; it must be one dot-free segment with no path
    // separator or inner blank, not made only of wildcards, and at most 253 characters long, so
    // "a.b", "*.tar.gz" and "a*.doc" give no pattern.
    const Case cases[] = {
        {"doc", "*.doc"},
        {".doc", "*.doc"},
        {"*.doc", "*.doc"},
        {"  DOC ", "*.DOC"}, // case as typed, blanks dropped
        {"*.~*", "*.~*"},    // a family of extensions
        {".~*", "*.~*"},
        {"~*", "*.~*"},
        {"*.$$$", "*.$$$"},
        {"", ""},
        {"   ", ""},
        {"*", ""},
        {".*", ""},
        {"*.*", ""},
        {"*.", ""},
        {".", ""},
        {"*.??", ""}, // nothing but wildcards: nearly every file
        {"a.b", ""},
        {"*.tar.gz", ""},
        {"a*.doc", ""},
        {"x/y", ""},
        {"a b", ""},
        {"a\tb", ""},
        {"a\nb", ""},
        {QString(253, 'e'), "*." + QString(253, 'e')},
        {QString(254, 'e'), ""}, // no file name can end in it
        {QString(300, 'e'), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtensionPatternFromTyped(c.typed), c.pattern) << c.typed.toStdString();
        // Every pattern made from typed text must also pass the stored-pattern check, so the two
        // functions agree.
        if (!c.pattern.isEmpty()) {
            EXPECT_TRUE(IsExtensionPattern(c.pattern));
        }
    }
    // A stored pattern is usable only in the form the picker gives.
    for (const char* bad : {"tmp", ".tmp", " *.tmp", "*.tmp ", "*.", "*.*", "**.tmp", "*.a.b"})
        EXPECT_FALSE(IsExtensionPattern(bad)) << bad;
}

TEST(TypePatterns, RowsCarryTheDescriptionAndCompareWithoutCase) {
    // A row is the pattern, a tab and the file type's description, which is empty for a wildcard
    // family; RowPattern takes the part before the tab and returns a text without a tab as it is.
    const QString row = PatternRow("*.tmp");
    EXPECT_EQ(row, "*.tmp\t" + FileTypeName(".tmp"));
    EXPECT_EQ(RowPattern(row), "*.tmp");
    EXPECT_EQ(RowPattern("*.xyz"), "*.xyz");
    EXPECT_EQ(PatternRow("*.~*"), "*.~*\t") << "a family of extensions has no single type";
    EXPECT_TRUE(IsWildcardPattern("*.~*"));
    EXPECT_TRUE(IsWildcardPattern("*.b?k"));
    EXPECT_FALSE(IsWildcardPattern("*.bak"));
    EXPECT_EQ(PatternExtension("*.TMP"), ".TMP");

    // Rows are compared whole and without regard to case, description included: a second row
    // differing only in case is refused, while the same pattern with another description is added.
    // The last SameRow shows that a trailing empty description still makes two rows differ.
    QStringList rows;
    EXPECT_TRUE(AddRowOnce(rows, "*.tmp\tTMP File"));
    EXPECT_FALSE(AddRowOnce(rows, "*.TMP\ttmp file")) << "equal but for case";
    EXPECT_TRUE(AddRowOnce(rows, "*.tmp\tOther description"));
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(SameRow("*.Bak\tX", "*.bAK\tx"));
    EXPECT_FALSE(SameRow("*.bak", "*.bak\t"));
}

// Each test gets a freshly shown picker, and its children are found by the object names the dialog
// gives them.
class PickerTest : public ::testing::Test {
protected:
    PickerTest() {
        picker.show();
        edit = Child<QLineEdit>(&picker, "Edit1");
        list = Child<QListWidget>(&picker, "lBox");
        ok = Child<QPushButton>(&picker, "BitBtn1");
    }
    // The position of a pattern among the registered patterns, which is its list row because the
    // first test checks the list follows that order; -1 when the pattern is not registered, which
    // the ASSERT_GE guards catch.
    int rowOf(const QString& pattern) const {
        const QStringList patterns = RegisteredExtensionPatterns();
        return static_cast<int>(patterns.indexOf(pattern));
    }

    TfrmSelectExtension picker;
    QLineEdit* edit;
    QListWidget* list;
    QPushButton* ok;
};

TEST_F(PickerTest, ShowsTheRegisteredTypesWithTheFirstPatternTyped) {
    EXPECT_EQ(picker.windowTitle(), "Select a file extension");
    EXPECT_EQ(Child<QLabel>(&picker, "lbPrompt")->text(),
              "Type in a new file extension or select one or many from the list below:");
    EXPECT_EQ(Child<QLabel>(&picker, "lbHint")->text(),
              "Hint: Drag mouse or use ctrl-click to select multiple file extensions.");
    EXPECT_EQ(list->toolTip(), "Double click to select, Ctrl-click to select more than one");
    // The edit caps typing at 6 characters, far below the 253 the pattern helper accepts.
    EXPECT_EQ(edit->maxLength(), 6);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(Child<QPushButton>(&picker, "BitBtn2")->text(), "Cancel");

    const QStringList patterns = RegisteredExtensionPatterns();
    ASSERT_GT(patterns.size(), 10);
    // The list must mirror the registered patterns row for row, with the catch-all "*.*" left out,
    // and the first pattern must be prefilled in the focused edit.
    ASSERT_EQ(list->count(), patterns.size());
    EXPECT_FALSE(patterns.contains("*.*"));
    for (int i = 0; i < list->count(); ++i)
        ASSERT_EQ(list->item(i)->text(), PatternRow(patterns.at(i)));
    EXPECT_EQ(edit->text(), patterns.first());
    EXPECT_EQ(picker.focusWidget(), edit);
}

TEST_F(PickerTest, TypedTextIsAnsweredAsAPattern) {
    struct Case {
        QString typed, pattern;
    };
    // Each case uses a dialog of its own so that no earlier answer lingers; text that yields no
    // pattern is still accepted, with an empty pattern and no description.
    for (const Case& c : {Case{"doc", "*.doc"}, Case{".doc", "*.doc"}, Case{"*.doc", "*.doc"},
                          Case{"*.*", ""}, Case{".*", ""}, Case{"*", ""}, Case{"", ""}}) {
        TfrmSelectExtension p;
        p.show();
        Child<QLineEdit>(&p, "Edit1")->setText(c.typed);
        click(&p, "BitBtn1");
        EXPECT_EQ(p.result(), QDialog::Accepted) << c.typed.toStdString();
        EXPECT_FALSE(p.multiSelect);
        EXPECT_EQ(p.selPattern, c.pattern) << c.typed.toStdString();
        // Only "doc" patterns occur, so FileTypeName(".doc") is the only description needed.
        EXPECT_EQ(p.selDescription, c.pattern.isEmpty() ? QString() : FileTypeName(".doc"));
    }
}

TEST_F(PickerTest, TextThatIsNoExtensionIsRefusedAndTheWindowStaysOpen) {
    // Three dot-separated parts cannot form a pattern, so OK shows the error, keeps the dialog
    // open and gives no answer; the same dialog then accepts valid text.
    edit->setText("a.b.c");
    {
        // The scripted dialogs live only for this block, so only the refused click expects a
        // message.
        test::ScriptedDialogs dialogs;
        dialogs.expectMessage(MessageKind::Error,
                              "\"a.b.c\" is not a file extension.  Type one such as doc, .doc or "
                              "*.doc.");
        click(ok);
    }
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(picker.selPattern.isEmpty());
    edit->setText("bak");
    click(ok);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.selPattern, "*.bak");
}

// A single click copies the row's pattern into the edit; a double click on the same row accepts,
// closes the dialog and answers that pattern with its description.
TEST_F(PickerTest, ClickingARowTypesItsPatternAndDoubleClickAnswersIt) {
    const int txt = rowOf("*.txt");
    ASSERT_GE(txt, 0);
    test::clickItem(list, list->item(txt));
    EXPECT_EQ(edit->text(), "*.txt");
    QListWidgetItem* item = list->item(txt);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.selPattern, "*.txt");
    EXPECT_EQ(picker.selDescription, FileTypeName(".txt"));
}

// A row chosen without a click types its pattern too: from the keyboard or
// by a screen reader's action. Focus alone moving into the list keeps what
// was typed.
TEST_F(PickerTest, ARowChosenWithoutAClickTypesItsPattern) {
    const QStringList patterns = RegisteredExtensionPatterns();
    const int txt = rowOf("*.txt");
    ASSERT_GE(txt, 0);
    ASSERT_LT(txt + 1, patterns.size());
    edit->setText("doc");
    list->setFocus();
    EXPECT_EQ(edit->text(), "doc");
    test::ToggleRowAccessibly(list, txt);
    EXPECT_TRUE(list->item(txt)->isSelected());
    EXPECT_EQ(edit->text(), "*.txt");
    // Setting the current row first makes the Down key move to the next row, whose pattern then
    // replaces the text in the edit.
    list->setCurrentRow(txt);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(edit->text(), patterns.at(txt + 1));
}

TEST_F(PickerTest, SeveralRowsAreAnsweredAsRowsInListOrder) {
    // Ctrl-click adds a second row; the answer is the selected rows in list order, here *.bak
    // before *.txt although it was clicked second, with no single pattern.
    const int txt = rowOf("*.txt"), bak = rowOf("*.bak");
    ASSERT_GE(txt, 0);
    ASSERT_GE(bak, 0);
    test::clickItem(list, list->item(txt));
    test::clickItem(list, list->item(bak), Qt::ControlModifier);
    ASSERT_EQ(list->selectedItems().size(), 2);
    // A double click with several rows picked takes the answer but leaves the
    // window open; OK closes it.
    picker.lBoxDblClick();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(picker.multiSelect);
    click(ok);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_TRUE(picker.multiSelect);
    EXPECT_TRUE(picker.selPattern.isEmpty());
    EXPECT_EQ(picker.selectedRows(), (QStringList{PatternRow("*.bak"), PatternRow("*.txt")}));
}

// Cancel rejects the dialog and leaves selPattern empty even though text was typed.
TEST_F(PickerTest, CancelAnswersNothing) {
    edit->setText("doc");
    click(&picker, "BitBtn2");
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_TRUE(picker.selPattern.isEmpty());
}

} // namespace
} // namespace quillon
