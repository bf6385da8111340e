#include "shell/sizetext.h"
#include "support/default_locale.h"
#include "support/world.h"
#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {
namespace {

using test::DefaultLocale;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Every size as a cell and in a sentence: raw bytes exactly as the lists have
// always shown them, readable in kB, MB and GB of 1,024 in the locale's words
// and digits.
TEST(SizeText, BytesOrReadableInTheUsersLocale) {
    const struct Case {
        int64_t bytes;
        const char* rawEnglish;
        const char* readableEnglish;
        const char* rawGerman;
        const char* readableGerman;
    } cases[] = {
        {0, "0", "0 bytes", "0", "0 Bytes"},
        {1023, "1,023", "1,023 bytes", "1.023", "1.023 Bytes"},
        {1024, "1,024", "1.00 kB", "1.024", "1,00 kB"},
        {1536, "1,536", "1.50 kB", "1.536", "1,50 kB"},
        // Just below a unit rounds up to it rather than to "1,024.00 kB".
        {1048575, "1,048,575", "1.00 MB", "1.048.575", "1,00 MB"},
        {1048570, "1,048,570", "1,023.99 kB", "1.048.570", "1.023,99 kB"},
        {5368709120, "5,368,709,120", "5.00 GB", "5.368.709.120", "5,00 GB"},
        {1099511627776, "1,099,511,627,776", "1.00 TB", "1.099.511.627.776", "1,00 TB"},
    };
    for (const Case& c : cases) {
        {
            const DefaultLocale english(kEnglish);
            EXPECT_EQ(SizeText(c.bytes, SizeUnits::Bytes).toStdString(), c.rawEnglish);
            EXPECT_EQ(SizePhrase(c.bytes, SizeUnits::Bytes).toStdString(),
                      std::string(c.rawEnglish) + " bytes");
            EXPECT_EQ(SizeText(c.bytes, SizeUnits::Readable).toStdString(), c.readableEnglish);
            EXPECT_EQ(SizePhrase(c.bytes, SizeUnits::Readable).toStdString(), c.readableEnglish);
        }
        const DefaultLocale german(kGerman);
        EXPECT_EQ(SizeText(c.bytes, SizeUnits::Bytes).toStdString(), c.rawGerman);
        EXPECT_EQ(SizeText(c.bytes, SizeUnits::Readable).toStdString(), c.readableGerman);
    }
}

TEST(SizeText, TheWidestSampleIsAsLongAsAnyTextItStandsFor) {
    const DefaultLocale english(kEnglish);
    EXPECT_EQ(WidestSizeSample(999'999'999'999, SizeUnits::Bytes), "999,999,999,999");
    const QString widest = WidestSizeSample(999'999'999'999, SizeUnits::Readable);
    for (int64_t bytes : {int64_t{1023}, int64_t{1048575}, int64_t{999'999'999'999},
                          int64_t{1073741823}, int64_t{1125899906842623}})
        EXPECT_GE(widest.size(), SizeText(bytes, SizeUnits::Readable).size()) << bytes;
}

// The menu item stores the choice and tells every window; the tick shows the
// setting as it stands when the menu opens.
TEST(SizeText, TheMenuItemStoresTheChoiceAndTellsEveryWidget) {
    test::TestWorld world;
    EXPECT_EQ(SizeUnitsSetting(), SizeUnits::Bytes);

    QWidget window;
    QMenu menu(&window);
    QAction* item = AddReadableSizesItem(&menu);
    EXPECT_EQ(item->text(), "Show sizes in &kB, MB and GB");
    QWidget other;
    std::vector<SizeUnits> told;
    FollowSizeUnits(&other, [&](SizeUnits units) { told.push_back(units); });

    item->trigger();
    EXPECT_EQ(SizeUnitsSetting(), SizeUnits::Readable);
    item->trigger();
    EXPECT_EQ(SizeUnitsSetting(), SizeUnits::Bytes);
    EXPECT_EQ(told, (std::vector<SizeUnits>{SizeUnits::Readable, SizeUnits::Bytes}));

    SetSizeUnitsSetting(SizeUnits::Readable);
    emit menu.aboutToShow();
    EXPECT_TRUE(item->isChecked());
}

} // namespace
} // namespace quillon
