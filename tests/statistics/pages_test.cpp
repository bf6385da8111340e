// The pages on their own, over tallies made for the case.
#include "shell/launcher.h"
#include "statistics/agepages.h"
#include "statistics/attrtimepages.h"
#include "statistics/charts.h"
#include "statistics/frmStatistics.h"
#include "statistics/overhangpage.h"
#include "statistics/tools.h"
#include "shell/palettecolours.h"
#include "support/dark_palette.h"
#include "support/ui.h"
#include "support/world.h"
#include <QAbstractAxis>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::Child;
using test::click;

// Three files of 1 MB, modified over four years ago.
StatTallies ThreeOldFiles() {
    // 3 * 1048576 bytes is 3 MB, which is the value the chart shows for bar 9.
    StatTallies t;
    t.ageModifyCount[9] = 3;
    t.ageModifyBytes[9] = 3 * 1048576;
    return t;
}

// The single class at index 9 gets all of the size, so its mark is 100 %, and the other nine bars
// are still drawn at zero.
TEST(StatPages, AnAgeChartOfOneClassHasTenBars) {
    const StatTallies t = ThreeOldFiles();
    DatePage page(DateKind::Modified, t);
    page.show();
    page.refresh();
    const auto& bars = page.bars()->bars();
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_EQ(bars[0].label, "Not recorded");
    EXPECT_EQ(bars[1].label, "<= 7 days");
    EXPECT_DOUBLE_EQ(bars[9].value, 3.0); // MB
    for (int a = 0; a < 9; ++a) EXPECT_EQ(bars[static_cast<size_t>(a)].value, 0.0) << a;
    EXPECT_EQ(bars[9].mark, "100 %");
    EXPECT_EQ(bars[9].colour, QColor(0, 0xFF, 0xFF)); // palette entry 10
    EXPECT_EQ(page.bars()->chart()->title(), "Modified Date (file sizes in MB)");
    // The chart draws its texts as rich text: "<=" must arrive as text.
    const auto axes = page.bars()->chart()->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    // The axis gets the escaped form of the label.
    EXPECT_EQ(static_cast<QBarCategoryAxis*>(axes.first())->at(1), "&lt;= 7 days");

    // rgModify2 switches the chart to file counts, which is also 3 here.
    click(&page, "rgModify2");
    EXPECT_EQ(page.bars()->chart()->title(), "Modified Date (Number of files)");
    EXPECT_DOUBLE_EQ(page.bars()->bars()[9].value, 3.0);
    // rgModify0 swaps the chart for the grid, which shows the count 3 in column 2.
    click(&page, "rgModify0");
    EXPECT_TRUE(Child<QTableWidget>(&page, "gridModify")->isVisible());
    EXPECT_FALSE(Child<QWidget>(&page, "chartModify")->isVisible());
    EXPECT_EQ(Child<QTableWidget>(&page, "gridModify")->item(0, 2)->text(), "3");
}

// A chart takes the colours of its page's palette, and a dark one lifts the
// bars' colours off the window; a light palette gives the designed colours back.
TEST(StatPages, ChartsTakeTheirColoursFromThePalette) {
    const StatTallies t = ThreeOldFiles();
    DatePage page(DateKind::Modified, t);
    page.show();
    page.refresh();
    QChart* chart = page.bars()->chart();
    // Reads the colour the series draws with, which can differ from the colour stored on the bar.
    const auto topBar = [chart] {
        const auto* bars = qobject_cast<QHorizontalStackedBarSeries*>(chart->series().first());
        return bars->barSets().first()->color(); // the set of the top bar comes first
    };
    const QColor designed(0, 0xFF, 0xFF);
    EXPECT_EQ(topBar(), designed);

    const QPalette dark = test::DarkPalette();
    page.setPalette(dark);
    const QColor text = dark.color(QPalette::WindowText);
    EXPECT_EQ(chart->backgroundBrush().color(), dark.color(QPalette::Base));
    EXPECT_EQ(chart->titleBrush().color(), text);
    for (QAbstractAxis* axis : chart->axes()) EXPECT_EQ(axis->labelsColor(), text);
    // 4.5 is the least contrast allowed between the chart's text and its background.
    EXPECT_GE(ContrastRatio(text, chart->backgroundBrush().color()), 4.5);
    EXPECT_EQ(topBar(), OnWindow(designed, dark));
    EXPECT_NE(topBar(), designed);
    // The dark palette changes only what is drawn; the bar keeps its designed colour.
    EXPECT_EQ(page.bars()->bars()[9].colour, designed) << "the bar keeps its designed colour";

    // A default palette restores the designed colour as drawn.
    page.setPalette(QPalette());
    EXPECT_EQ(topBar(), designed);
}

