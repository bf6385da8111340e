#include "platform/clock.h"
#include <QDate>
#include <QLocale>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <unordered_map>
#include <mutex>

namespace quillon {

namespace {
std::optional<DateTime> g_fixedNow;
// QDate(1899, 12, 30).toJulianDay(), fixed so it is ready during static initialisation.
constexpr qint64 kEpochJulian = 2415019;
} // namespace

DateTime Now() {
    if (g_fixedNow) return *g_fixedNow;
    return FromQDateTime(QDateTime::currentDateTime());
}

void SetClockForTesting(std::optional<DateTime> fixedNow) { g_fixedNow = fixedNow; }

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, double second) {
    const QDate date(year, month, day);
    if (!date.isValid()) return kNoDate;
    return static_cast<double>(date.toJulianDay() - kEpochJulian) +
           (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

DateTime FromQDateTime(const QDateTime& value) {
    if (!value.isValid()) return kNoDate;
    const QDateTime local = value.toLocalTime();
    const QTime t = local.time();
    return EncodeDateTime(local.date().year(), local.date().month(), local.date().day(),
                          t.hour(), t.minute(), t.second() + t.msec() / 1000.0);
}

namespace {
// How a value's wall-clock fields are taken: in the local zone, or as a time
// of no zone (UTC).
enum class Zone { Local, None };

QDateTime DateTimeOf(DateTime value, Zone zone) {
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return {};
    const double days = std::floor(value);
    const QDate date = QDate::fromJulianDay(kEpochJulian + static_cast<qint64>(days));
    qint64 ms = std::llround((value - days) * 86400000.0);
    if (ms >= 86400000) ms = 86399999;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)),
                     zone == Zone::Local ? Qt::LocalTime : Qt::UTC);
}

// The wall-clock fields of a value as a date-time of no zone (UTC): written
// out, they need no look-up of the local zone's rules, which a local
// date-time makes (a system call) as soon as it is built.
QDateTime WallClock(DateTime value) { return DateTimeOf(value, Zone::None); }
} // namespace

QDateTime ToQDateTime(DateTime value) { return DateTimeOf(value, Zone::Local); }

namespace {
int64_t offsetAt(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    return localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

// The local offset of a moment, from localtime_r (which, unlike localtime and
// Qt's conversion, does not look at /etc/localtime again on every call). Walks
// convert three times per file, so offsets are remembered per UTC day when the
// day has one offset throughout (every day but the two that change the clock).
// The walker threads share the cache: each slot is one atomic word (day,
// offset, uniform), so a slot is always read whole.
int64_t localOffset(int64_t seconds) {
    constexpr size_t kSlots = 8192;
    constexpr int64_t kDayRange = int64_t{1} << 31;  // days that fit a slot
    constexpr int64_t kOffsetBias = int64_t{1} << 20; // offsets are below a day
    constexpr uint64_t kValid = uint64_t{1} << 63;
    constexpr uint64_t kUniform = uint64_t{1} << 62;
    static std::atomic<uint64_t> cache[kSlots];
    const int64_t day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    if (day <= -kDayRange || day >= kDayRange) return offsetAt(seconds);
    const auto dayBits = static_cast<uint64_t>(day + kDayRange);
    std::atomic<uint64_t>& slot = cache[static_cast<uint64_t>(day) % kSlots];
    uint64_t word = slot.load(std::memory_order_relaxed);
    if (!(word & kValid) || (word & 0xFFFFFFFFull) != dayBits) {
        const int64_t offset = offsetAt(day * 86400);
        const bool uniform = offsetAt(day * 86400 + 86399) == offset;
        word = kValid | (uniform ? kUniform : 0) |
               (static_cast<uint64_t>(offset + kOffsetBias) & 0x3FFFFF) << 32 | dayBits;
        slot.store(word, std::memory_order_relaxed);
    }
    if (!(word & kUniform)) return offsetAt(seconds);
    return static_cast<int64_t>((word >> 32) & 0x3FFFFF) - kOffsetBias;
}
} // namespace

DateTime FromUnixTime(int64_t seconds, int64_t nanoseconds) {
    // 25569 days lie between 30 December 1899 and 1 January 1970.
    const int64_t local = seconds + localOffset(seconds);
    const int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const double secondOfDay = static_cast<double>(local - day * 86400) + nanoseconds / 1e9;
    return static_cast<double>(day + 25569) + secondOfDay / 86400.0;
}

void DecodeDate(DateTime value, int& year, int& month, int& day) {
    year = month = day = 0;
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return;
    QDate::fromJulianDay(kEpochJulian + DayNumber(value)).getDate(&year, &month, &day);
}

int DayOfWeek(DateTime value) {
    // Qt counts Monday = 1 ... Sunday = 7.
    const int qtDay = QDate::fromJulianDay(kEpochJulian + DayNumber(value)).dayOfWeek();
    return qtDay % 7 + 1;
}

namespace {
// Whether a date-time pattern shows the time zone ('t' outside quotes).
bool PatternShowsZone(const QString& pattern) {
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        else if (!quoted && c == QLatin1Char('t')) return true;
    }
    return false;
}
} // namespace

