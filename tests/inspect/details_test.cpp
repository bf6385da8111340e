/*
 * Tests the file details window and the text helpers it uses. ClusterText and AttributeWords are
 * checked on their own against tables of inputs. The fixture builds a TfrmDetails for a path,
 * shows it and checks its labels, picture, profile memo and print output. A fixed clock pins the
 * current time so relative dates such as "Yesterday" stay stable, and the destructor undoes the
 * open-URL handler and printer chooser that tests replace.
 */
#include "inspect/filetexts.h"
#include "inspect/frmDetails.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/filefacts.h"
#include "shell/printing.h"
#include "support/scripted_dialogs.h"
#include "support/ui.h"
#include "support/world.h"
#include <QImage>
#include <QLocale>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quillon {
namespace {

using test::click;

class DetailsTest : public ::testing::Test {
protected:
    ~DetailsTest() override {
        SetOpenUrlHandlerForTesting(nullptr);
        Printing::chooser = nullptr;
    }
    std::unique_ptr<TfrmDetails> show(const std::string& path) {
        auto window = std::make_unique<TfrmDetails>();
        window->FileName = path;
        window->show();
        return window;
    }
    test::TestWorld world;
    // Noon on the day the print test dates its file, so that file reads "Today" and the printed
    // time is 12:00:00.
    test::FixedClock clock{EncodeDateTime(2026, 12, 10, 12)};
};

TEST(ClusterText, CountsClustersRoundedUp) {
    const struct {
        int64_t size, cluster;
        const char* text;
    } cases[] = {
        {0, 4096, "Cluster size: 4,096  Clusters used : 0"},
        {1, 4096, "Cluster size: 4,096  Clusters used : 1"},
        {4096, 4096, "Cluster size: 4,096  Clusters used : 1"},
        {4097, 4096, "Cluster size: 4,096  Clusters used : 2"},
        {5000000000, 65536, "Cluster size: 65,536  Clusters used : 76,294"},
        {5000, 0, "Cluster size: not known"},
    };
    // Clusters used is size over cluster size, rounded up: 4097 bytes at 4096 need 2, 0 bytes need
    // 0, and 5,000,000,000 over 65,536 is 76,293.9, which gives 76,294. A zero cluster size gives
    // "not known" instead of a count.
    for (const auto& c : cases) EXPECT_EQ(ClusterText(c.size, c.cluster), c.text) << c.size;
}

TEST(AttributeWords, FollowTheFixedOrder) {
    // Each set flag adds a space and its word. An empty mask gives an empty string, and the words
    // come in a fixed order, not in the order the flags are or-ed.
    EXPECT_EQ(AttributeWords(0), "");
    EXPECT_EQ(AttributeWords(faHidden | faArchive), " Hidden Archive");
    EXPECT_EQ(AttributeWords(faDirectory | faReadOnly | faSysFile),
              " ReadOnly System Directory");
}

TEST_F(DetailsTest, TextFileShowsItsFactsWithoutAProfile) {
    // Mode 0444 makes the file read-only, the only attribute word expected. 1234 bytes fit in one
    // cluster.
    const std::string path = world.makeFile("c/notes.txt", 1234, EncodeDateTime(2026, 12, 3, 9),
                                            EncodeDateTime(2026, 12, 9, 9), 0444);
    auto w = show(path);
    EXPECT_EQ(w->windowTitle(), "File Details");
    EXPECT_EQ(w->lblFileName->text(), QString::fromStdString(path));
    EXPECT_EQ(w->lblFileType->text(), "plain text document");
    EXPECT_EQ(w->lblSizeBytes->text(), "1,234 bytes");
    EXPECT_TRUE(w->lblSizeK->text().endsWith("Clusters used : 1")) << w->lblSizeK->text().toStdString();
    EXPECT_EQ(w->lblModify->text(), "12/3/26  Last week");
    EXPECT_EQ(w->lblAccess->text(), "12/9/26  Yesterday");
    EXPECT_EQ(w->lblAttributes->text(), " ReadOnly");
    // A plain text file has no profile, so the memo stays hidden.
    EXPECT_FALSE(w->Memo1->isVisible());
    EXPECT_FALSE(w->Image1->pixmap().isNull());

    // The same window with a profile is taller: the text file's closes up.
    TfrmDetails tall;
    tall.show();
    EXPECT_LT(w->height(), tall.height());
}

TEST_F(DetailsTest, ExecutableShowsAndPrintsItsProfile) {
    // The fixture executable carries version data, which fills the memo with 11 lines.
    const std::string exe = std::string(QUILLON_FIXTURES) + "/pe/tiny64.exe";
    auto w = show(exe);
    EXPECT_TRUE(w->Memo1->isVisible());
    const QStringList memo = w->Memo1->toPlainText().split('\n');
    ASSERT_EQ(memo.size(), 11);
    EXPECT_EQ(memo[4], QString::fromUtf8("Copyright: \t\t\u00A9 2024 Quillon Test Works"));
    const QStringList printed = w->printLines();
    // Printing gives the 12 detail lines followed by the memo lines unchanged.
    ASSERT_EQ(printed.size(), 12 + 11);
    EXPECT_EQ(printed.mid(12), memo);
}

TEST_F(DetailsTest, WithoutAnIconThemeFoldersAndFilesGetQtsOwnPictures) {
    const QString theme = QIcon::themeName();
    // A theme that does not exist makes icon lookups fall back to the style's standard pixmaps.
    // The old theme is restored at the end.
    QIcon::setThemeName("no-such-theme-here");
    // Both sides are converted to ARGB32 images, so the same picture compares equal whatever
    // pixmap format it came in.
    const auto picture = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
    const auto standard = [&](QStyle::StandardPixmap which) {
        return picture(QApplication::style()->standardIcon(which).pixmap(32, 32));
    };
    {
        // A leading dot makes the folder Hidden.
        auto w = show(world.makeFolder("c/.cache"));
        EXPECT_EQ(w->lblAttributes->text(), " Hidden Directory");
        EXPECT_EQ(picture(w->Image1->pixmap()), standard(QStyle::SP_DirIcon));
    }
    {
        auto w = show(world.makeFile("c/notes.qqzzx", 10)); // a type no theme knows
        EXPECT_FALSE(w->Image1->pixmap().isNull());
        EXPECT_EQ(picture(w->Image1->pixmap()), standard(QStyle::SP_FileIcon));
    }
    QIcon::setThemeName(theme);
}

TEST_F(DetailsTest, VanishedFileLeavesTheWindowEmpty) {
    // The path is never created, so every label stays blank.
    auto w = show(world.path("c/gone.txt"));
    EXPECT_TRUE(w->lblFileName->text().isEmpty());
    EXPECT_TRUE(w->lblSizeBytes->text().isEmpty());
}

TEST_F(DetailsTest, OpenFailureIsReported) {
    const std::string path = world.makeFile("c/a.doc", 10);
    auto w = show(path);
    // The handler reports failure, so pressing Launch must raise the scripted error message.
    SetOpenUrlHandlerForTesting([](const QUrl&) { return false; });
    test::ScriptedDialogs dialogs;
    dialogs.expectMessage(MessageKind::Error, "Couldn't open " + QString::fromStdString(path));
    click(w->btLaunch);
}

TEST_F(DetailsTest, PrintsTheDetailLines) {
    const std::string path = world.makeFile("c/r.txt", 5, EncodeDateTime(2026, 12, 10, 8),
                                            EncodeDateTime(2026, 12, 10, 8));
    auto w = show(path);
    const QStringList lines = w->printLines();
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Name of file : \t" + QString::fromStdString(path));
    EXPECT_EQ(lines[2], " ");
    EXPECT_EQ(lines[3], "Size of file : \t5 bytes");
    EXPECT_EQ(lines[4], QString(15, ' ') + "\t" + w->lblSizeK->text());
    EXPECT_EQ(lines[7], "Modification date : \t12/10/26  Today");
    EXPECT_EQ(lines[10], "Attributes : \t");

    // The report indents each line by three spaces. It starts with the title, a "Printed" line
    // from the fixed clock and a blank line, and the detail lines begin at index 4.
    const QStringList report = PrintLinesReport(lines, "File details of x");
    EXPECT_EQ(report[0], "   File details of x");
    EXPECT_EQ(report[1], "   Printed : 12/10/26  " +
                             QLocale().toString(QTime(12, 0, 0), QLocale::LongFormat));
    EXPECT_EQ(report[2], "");
    EXPECT_EQ(report[4], "   " + lines[0]);

    const std::string pdf = world.path("details.pdf");
    bool confirm = false;
    // The chooser replaces the print dialog, sends output to a PDF file and returns confirm. A
    // false return cancels, so the first click writes nothing.
    Printing::chooser = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return confirm;
    };
    click(w->btPrint);
    EXPECT_FALSE(world.readFile(pdf).size());
    confirm = true;
    click(w->btPrint);
    EXPECT_EQ(world.readFile(pdf).substr(0, 4), "%PDF");
}

} // namespace
} // namespace quillon