TEST(StatPages, SizeChartTitlesAndBars) {
    StatTallies t;
    // Bytes are 524288 (0.5 MB) and 1572864 (1.5 MB), so the size marks are 25 % and 75 % of 2 MB,
    // while the counts 4 and 1 give 80 % in count mode.
    t.sizeCount[1] = 4;
    t.sizeBytes[1] = 524288;
    t.sizeCount[12] = 1;
    t.sizeBytes[12] = 1572864;
    SizesPage page(t);
    page.show();
    page.doFileSizes();
    EXPECT_EQ(page.bars()->chart()->title(), "File Sizes in MB");
    const auto& bars = page.bars()->bars();
    ASSERT_EQ(bars.size(), 12u);
    EXPECT_EQ(bars[0].label, "0 - 16K");
    EXPECT_DOUBLE_EQ(bars[0].value, 0.5);
    EXPECT_EQ(bars[0].mark, "25 %");
    EXPECT_EQ(bars[11].mark, "75 %");
    // The legend joins the label and the value with two spaces.
    EXPECT_EQ(bars[0].legend, "0 - 16K  0.5");
    click(&page, "rgSize2");
    EXPECT_EQ(page.bars()->chart()->title(), "Number of Files");
    EXPECT_EQ(page.bars()->bars()[0].mark, "80 %");
}

TEST(StatPages, CombinedChartHasTheThreeDates) {
    StatTallies t;
    t.ageAccessCount[2] = 5;
    t.ageCreateCount[0] = 7;
    t.ageModifyBytes[9] = 2 * 1048576;
    t.ageModifyCount[9] = 2;
    CombinedPage page(t);
    page.show();
    page.refresh();
    // By size, Modified class 9 holds 2 MB; rbCombine2 switches every series to counts.
    EXPECT_EQ(page.barValues("Modified")[9], 2.0); // MB
    click(&page, "rbCombine2");
    EXPECT_EQ(page.barValues("Accessed")[2], 5.0);
    EXPECT_EQ(page.barValues("Created")[0], 7.0);
    EXPECT_EQ(page.barValues("Modified")[9], 2.0);
    EXPECT_EQ(page.choice(), ChartChoice::ByCount);
}

TEST(StatPages, AttributeBarsOnlyWhenThereIsAnything) {
    StatTallies t;
    t.nReadOnly = 3;
    t.szReadOnly = 300;
    t.nSystem = 1;
    t.szSystem = 100;
    AttributePage page(t);
    page.show();
    page.doFileAttrs();
    const auto& counts = page.countBars()->bars();
    // Read-only 3 and system 1 of 4 counted files give 25 % for system and 75 % for read-only.
    ASSERT_EQ(counts.size(), 4u);
    // From the bottom: archive, system, hidden, read-only.
    EXPECT_EQ(counts[0].label, "Archive");
    EXPECT_EQ(counts[1].mark, "25 %");
    EXPECT_EQ(counts[3].mark, "75 %");
    EXPECT_EQ(page.sizeBars()->bars()[3].colour, QColor(0, 0, 0xFF));
    EXPECT_EQ(counts[3].colour, QColor(0xFF, 0, 0));

    // A later run with no attribute at all shows no bars rather than these.
    t.clearVariables();
    page.doFileAttrs();
    EXPECT_TRUE(page.countBars()->bars().empty());
    EXPECT_TRUE(page.sizeBars()->bars().empty());
    EXPECT_EQ(Child<QLabel>(&page, "lblNReadOnly")->text(), "0");
}

