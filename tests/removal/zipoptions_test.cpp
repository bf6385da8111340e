/*
 * Tests TfrmZipOptions, a modal dialog for choosing an archive folder and an archive comment,
 * against the ZipFile section of the main settings store. Each test opens the dialog with exec()
 * and drives it from a zero-delay timer that waits for the dialog to show, so each step runs
 * inside the dialog's own event loop. Closing the dialog, whether accepted or not, writes the
 * shown folder back to settings, and ArchiveFolderSetting reads that same Path.
 */
#include "platform/paths.h"
#include "removal/removal_ui.h"
#include "shell/launcher.h"
#include "shell/settings.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::click;

class ZipOptionsTest : public ::testing::Test {
  protected:
    // Closes any modal dialog that a failed step left open, so the next test does not start inside
    // it.
    ~ZipOptionsTest() override {
        while (QWidget* w = QApplication::activeModalWidget())
            w->close();
    }
    // Reads a key of the ZipFile section and returns <absent> when the key is missing, so an
    // unwritten key fails the comparisons.
    std::string stored(const char* key) const {
        return SettingsStore::Main().readString("ZipFile", key, "<absent>");
    }
    // Opens the dialog modally, runs `step` inside it and returns the result.
    int runDialog(TfrmZipOptions& dialog, std::function<void()> step) {
        // The timer fires once exec() has started its loop. step is copied into the lambda while
        // dialog is captured by reference, which holds because exec() blocks until the dialog
        // closes.
        QTimer::singleShot(0, [&dialog, step] {
            // Waits up to five seconds for the dialog to show, so each step acts on visible
            // widgets.
            if (!QTest::qWaitFor([&] { return dialog.isVisible(); }, 5000)) {
                ADD_FAILURE() << "options dialog did not open";
                return;
            }
            step();
        });
        // Returns the dialog's result code once a step closes it.
        return dialog.exec();
    }
    test::TestWorld world;
};

TEST_F(ZipOptionsTest, CaptionsAndFirstUseDefaults) {
    TfrmZipOptions dialog;
    const test::ZipOptionsUi ui(dialog);
    runDialog(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Archive Zip File Options");
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        for (const char* text :
             {"Archive Zip File options", "Store Zip Archive Files in this folder:",
              "Note: the zip folder can be on the network on a different machine!",
              "Comment to be inserted into Archive Zip file:",
              "Note: Comments make it much easier to identify archive zip files later."})
            EXPECT_TRUE(labels.contains(text)) << text;
        // The folder field can't be typed in; only the button beside it changes it.
        EXPECT_TRUE(ui.Edit1->isReadOnly());
        EXPECT_EQ(ui.Edit1->toolTip(), "Click on the button on the right to change");
        // Not the root of drive C ("/" is no place a user may write).
        EXPECT_EQ(ui.Edit1->text(), DisplayPath(DefaultBackupFolder()));
        EXPECT_EQ(ui.Edit2->text(), "");
        // Focus starts on the comment field.
        EXPECT_EQ(dialog.focusWidget(), ui.Edit2);
        EXPECT_EQ(ui.btOK->text(), "OK");
        EXPECT_TRUE(ui.btOK->isDefault());
        EXPECT_EQ(ui.btCancel->text(), "Cancel");
        // Escape rejects the dialog, which still writes the default folder to settings.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored("Path"), DefaultBackupFolder()) << "kept for the next run";
    EXPECT_EQ(ArchiveFolderSetting(), DefaultBackupFolder());
}

TEST_F(ZipOptionsTest, CommentStopsAtEightyCharacters) {
    TfrmZipOptions dialog;
    const test::ZipOptionsUi ui(dialog);
    // Typing 82 characters leaves exactly 80: the last two keystrokes are dropped.
    const QString eighty(80, QLatin1Char('x'));
    const int result = runDialog(dialog, [&] {
        QTest::keyClicks(ui.Edit2, eighty + "yz");
        EXPECT_EQ(ui.Edit2->text(), eighty);
        click(ui.btOK);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The accepted comment is both returned by ZipComment and stored.
    EXPECT_EQ(dialog.ZipComment(), eighty.toStdString());
    EXPECT_EQ(stored("Comment"), eighty.toStdString());
}

TEST_F(ZipOptionsTest, StoredValuesShowAndEveryCloseWritesThem) {
    const std::string old = world.makeFolder("old zips");
    // A folder name holding a byte that is not valid UTF-8 checks that the path is stored and
    // returned unchanged, byte for byte.
    const std::string chosen = world.makeFolder("new \xff zips");
    SettingsStore::Main().writeKeys("ZipFile", {{"Path", old}, {"Comment", "weekly"}});
    test::ScriptedDialogs dialogs;
    // The first folder chooser is cancelled and returns no folder, and the second returns chosen;
    // both must carry this title.
    dialogs.expectFolder("Location of archive zip files", std::nullopt)
        .expectFolder("Location of archive zip files", chosen);

    TfrmZipOptions dialog;
    const test::ZipOptionsUi ui(dialog);
    const int result = runDialog(dialog, [&] {
        EXPECT_EQ(ui.Edit1->text(), DisplayPath(old));
        EXPECT_EQ(ui.Edit2->text(), "weekly");
        click(ui.SpeedButton1); // chooser cancelled
        // A cancelled chooser leaves the shown folder as it was.
        EXPECT_EQ(ui.Edit1->text(), DisplayPath(old));
        click(ui.SpeedButton1);
        EXPECT_EQ(ui.Edit1->text(), DisplayPath(chosen));
        ui.Edit2->setText("before the upgrade");
        click(ui.btCancel);
    });
    // Cancel skips the archiving, not the settings: both are kept, as bytes.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(stored("Path"), chosen);
    EXPECT_EQ(stored("Comment"), "before the upgrade");
    EXPECT_EQ(ArchiveFolderSetting(), chosen) << "where the unzip window opens";
    // zipFolder returns the chosen bytes, not the displayed text.
    EXPECT_EQ(dialog.zipFolder(), chosen);
}

} // namespace
} // namespace quillon
