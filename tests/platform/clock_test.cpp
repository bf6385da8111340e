#include "platform/clock.h"
#include "support/world.h"
#include <QLocale>
#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(Clock, DayCountsStartAt30December1899) {
    EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDateTime(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDateTime(1970, 1, 1, 18), 25569.75);
    EXPECT_EQ(EncodeDateTime(1965, 2, 30), kNoDate) << "an impossible date";
    int y, m, d;
    DecodeDate(EncodeDateTime(2026, 12, 9, 23, 59, 59), y, m, d);
    EXPECT_EQ(std::make_tuple(y, m, d), std::make_tuple(2026, 12, 9));
    DecodeDate(EncodeDateTime(1950, 6, 1), y, m, d); // before the FAT epoch: an ordinary date
    EXPECT_EQ(std::make_tuple(y, m, d), std::make_tuple(1950, 6, 1));
    EXPECT_EQ(DayOfWeek(EncodeDateTime(2026, 12, 6)), 1); // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDateTime(2026, 12, 9, 12)), 4);
    EXPECT_EQ(DayOfWeek(EncodeDateTime(2026, 12, 12)), 7);
}

TEST(Clock, ConvertsBothWaysAndCanBeFixed) {
    const DateTime t = EncodeDateTime(2024, 2, 29, 13, 45, 30.5);
    EXPECT_NEAR(FromQDateTime(ToQDateTime(t)), t, 1e-8);
    // File times agree with Qt's own local-time conversion, summer and winter,
    // before 1970 too.
    for (int64_t t : {int64_t{1700000000}, int64_t{1719835200}, int64_t{0}, int64_t{-315619200},
                      int64_t{1711846799}, int64_t{1711846800}}) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(t);
        EXPECT_NEAR(FromUnixTime(t, 250000000), FromQDateTime(local) + 0.25 / 86400, 1e-8) << t;
    }
    {
        test::FixedClock fixed(t);
        EXPECT_EQ(Now(), t);
    }
    EXPECT_GT(Now(), EncodeDateTime(2025, 1, 1));
}

TEST(Clock, TextsAreThoseQtWritesForTheLocalTime) {
    // The short text is written without a look-up of the zone's rules; it must
    // read as Qt writes the local time, and the ISO text carry its offset.
    // Times as the file system gives them, half an hour before and after the
    // clock changes in Europe in 2026 (TZ=Europe/Berlin shows the offsets).
    const DateTime cases[] = {
        EncodeDateTime(2026, 5, 25, 14, 3, 7), EncodeDateTime(1999, 12, 31, 23, 59, 59),
        FromUnixTime(1774744200),              FromUnixTime(1774747800),
        FromUnixTime(1792884600),              FromUnixTime(1792895400),
        FromUnixTime(1782907200, 999999999),
    };
    for (const DateTime value : cases) {
        const QDateTime local = ToQDateTime(value);
        SCOPED_TRACE(local.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(ShortDateTimeText(value),
                  QLocale::system().toString(local, QLocale::ShortFormat).toStdString());
        const std::string iso = IsoDateTimeText(value);
        EXPECT_EQ(QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate).toSecsSinceEpoch(),
                  local.toSecsSinceEpoch())
            << iso;
    }
    EXPECT_EQ(ShortDateTimeText(kNoDate), "");
    EXPECT_EQ(IsoDateTimeText(kNoDate), "");
}

} // namespace
} // namespace quillon