TEST(StatPages, TimeChartHidesAnEmptyAccessLine) {
    StatTallies t;
    t.hourModified[29] = 4;
    TimePage page(t);
    page.show();
    page.doFileTimes();
    EXPECT_EQ(page.series("Modified time")->at(29).y(), 4.0);
    // The access line is hidden while it is all zero and comes back once any hour has a count.
    EXPECT_FALSE(page.series("Access Time")->isVisible());
    t.hourAccessed[3] = 1;
    page.doFileTimes();
    EXPECT_TRUE(page.series("Access Time")->isVisible());
    // The depth bar thickens the lines.
    const int thin = page.lineWidth();
    // The scroll bar sets the line depth; a larger value gives wider lines.
    Child<QScrollBar>(&page, "sbTime")->setValue(70);
    EXPECT_GT(page.lineWidth(), thin);
}

TEST(StatPages, OverhangArrowOrTheNotApplicablePanel) {
    StatTallies t;
    CollectRules rules;
    rules.overhang = true;
    FileFacts facts;
    facts.size = 5000;
    // Tallies one 5000-byte file with overhang counting on.
    t.crunchNumbers("a", facts, rules);
    OverhangPage page(t);
    page.resize(700, 500);
    page.show();
    auto* panel = Child<QLabel>(&page, "pnlCluster");
    auto* arrow = Child<QWidget>(&page, "imArrow");
    EXPECT_TRUE(panel->isVisible()) << "covers the page until a result";

    // One 32768-byte cluster holds the file, leaving 32768 - 5000 = 27768 bytes of overhang.
    ASSERT_TRUE(page.doOverHang(32768));
    QApplication::processEvents();
    EXPECT_EQ(page.arrowRow(), 3);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_LE(std::abs(arrow->geometry().center().y() -
                       Child<QWidget>(&page, "lblCSize4")->geometry().center().y()), 2);
    EXPECT_EQ(Child<QLabel>(&page, "lblOver4")->text(), "27,768");
    EXPECT_EQ(Child<QLabel>(&page, "lblLbl")->text(), "Actual space used 32 KB");
    const auto& bars = page.bars()->bars();
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_EQ(bars[4].label, "4K"); // top row
    // 4 KiB clusters use 8192 bytes for the file; 3192 of them are overhang, which is 39 %.
    EXPECT_EQ(bars[4].mark, "39 %");

    // 2 KiB clusters: none of the five. The figures stay beneath the panel.
    ASSERT_TRUE(page.doOverHang(2048));
    EXPECT_EQ(page.arrowRow(), std::nullopt);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->text(), "Cluster overhang analysis is not applicable to this drive.");
    EXPECT_EQ(panel->geometry(), page.rect());
    EXPECT_EQ(Child<QLabel>(&page, "lblOver1")->text(), "3,192");

    StatTallies none;
    OverhangPage empty(none);
    // With no files tallied there is nothing to analyse, so doOverHang returns false.
    EXPECT_FALSE(empty.doOverHang(4096));
}

TEST(StatPages, TheLaunchersButtonShowsTheOneWindow) {
    test::TestWorld world;
    ClearToolsForTesting();
    RegisterStatisticsTools({});
    auto launcher = std::make_unique<QWidget>();
    ASSERT_TRUE(OpenTool("btStatistic", launcher.get()));
    TfrmStatistics& window = StatisticsWindow();
    EXPECT_TRUE(window.isVisible());
    window.close();
    ASSERT_TRUE(OpenTool("btStatistic", launcher.get()));
    // Opening the tool again reuses the same window instead of making a new one.
    EXPECT_EQ(&StatisticsWindow(), &window);
    EXPECT_TRUE(window.isVisible());
    // The window does not keep the program alive once the launcher is gone.
    launcher.reset();
    EXPECT_FALSE(window.isVisible());
    ClearToolsForTesting();
}

} // namespace
} // namespace quillon