std::string ShortDateTimeText(DateTime value) {
    if (value == kNoDate) return {};
    const QDateTime wall = WallClock(value);
    if (!wall.isValid()) return {};
    // Listings write a date per file: the locale's pattern is taken once and,
    // when it is the date's pattern and the time's with a space between (as
    // in most locales), each day's text and each second's are written once.
    struct Writer {
        QLocale locale = QLocale::system();
        QString pattern = locale.dateTimeFormat(QLocale::ShortFormat);
        QString datePattern = locale.dateFormat(QLocale::ShortFormat);
        QString timePattern = locale.timeFormat(QLocale::ShortFormat);
        bool zone = PatternShowsZone(pattern);
        bool parts = pattern == datePattern + QLatin1Char(' ') + timePattern;
        std::mutex mutex;
        std::unordered_map<qint64, std::string> days;
        std::unordered_map<int, std::string> seconds;
    };
    static Writer writer;
    if (writer.zone) return writer.locale.toString(ToQDateTime(value), writer.pattern).toStdString();
    if (!writer.parts) return writer.locale.toString(wall, writer.pattern).toStdString();
    const QDate date = wall.date();
    const QTime time = wall.time();
    const int second = time.msecsSinceStartOfDay() / 1000;
    const std::lock_guard<std::mutex> lock(writer.mutex);
    auto day = writer.days.find(date.toJulianDay());
    if (day == writer.days.end())
        day = writer.days.emplace(date.toJulianDay(),
                                  writer.locale.toString(date, writer.datePattern).toStdString())
                  .first;
    auto clock = writer.seconds.find(second);
    if (clock == writer.seconds.end())
        clock = writer.seconds
                    .emplace(second, writer.locale
                                         .toString(QTime(second / 3600, second / 60 % 60, second % 60),
                                                   writer.timePattern)
                                         .toStdString())
                    .first;
    return day->second + ' ' + clock->second;
}

std::string IsoDateTimeText(DateTime value) {
    if (value == kNoDate) return {};
    const QDateTime wall = WallClock(value);
    if (!wall.isValid()) return {};
    const QDate date = wall.date();
    const QTime time = wall.time();
    if (date.year() < 1 || date.year() > 9999) {
        const QDateTime local = ToQDateTime(value);
        return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate).toStdString();
    }
    // The offset in force at that wall-clock time, from the walk's cache of
    // offsets per day.
    const int64_t wallSeconds = (date.toJulianDay() - kEpochJulian - 25569) * 86400 +
                                time.msecsSinceStartOfDay() / 1000;
    const int64_t offset = localOffset(wallSeconds - localOffset(wallSeconds));
    char text[40];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year(),
                          date.month(), date.day(), time.hour(), time.minute(), time.second());
    if (offset == 0) {
        text[n++] = 'Z';
    } else {
        const int64_t minutes = (offset < 0 ? -offset : offset) / 60;
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%c%02d:%02d",
                           offset < 0 ? '-' : '+', static_cast<int>(minutes / 60),
                           static_cast<int>(minutes % 60));
    }
    return std::string(text, static_cast<size_t>(n));
}

} // namespace quillon
